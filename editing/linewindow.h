// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_LINEWINDOW_H
#define KIVO_LINEWINDOW_H

#include <QString>
#include <QTextLine>

class QTextLayout;

// A text layout whose lines begin past the start of its text: the lines of a
// long paragraph around what is shown, with none made for the text before.
// The toolkit makes each line where the one before it ends.

// Clears the layout's lines, keeping its glyphs, and makes its first line
// start at `position`; the line still needs a width.
QTextLine createFirstLineAt(QTextLayout *layout, int position);

// The text a paragraph's layout lays out, as it holds it once analysed
// (the layout's own text() is empty for a document's paragraph); empty before.
QString textLaidOut(const QTextLayout *layout);

// Drops the layout's first `count` lines.
void dropFirstLines(QTextLayout *layout, int count);

#endif
