// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphpainter.h"

#include "editing/invisiblecharacters.h"
#include "editing/paragraphlines.h"
#include "editing/paragraphspelling.h"
#include "editing/textlines.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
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

// The text positions of `line` whose glyphs may be in `clip`: bidirectional
// reordering keeps what is in view within a few runs of the characters at the
// view's edges.
QPair<int, int> positionsNear(const QTextLine &line, const QRectF &clip, const QPointF &origin)
{
    constexpr int reorderReach = 256;
    const int atLeft = line.xToCursor(clip.left() - origin.x());
    const int atRight = line.xToCursor(clip.right() - origin.x());
    return {qMax(line.textStart(), qMin(atLeft, atRight) - reorderReach),
            qMin(endOf(line), qMax(atLeft, atRight) + reorderReach)};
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
        const QPair<int, int> near = positionsNear(line, clip, origin);
        const int from = near.first;
        const int to = near.second;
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

// Draws the mark of one invisible character, or of a space at a line's end
// (`kind` None), between `left` and `right` on the line whose baseline is at
// `baseline`, `size` being about the height of a small letter.
void drawMark(QPainter *painter, InvisibleKind kind, qreal left, qreal right, qreal baseline, qreal size,
              bool rightToLeftLine)
{
    const qreal middle = (left + right) / 2;
    const qreal top = baseline - size;
    const qreal half = size / 2;
    const auto arrow = [&](qreal from, qreal to, qreal y) {
        const qreal head = (to > from ? -1 : 1) * size / 3;
        painter->drawLine(QPointF(from, y), QPointF(to, y));
        painter->drawLine(QPointF(to, y), QPointF(to + head, y - size / 4));
        painter->drawLine(QPointF(to, y), QPointF(to + head, y + size / 4));
    };
    // An opening bracket pointing into the text it opens; round for isolates.
    const auto opener = [&](bool towardsRight, bool round) {
        const qreal reach = (towardsRight ? 1 : -1) * size / 3;
        QPainterPath path;
        path.moveTo(middle + reach, top);
        if (round) {
            path.quadTo(middle - reach / 2, baseline - half, middle + reach, baseline + size / 4);
        } else {
            path.lineTo(middle, top);
            path.lineTo(middle, baseline + size / 4);
            path.lineTo(middle + reach, baseline + size / 4);
        }
        painter->drawPath(path);
    };
    const auto closer = [&](bool round) {
        QPainterPath path;
        path.moveTo(middle - size / 3, baseline - half);
        if (round) {
            path.quadTo(middle, baseline + half, middle + size / 3, baseline - half);
        } else {
            path.lineTo(middle - size / 3, baseline + size / 4);
            path.lineTo(middle + size / 3, baseline + size / 4);
            path.lineTo(middle + size / 3, baseline - half);
        }
        painter->drawPath(path);
    };
    const auto dot = [&](qreal radius, qreal y) {
        painter->save();
        painter->setBrush(painter->pen().color());
        painter->drawEllipse(QPointF(middle, y), radius, radius);
        painter->restore();
    };
    switch (kind) {
    case InvisibleKind::None: // a space at a line's end
        dot(size / 10, baseline - half);
        break;
    case InvisibleKind::NonJoiner:
        painter->drawLine(QPointF(middle, top), QPointF(middle, baseline + size / 4));
        break;
    case InvisibleKind::Joiner:
        painter->drawLine(QPointF(middle, top), QPointF(middle, baseline + size / 4));
        painter->drawLine(QPointF(middle - size / 4, top + size / 4), QPointF(middle + size / 4, top + size / 4));
        break;
    case InvisibleKind::LeftToRightMark:
        arrow(middle, middle + size * 0.6, top);
        break;
    case InvisibleKind::RightToLeftMark:
        arrow(middle, middle - size * 0.6, top);
        break;
    case InvisibleKind::ArabicLetterMark:
        arrow(middle, middle - size * 0.6, top);
        painter->drawLine(QPointF(middle, top - size / 4), QPointF(middle, top + size / 4));
        break;
    case InvisibleKind::LeftToRightOpener:
        opener(true, false);
        break;
    case InvisibleKind::RightToLeftOpener:
        opener(false, false);
        break;
    case InvisibleKind::LeftToRightIsolate:
        opener(true, true);
        break;
    case InvisibleKind::RightToLeftIsolate:
        opener(false, true);
        break;
    case InvisibleKind::FirstStrongIsolate:
        opener(true, true);
        opener(false, true);
        break;
    case InvisibleKind::PopFormatting:
        closer(false);
        break;
    case InvisibleKind::PopIsolate:
        closer(true);
        break;
    case InvisibleKind::NoBreakSpace:
        dot(size / 6, top);
        break;
    case InvisibleKind::NarrowNoBreakSpace:
        dot(size / 10, top);
        break;
    case InvisibleKind::Tab:
        if (rightToLeftLine)
            arrow(right - size / 4, left + size / 4, baseline - half);
        else
            arrow(left + size / 4, right - size / 4, baseline - half);
        break;
    case InvisibleKind::LineSeparator:
        arrow(middle + (rightToLeftLine ? -1 : 1) * half, middle - (rightToLeftLine ? -1 : 1) * half, baseline - half / 2);
        painter->drawLine(QPointF(middle + (rightToLeftLine ? -1 : 1) * half, baseline - half / 2),
                          QPointF(middle + (rightToLeftLine ? -1 : 1) * half, top));
        break;
    }
}

// A pilcrow after the paragraph's last line, beyond the side the paragraph's
// direction ends its lines on.
void drawParagraphEnd(QPainter *painter, const QTextLine &line, const QPointF &origin, qreal size, bool rightToLeft)
{
    const QRectF text = line.naturalTextRect();
    const qreal x = origin.x() + (rightToLeft ? text.left() : text.right());
    const qreal baseline = origin.y() + line.y() + line.ascent();
    const qreal width = size * 0.6;
    const qreal from = rightToLeft ? x - size / 3 - width : x + size / 3;
    QPainterPath path;
    path.moveTo(from + width, baseline);
    path.lineTo(from + width, baseline - size * 1.2);
    path.lineTo(from + width / 3, baseline - size * 1.2);
    path.arcTo(QRectF(from, baseline - size * 1.2, width * 2 / 3, size * 0.6), 90, 180);
    path.lineTo(from + width * 2 / 3, baseline - size * 0.6);
    path.moveTo(from + width * 2 / 3, baseline);
    path.lineTo(from + width * 2 / 3, baseline - size * 1.2);
    painter->drawPath(path);
}

// Marks the invisible characters of the paragraph's lines in `clip`, over the
// text, in a colour between the text's and the background's.
void drawInvisibleMarks(QPainter *painter, const QTextBlock &block, const QRectF &clip,
                        const QAbstractTextDocumentLayout::PaintContext &context)
{
    const QTextLayout *layout = block.layout();
    const QTextDocument *document = block.document();
    const QPointF origin = layout->position();
    const bool rightToLeft = layout->textOption().textDirection() == Qt::RightToLeft;
    const QColor text = context.palette.color(QPalette::Text);
    const QColor base = context.palette.color(QPalette::Base);
    const QColor muted((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                       (text.blue() + base.blue()) / 2);
    painter->save();
    painter->setPen(QPen(muted, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);
    const int textLength = block.length() - 1;
    const int lastLine = layout->lineCount() - 1;
    for (int i = 0; i <= lastLine; ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal y = origin.y() + line.y();
        if (y + line.height() < clip.top() || y > clip.bottom())
            continue;
        const qreal size = line.ascent() * 0.55;
        const qreal baseline = y + line.ascent();
        const QPair<int, int> range = line.naturalTextWidth() <= wideLine ? qMakePair(line.textStart(), endOf(line))
                                                                          : positionsNear(line, clip, origin);
        // Spaces at the line's end are marked as well: nothing else shows them.
        int trailingFrom = endOf(line);
        while (trailingFrom > line.textStart()
               && document->characterAt(block.position() + trailingFrom - 1) == QLatin1Char(' '))
            --trailingFrom;
        for (int position = range.first; position < range.second; ++position) {
            const QChar c = document->characterAt(block.position() + position);
            const InvisibleKind kind = invisibleKindOf(c);
            if (kind == InvisibleKind::None && !(c == QLatin1Char(' ') && position >= trailingFrom))
                continue;
            const QPair<qreal, qreal> span = spanOfMark(line, position, kind, rightToLeft, range.first, range.second);
            drawMark(painter, kind, origin.x() + span.first, origin.x() + span.second, baseline, size, rightToLeft);
        }
        if (i == lastLine && endOf(line) >= textLength)
            drawParagraphEnd(painter, line, origin, size, rightToLeft);
    }
    painter->restore();
}

// A wavy line under each misspelt stretch, on each line it reaches, from the
// edge of its first character to that of its last.
void underlineMisspellings(QPainter *painter, const QTextLayout *layout, const ParagraphSpelling &spelling,
                           const QRectF &clip)
{
    const QPointF origin = layout->position();
    painter->save();
    painter->setPen(QPen(Qt::red, 1));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);
    for (const Misspelling &misspelling : spelling.misspellings) {
        const int start = spelling.checkedFrom + misspelling.position;
        const int end = start + misspelling.length;
        for (int i = layout->lineForTextPosition(start).lineNumber(); i >= 0 && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.textStart() >= end)
                break;
            const qreal y = origin.y() + line.y() + line.ascent() + qMax<qreal>(1, line.descent() / 2);
            if (y < clip.top() - 2 || y > clip.bottom() + 2)
                continue;
            const QPair<qreal, qreal> first = spanOfCharacter(line, qMax(start, line.textStart()), true);
            const QPair<qreal, qreal> last = spanOfCharacter(line, qMin(end, endOf(line)) - 1, true);
            const qreal left = origin.x() + qMin(first.first, last.first);
            const qreal right = origin.x() + qMax(first.second, last.second);
            constexpr qreal wave = 2; // half the height of the wave, and each stroke's width
            QPainterPath path(QPointF(left, y));
            bool up = true;
            for (qreal x = left; x < right; x += wave, up = !up)
                path.lineTo(qMin(right, x + wave), y + (up ? -wave : wave) / 2);
            painter->drawPath(path);
        }
    }
    painter->restore();
}

} // namespace

// The raster engine loses glyphs placed at coordinates of 2^23 and beyond, even
// when the painter's translation brings them back into view: the painter is moved
// to the paragraph's top, in double precision, and the paragraph drawn near zero.
void paintParagraph(QPainter *painter, const ShownParagraph &paragraph,
                    const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip,
                    const PaintStyle &style)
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
    if (style.marksInvisibles)
        drawInvisibleMarks(painter, block, localClip, context);
    if (paragraph.spelling)
        underlineMisspellings(painter, layout, *paragraph.spelling, localClip);
    const int cursor = context.cursorPosition - block.position();
    if (cursor >= 0 && cursor < block.length())
        layout->drawCursor(painter, QPointF(0, 0), cursor, style.caretWidth);
    painter->restore();
}
