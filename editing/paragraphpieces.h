// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHPIECES_H
#define KIVO_PARAGRAPHPIECES_H

#include <Qt>
#include <QtGlobal>

class QString;
class QTextLayout;

// An unwrapped paragraph too long to lay out whole, laid out in pieces.
//
// It is cut into pieces of a few thousand characters where cutting changes
// nothing of how it is shown: after a space and before a letter of the
// paragraph's direction, outside any explicit embedding. Each piece is a line
// of the paragraph's layout, ended where it is cut and placed beside the one
// before it, on one baseline, so that together they lie as the paragraph's one
// line would. Only the pieces that reach across what is wanted are laid out;
// the width of the rest is estimated from those.
//
// The layout's text option is the paragraph's, with word wrap and left
// alignment, so that the toolkit makes each line where the one before ends.

// Whether the paragraph can be cut so: a tab's width depends on where its line
// starts, and a line separator starts a line.
bool cutsIntoPieces(const QString &text);

// Adds pieces to `layout`, of a paragraph of `text`, until they reach across
// from `untilLeft` to `untilRight` (in the layout's own coordinates) and past
// the text position `untilPosition`; returns whether the text is all in pieces.
// Left to right, the first piece starts at 0; right to left, it ends where the
// whole paragraph is estimated to end, and a paragraph found wider moves all
// pieces along. Once complete, the paragraph lies as its whole line would, at
// least `lineWidth` wide.
bool addPieces(QTextLayout *layout, const QString &text, qreal lineWidth, qreal untilLeft, qreal untilRight,
               int untilPosition);

// Whether the pieces there already reach as addPieces() would have them reach.
bool piecesReach(const QTextLayout *layout, qreal untilLeft, qreal untilRight, int untilPosition);

// How wide the paragraph is: as far as its pieces reach, and while some are
// still to come, as far as its remaining text is estimated to reach.
qreal widthOfPieces(const QTextLayout *layout, int textLength, bool partial);

// As high as one line holding all the pieces.
qreal heightOfPieces(const QTextLayout *layout);

// The text position under `x` (from the paragraph's left) in the piece there,
// or the one nearest it; -1 for an exact hit beside every piece.
int hitInPieces(const QTextLayout *layout, qreal x, Qt::HitTestAccuracy accuracy);

#endif
