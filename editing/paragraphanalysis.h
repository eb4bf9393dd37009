// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARAGRAPHANALYSIS_H
#define PARAGRAPHANALYSIS_H

class QString;
class QTextLayout;

// Analyses the paragraph of `layout`, a document block's that holds `text`
// (as QTextBlock::text() gives it), in the direction of its text option, as
// beginning a layout does: its runs of one script and one bidi level, and
// where its characters may break. The paragraph is cut into parts that are
// analysed at once, one per core at a time. A part begins with a letter of
// the surrounding direction, after another or after a space, with no bracket
// pair open across the cut: there each part's analysis is what the whole
// paragraph's is. The glyph memory is left untouched until lines are shaped.
// Afterwards the layout is as after beginLayout(), with the characters'
// attributes made, ready for lines.
//
// Returns the number of parts, or 0 where the paragraph is short or cannot be
// cut so (no place to cut, a first-strong isolate, an isolate together with
// an embedding that holds nothing, a bracket with a script of its own past
// the depth where brackets pair, text shown with its spaces, an input
// method's preedit text, formats of its own); the layout is then begun as
// usual.
int analyseInParts(QTextLayout *layout, const QString &text);

#endif
