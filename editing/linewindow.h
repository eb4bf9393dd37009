// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_LINEWINDOW_H
#define KIVO_LINEWINDOW_H

#include <QString>
#include <QTextLine>

#include <memory>

class QTextLayout;

// A text layout whose lines begin past the start of its text: the lines of a
// long paragraph around what is shown, with none made for the text before.
// The toolkit makes each line where the one before it ends, and has no public
// way to begin one elsewhere: these functions reach into its private text
// engine, as the one release of document/qtrelease.h lays it out.

// Whether they may be used: built with and running on that release, and not
// turned off. Otherwise lines are laid out from the start of a layout's text
// only, with the toolkit's public functions, and none of those below is used.
bool linesCanBeginAnywhere();
// For tests, which compare the lines laid out either way.
void setLinesCanBeginAnywhere(bool allowed);

// Clears the layout's lines, keeping its glyphs, and makes its first line
// start at `position`; the line still needs a width.
QTextLine createFirstLineAt(QTextLayout *layout, int position);

// The text a paragraph's layout lays out, as it holds it once analysed
// (the layout's own text() is empty for a document's paragraph); empty before.
QString textLaidOut(const QTextLayout *layout);

// Drops the layout's first `count` lines.
void dropFirstLines(QTextLayout *layout, int count);

// Ends the layout's line `lineNumber` at the text position `end`, at the width
// it had; returns whether the toolkit could end it there.
bool endLineAt(QTextLayout *layout, int lineNumber, int end);

// The lines of a layout taken out of it, so that others are laid out before
// them, and put back after those, moved down by `dy`.
class KeptLines
{
public:
    explicit KeptLines(QTextLayout *layout);
    ~KeptLines();
    KeptLines(const KeptLines &) = delete;
    KeptLines &operator=(const KeptLines &) = delete;
    void putBack(qreal dy);

private:
    struct Lines;
    QTextLayout *layout;
    std::unique_ptr<Lines> lines;
};

#endif
