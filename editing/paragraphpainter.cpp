// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphpainter.h"

#include "editing/paragraphlines.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lines wider than this are drawn from the glyphs in view only.
constexpr qreal wideLine = 10000;

QVector<QTextLayout::FormatRange> selectionsIn(const QTextBlock &block,
                                               const QAbstractTextDocumentLayout::PaintContext &context)
{
    QVector<QTextLayout::FormatRange> ranges;
    const int start = block.position();
    const int length = block.length();
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        QTextLayout::FormatRange range;
        range.format = selection.format;
        if (from < length && to > 0 && to > from) {
            range.start = from;
            range.length = to - from;
            ranges.append(range);
        } else if (!selection.cursor.hasSelection() && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(selection.cursor.position())) {
            // A full-width selection marks the line of its position.
            const QTextLine line = block.layout()->lineForTextPosition(selection.cursor.position() - start);
            if (!line.isValid())
                continue;
            range.start = line.textStart();
            range.length = line.textLength() + (line.textStart() + line.textLength() == length - 1);
            ranges.append(range);
        }
    }
    return ranges;
}

// Of a line many screens wide only the glyphs in view are drawn, selected or
// not: drawing a whole line of 100 KB takes tens of milliseconds, on every
// paint, caret blinks too. They are drawn near the painter's origin, as glyphs
// far along the line would be lost like those far down the document.
void drawLinesInView(QPainter *painter, const QTextLayout *layout, bool complete, const QRectF &clip,
                     const QVector<QTextLayout::FormatRange> &selections)
{
    const QPointF origin = layout->position();
    const int lastLine = layout->lineCount() - 1;
    for (int i = 0; i <= lastLine; ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect().translated(origin);
        if (rect.bottom() < clip.top() || rect.top() > clip.bottom() || rect.right() < clip.left()
            || rect.left() > clip.right())
            continue;
        if (selections.isEmpty() && rect.width() <= wideLine && rect.right() <= wideLine) {
            line.draw(painter, origin);
            continue;
        }
        // Bidirectional reordering keeps what is in view within a few runs of
        // the characters at the view's edges.
        constexpr int reorderReach = 256;
        const int atLeft = line.xToCursor(clip.left() - origin.x());
        const int atRight = line.xToCursor(clip.right() - origin.x());
        const int from = qMax(line.textStart(), qMin(atLeft, atRight) - reorderReach);
        const int to = qMin(line.textStart() + line.textLength(), qMax(atLeft, atRight) + reorderReach);
        const qreal shift = std::floor(clip.left());
        const QPointF offset = origin - QPointF(shift, 0);
        painter->save();
        painter->translate(shift, 0);
        const auto draw = [&](QList<QGlyphRun> runs) {
            for (QGlyphRun &run : runs) {
                if (!run.boundingRect().translated(origin).intersects(clip))
                    continue;
                QVector<QPointF> positions = run.positions();
                for (QPointF &position : positions)
                    position += offset;
                run.setPositions(positions);
                painter->drawGlyphRun(QPointF(0, 0), run);
            }
        };
        const auto runsOf = [&line](int start, int end) {
            return start < end ? line.glyphRuns(start, end - start) : QList<QGlyphRun>();
        };
        // Selected stretches get their background first, as wide as their
        // glyphs reach, and a selected paragraph end a sliver after the text.
        // Of a line that long, finding glyph runs is the cost: each stretch's
        // are found once.
        QVector<QPair<int, int>> selected;
        QVector<QList<QGlyphRun>> selectedRuns;
        for (const QTextLayout::FormatRange &selection : selections) {
            const int start = qMax(from, selection.start);
            const int end = qMin(to, selection.start + selection.length);
            selected.append({start, end});
            selectedRuns.append(runsOf(start, end));
            const QBrush background = selection.format.background();
            if (background.style() == Qt::NoBrush)
                continue;
            const auto fill = [&](QRectF box) {
                box.setTop(line.y());
                box.setHeight(line.height());
                painter->fillRect(box.translated(offset), background);
            };
            for (const QGlyphRun &run : qAsConst(selectedRuns.constLast()))
                fill(run.boundingRect());
            if (i == lastLine && complete && selection.start + selection.length > line.textStart() + line.textLength())
                fill(QRectF(line.naturalTextRect().right(), 0, line.height() / 4, 0));
        }
        // The text outside every selection, then each selection's own.
        QVector<QPair<int, int>> ordered = selected;
        std::sort(ordered.begin(), ordered.end());
        int plainFrom = from;
        for (const auto &range : qAsConst(ordered)) {
            if (range.first >= range.second)
                continue;
            draw(runsOf(plainFrom, qMin(range.first, to)));
            plainFrom = qMax(plainFrom, range.second);
        }
        draw(runsOf(plainFrom, to));
        for (int s = 0; s < selections.size(); ++s) {
            const QBrush foreground = selections.at(s).format.foreground();
            const QPen pen = painter->pen();
            if (foreground.style() != Qt::NoBrush)
                painter->setPen(QPen(foreground, 0));
            draw(selectedRuns.at(s));
            painter->setPen(pen);
        }
        painter->restore();
    }
}

} // namespace

// The raster engine loses glyphs placed at coordinates of 2^23 and beyond, even
// when the painter's translation brings them back into view: the painter is moved
// to the paragraph's top, in double precision, and the paragraph drawn near zero.
void paintParagraph(QPainter *painter, const ShownParagraph &paragraph,
                    const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip, int caretWidth)
{
    const QTextBlock &block = paragraph.block;
    QTextLayout *layout = block.layout();
    painter->save();
    painter->translate(0, paragraph.top);
    const QRectF localClip = clip.translated(0, -paragraph.top);
    const QVector<QTextLayout::FormatRange> selections = selectionsIn(block, context);
    if (paragraph.width > wideLine)
        drawLinesInView(painter, layout, ParagraphLines(block, 0).reachEnd(), localClip,
                        selections);
    else
        layout->draw(painter, QPointF(0, 0), selections, localClip);
    const int cursor = context.cursorPosition - block.position();
    if (cursor >= 0 && cursor < block.length())
        layout->drawCursor(painter, QPointF(0, 0), cursor, caretWidth);
    painter->restore();
}
