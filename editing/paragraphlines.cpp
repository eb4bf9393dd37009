// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphlines.h"

#include "editing/linewindow.h"
#include "editing/textlines.h"

#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// A long paragraph's lines are laid out from its start, or from the lines
// there, down to what is wanted of it, unless that is more than this many
// characters on (a tenth of a second's work); then only the lines around what
// is wanted are laid out, begun a few lines before those kept, as lines begun
// at another place than the toolkit's mostly come to break where its do.
constexpr int farInParagraph = 1 << 20;
constexpr int settlingLines = 4;

// The number of the last of the layout's lines that starts at or above `y`.
int lineAtY(const QTextLayout *layout, qreal y)
{
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->lineAt(middle).y() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// A place at or after `from` where a line of wrapped text may start: after a
// space, or failing one nearby, between two characters.
int lineStartFrom(const QTextLayout *layout, const QString &text, int from)
{
    constexpr int nearby = 256; // a few lines' worth: text with no space in it breaks anywhere
    const int end = qMin(text.size(), from + nearby);
    for (int i = qMax(1, from); i < end; ++i) {
        if (breaksAsSpace(text.at(i - 1)) && !breaksAsSpace(text.at(i)))
            return i;
    }
    int position = from;
    while (position < text.size() && !layout->isValidCursorPosition(position))
        ++position;
    return position;
}

// Where lines wanted from `wantedFrom` on begin: the paragraph's start when
// that is near or lines cannot begin elsewhere, or else the first place a line
// may start there.
int firstLineStart(const QTextLayout *layout, int wantedFrom)
{
    if (wantedFrom <= farInParagraph / 4 || !linesCanBeginAnywhere())
        return 0;
    return lineStartFrom(layout, textLaidOut(layout), wantedFrom);
}

// The number of characters a line holds, on average, of those laid out.
qreal charactersPerLine(const QTextLayout *layout)
{
    const int count = layout->lineCount();
    return qMax<qreal>(1, qreal(endOf(layout->lineAt(count - 1)) - layout->lineAt(0).textStart()) / count);
}

} // namespace

ParagraphLines::ParagraphLines(const QTextBlock &block, qreal lineWidth)
    : block(block)
    , layout(block.layout())
    , textLength(block.length() - 1)
    , lineWidth(lineWidth)
{
}

bool ParagraphLines::add(qreal untilY, int untilPosition, qreal *widest, int from)
{
    QTextOption option = layout->textOption();
    const bool wrapsAnywhereIfNeeded = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    qreal next = 0;
    int end = 0;
    if (const int count = layout->lineCount()) {
        const QTextLine last = layout->lineAt(count - 1);
        next = last.y() + stepOf(last);
        end = endOf(last);
    }
    // Past the end of the text, the layout tells whether a last empty line follows.
    while (next <= untilY || end <= untilPosition || end >= textLength) {
        QTextLine line = layout->lineCount() == 0 && from > 0 ? createFirstLineAt(layout, from) : layout->createLine();
        if (!line.isValid())
            return true;
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        // A word wider than the line widens it, where the toolkit's layout puts it.
        if (line.naturalTextWidth() > lineWidth) {
            if (wrapsAnywhereIfNeeded) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
            }
            line.setLineWidth(qMax(line.naturalTextWidth(), lineWidth));
            if (wrapsAnywhereIfNeeded) {
                option.setWrapMode(QTextOption::WordWrap);
                layout->setTextOption(option);
            }
        }
        // Lines follow each other at their rounded height, a font's negative
        // leading included.
        line.setPosition(QPointF(0, next));
        next += stepOf(line);
        end = endOf(line);
        *widest = qMax(*widest, line.x() + line.naturalTextWidth());
    }
    return false;
}

qreal ParagraphLines::height(bool partial) const
{
    const int count = layout->lineCount();
    if (count == 0)
        return 0;
    const QTextLine last = layout->lineAt(count - 1);
    const qreal step = stepOf(last);
    const qreal next = last.y() + step;
    const qreal height = qMax(next, last.y() + last.height());
    if (!partial)
        return height;
    const int remaining = qMax(0, textLength - endOf(last));
    return next + step * std::ceil(remaining / charactersPerLine(layout));
}

bool ParagraphLines::reachEnd() const
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    if (endOf(last) < textLength)
        return false;
    return textLength == 0 || last.textLength() == 0
           || block.document()->characterAt(block.position() + textLength - 1) != QChar::LineSeparator;
}

// Where the paragraph has lines, they are its own; above and below them its
// text counts at the rate of characters and height they show.
qreal ParagraphLines::estimatedY(int position) const
{
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    if (position < start)
        return std::floor(first.y() * position / start);
    if (position < end || end >= textLength)
        return layout->lineForTextPosition(position).y();
    return last.y() + stepOf(last) * (1 + std::floor((position - end) / charactersPerLine(layout)));
}

int ParagraphLines::estimatedPosition(qreal y) const
{
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    if (y < first.y())
        return int(start * qMax<qreal>(0, y) / first.y());
    const qreal bottom = last.y() + stepOf(last);
    if (y >= bottom && end < textLength)
        return int(qMin<qreal>(textLength, end + std::floor((y - bottom) / stepOf(last)) * charactersPerLine(layout)));
    return layout->lineAt(lineAtY(layout, y)).textStart();
}

qreal ParagraphLines::widestLine() const
{
    qreal widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = qMax(widest, layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth());
    return widest;
}

