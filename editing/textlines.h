// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TEXTLINES_H
#define KIVO_TEXTLINES_H

#include <QChar>
#include <QPointF>
#include <QTextLayout>
#include <QTextLine>

#include <cmath>

// Small facts about the lines of a text layout that the editor's layout, its
// long wrapped paragraphs and its paragraphs in pieces all go by.

// How far below a line the next one starts: its rounded height, a font's
// negative leading included, as the toolkit's layout places lines.
inline qreal stepOf(const QTextLine &line)
{
    return std::ceil(line.ascent() + line.descent() + line.leading());
}

// Where a line's text ends in its paragraph.
inline int endOf(const QTextLine &line)
{
    return line.textStart() + line.textLength();
}

inline void shiftLines(QTextLayout *layout, qreal dx, qreal dy = 0)
{
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x() + dx, line.y() + dy));
    }
}

// Whether a line may break after the character: a space that is not a
// no-break space.
inline bool breaksAsSpace(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

#endif
