// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHLINES_H
#define KIVO_PARAGRAPHLINES_H

#include <QRectF>
#include <QTextBlock>

class QTextLayout;

// The lines of a wrapped paragraph, laid out as the toolkit's layout lays out
// plain text: at the line width, a line widened to a word that does not fit in
// it, each line at the rounded height of the one before.
//
// A paragraph too long to lay out whole is laid out only as far down as what is
// wanted of it, and a screenful or two beyond; the rest of its height is
// estimated at the rate of characters and height its lines show. What is wanted
// a million characters or more past its lines gets lines of its own around it
// instead, in place of those, with the text above them estimated: lines begun
// there, a few above those kept, mostly break as they would below the
// paragraph's first line. Lines wanted above those are added without changing
// them. The lines keep their glyphs, so more lines continue where the last one
// ended. Lines begun past the paragraph's start need the toolkit's private
// text engine (linewindow.h); without it, lines are laid out from the start
// down to what is wanted, however far that is.
class ParagraphLines
{
public:
    // The lines of the paragraph `block`, laid out at `lineWidth`.
    ParagraphLines(const QTextBlock &block, qreal lineWidth);

    // Adds lines after the layout's last, or from `from` when it has none,
    // until they reach down to `untilY` and past the text position
    // `untilPosition`; returns whether the text is all in lines. `widest` is
    // raised to the widest line added.
    bool add(qreal untilY, int untilPosition, qreal *widest, int from = -1);

    // How high the paragraph is: down to its last line's foot; laid out in
    // part, by as many lines again as its remaining text would fill at the
    // length of those laid out.
    qreal height(bool partial) const;

    // Whether the lines reach the paragraph's end: a line separator there is
    // followed by an empty line.
    bool reachEnd() const;

    struct Extension
    {
        bool changed = false;  // whether lines were laid out
        bool complete = false; // whether they now reach the paragraph's end
        qreal widest = 0;      // the widest of those laid out
    };
    // Lays out more lines of a paragraph laid out in part, so that they reach
    // across `area` (from the paragraph's top; a null area wants none) and
    // `reach` pixels beyond, and around the text position `untilPosition`
    // (-1 for none) by as much. Lines are added below those there; what is
    // wanted above them or far below them is laid out anew on its own.
    Extension extend(const QRectF &area, int untilPosition, qreal reach);

private:
    bool layOutAbove(qreal above, qreal *widest);
    bool layOutAround(int target, qreal targetY, qreal above, qreal below, qreal *widest);
    qreal estimatedY(int position) const;
    int estimatedPosition(qreal y) const;
    qreal widestLine() const;

    QTextBlock block;
    QTextLayout *layout;
    int textLength; // without the paragraph separator
    qreal lineWidth;
};

#endif