ParagraphLines::Extension ParagraphLines::extend(const QRectF &area, int untilPosition, qreal reach)
{
    Extension extension;
    const bool byArea = !area.isNull();
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    const qreal margin = reach / 2;
    const qreal positionY = untilPosition >= 0 ? estimatedY(untilPosition) : 0;
    const qreal bottom = last.y() + stepOf(last);
    const bool reachedEnd = reachEnd();

    const bool aboveWanted = start > 0
                             && ((byArea && area.top() < first.y())
                                 || (untilPosition >= 0 && (untilPosition < start || positionY - margin < first.y())));
    const bool belowWanted = !reachedEnd
                             && ((byArea && last.y() < area.bottom() + margin)
                                 || (untilPosition >= 0 && (end <= untilPosition || last.y() < positionY + margin)));
    if (!aboveWanted && !belowWanted)
        return extension;
    extension.changed = true;
    const bool farBelow = (untilPosition >= 0 && untilPosition - end > farInParagraph)
                          || (byArea && area.top() > bottom && estimatedPosition(area.top()) - end > farInParagraph);
    qreal widest = 0;
    bool complete = false;
    if (belowWanted && !aboveWanted && !farBelow) {
        qreal target = byArea ? area.bottom() : 0;
        if (untilPosition >= 0) {
            complete = add(target, untilPosition, &widest);
            target = qMax(target, estimatedY(untilPosition));
        }
        if (!complete)
            complete = add(target + reach, -1, &widest);
    } else {
        // What is wanted sits at the place the estimates give it. Lines are
        // wanted from a margin above it (or above the lines there already,
        // which stay where they are) down to a screenful below it.
        int target = 0;
        qreal above = margin;
        qreal below = reach;
        if (untilPosition >= 0 && (!byArea || untilPosition < start || untilPosition >= end)) {
            target = untilPosition;
        } else if (!farBelow && area.bottom() >= first.y() && aboveWanted
                   && layOutAbove(margin + first.y() - area.top(), &widest)) {
            // What is in view stays as it was, with lines added above it.
            complete = reachedEnd;
            if (belowWanted && !complete)
                complete = add(area.bottom() + reach, -1, &widest);
            target = -1;
        } else if (!farBelow && area.bottom() >= first.y()) {
            target = start;
            above += first.y() - area.top();
            below += area.bottom() - first.y();
        } else if (area.bottom() >= height(true) - stepOf(last)) {
            // The paragraph's foot is wanted: it stays where it was thought to
            // be, and with it the height of the whole.
            target = textLength;
            above += height(true) - area.top();
        } else {
            target = estimatedPosition(area.top());
            below += area.height();
        }
        if (target >= 0)
            complete = layOutAround(target, estimatedY(target), above, below, &widest);
    }
    if (complete)
        layout->endLayout();
    extension.complete = complete;
    extension.widest = widest;
    return extension;
}

// Lays out lines above those the paragraph has, so that they reach `above`
// pixels higher, without moving or changing those; the last line added ends
// where they begin. Returns whether it could.
bool ParagraphLines::layOutAbove(qreal above, qreal *widest)
{
    if (!linesCanBeginAnywhere())
        return false;
    const QTextLine oldFirst = layout->lineAt(0);
    const QTextLine oldLast = layout->lineAt(layout->lineCount() - 1);
    const int start = oldFirst.textStart();
    const qreal top = oldFirst.y();
    const qreal perLine = charactersPerLine(layout);
    const qreal step = qMax<qreal>(1, stepOf(oldLast));
    const int from = firstLineStart(layout, start - int((std::ceil(above / step) + settlingLines) * perLine));
    if (from >= start)
        return false;
    KeptLines kept(layout);
    qreal added = 0;
    add(-1, start - 1, &added, from);
    const int last = layout->lineCount() - 1;
    if (endOf(layout->lineAt(last)) != start && !endLineAt(layout, last, start)) {
        kept.putBack(0);
        return false;
    }
    if (from > 0)
        dropFirstLines(layout, qMin(settlingLines, last));
    const QTextLine lastAdded = layout->lineAt(layout->lineCount() - 1);
    const qreal bottom = lastAdded.y() + stepOf(lastAdded);
    if (from == 0) {
        // The paragraph's start is reached: what is below it follows it.
        kept.putBack(bottom - top);
    } else {
        const qreal shift = std::round(top - bottom);
        shiftLines(layout, 0, shift);
        kept.putBack(0);
        // The text above keeps some room, to be scrolled up to.
        if (layout->lineAt(0).y() < 1)
            shiftLines(layout, 0, step);
    }
    *widest = widestLine();
    return true;
}

// Lays out the lines anew, from `above` pixels above the text position `target`
// to `below` pixels below it, the line holding it put at `targetY`; the glyphs
// shaped so far stay. Returns whether the lines reach the paragraph's end.
bool ParagraphLines::layOutAround(int target, qreal targetY, qreal above, qreal below, qreal *widest)
{
    const qreal perLine = charactersPerLine(layout);
    const qreal step = qMax<qreal>(1, stepOf(layout->lineAt(layout->lineCount() - 1)));
    const int linesAbove = int(std::ceil(above / step)) + settlingLines;
    const int from = firstLineStart(layout, target - int(linesAbove * perLine));
    layout->clearLayout();
    *widest = 0;
    bool complete = add(-1, target, widest, from);
    const int targetLine = layout->lineForTextPosition(target).lineNumber();
    if (from > 0)
        dropFirstLines(layout, qMin(settlingLines, targetLine));
    const QTextLine held = layout->lineForTextPosition(target);
    if (!complete)
        complete = add(held.y() + below, -1, widest);
    *widest = widestLine();
    // The first line of the paragraph is at its top; lines below it leave the
    // text above them some room.
    const qreal firstY = layout->lineAt(0).y();
    qreal shift = std::round(targetY - held.y());
    if (layout->lineAt(0).textStart() == 0)
        shift = -firstY;
    else if (firstY + shift < step)
        shift = step - firstY;
    shiftLines(layout, 0, shift);
    return complete;
}
