// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHPAINTER_H
#define KIVO_PARAGRAPHPAINTER_H

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

class ParagraphSpelling;
class QPainter;
class QRectF;

// A paragraph the editor's layout has laid out, as it is to be painted.
struct ShownParagraph
{
    QTextBlock block;
    qreal top = 0;            // in the document
    qreal width = 0; // of its widest line
    const ParagraphSpelling *spelling = nullptr; // whose misspellings are underlined
};

// How paragraphs are painted beside their text.
struct PaintStyle
{
    int caretWidth = 1;
    // Whether the characters of invisiblecharacters.h, spaces at a line's end
    // and the paragraph's end get marks of their own.
    bool marksInvisibles = false;
};

// Paints the paragraph's text, the selections of `context` in it, the marks of
// its invisible characters when `style` asks for them, a wavy line under its
// misspellings, and the caret when it is there, as the toolkit's layout
// paints them, inside `clip` (in the document). Of a line many screens wide
// only the glyphs in view are drawn.
void paintParagraph(QPainter *painter, const ShownParagraph &paragraph,
                    const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip,
                    const PaintStyle &style);

#endif
