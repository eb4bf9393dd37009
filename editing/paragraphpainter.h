// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHPAINTER_H
#define KIVO_PARAGRAPHPAINTER_H

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

class QPainter;
class QRectF;

// A paragraph the editor's layout has laid out, as it is to be painted.
struct ShownParagraph
{
    QTextBlock block;
    qreal top = 0;            // in the document
    qreal width = 0; // of its widest line
};

// Paints the paragraph's text, the selections of `context` in it and the caret
// when it is there (`caretWidth` wide), as the toolkit's layout paints them,
// inside `clip` (in the document). Of a line many screens wide only the glyphs
// in view are drawn.
void paintParagraph(QPainter *painter, const ShownParagraph &paragraph,
                    const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip, int caretWidth);

#endif
