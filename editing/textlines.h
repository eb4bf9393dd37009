// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TEXTLINES_H
#define KIVO_TEXTLINES_H

#include <QChar>
#include <QPair>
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

// Where the character at `position` stands across the line, from one edge to
// the other, left first. One with no width of its own stands where the next
// character begins: the cursor positions on either side of it may lie far
// apart, where the direction changes there. A character that is part of the
// one before it, such as a joiner, stands at the end of that one.
inline QPair<qreal, qreal> spanOfCharacter(const QTextLine &line, int position, bool hasWidth)
{
    int at = position;
    const qreal leading = line.cursorToX(&at, QTextLine::Leading);
    if (!hasWidth)
        return {leading, leading};
    at = position;
    const qreal trailing = line.cursorToX(&at, QTextLine::Trailing);
    return {qMin(leading, trailing), qMax(leading, trailing)};
}

// The toolkit gives a tab no trailing edge of its own: it reaches from its
// leading edge, on the side the line's direction begins, to the nearest edge
// of a character from `from` to `to` on the other side, or to the line's end.
inline QPair<qreal, qreal> spanOfTab(const QTextLine &line, int position, bool rightToLeft, int from, int to)
{
    int at = position;
    const qreal leading = line.cursorToX(&at, QTextLine::Leading);
    const QRectF text = line.naturalTextRect();
    qreal other = rightToLeft ? qMin(text.left(), leading) : qMax(text.right(), leading);
    for (int q = from; q <= to; ++q) {
        for (const QTextLine::Edge edge : {QTextLine::Leading, QTextLine::Trailing}) {
            at = q;
            const qreal x = line.cursorToX(&at, edge);
            if (rightToLeft && x < leading - 0.5)
                other = qMax(other, x);
            else if (!rightToLeft && x > leading + 0.5)
                other = qMin(other, x);
        }
    }
    return {qMin(leading, other), qMax(leading, other)};
}

// Whether a line may break after the character: a space that is not a
// no-break space.
inline bool breaksAsSpace(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

#endif
