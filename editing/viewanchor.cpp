// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/viewanchor.h"

#include <QScrollBar>
#include <QTextEdit>

namespace {

// Far below any paragraph's foot: an area that reaches it wants all its lines.
constexpr qreal unlimitedHeight = 1e12;

} // namespace

void ViewAnchor::attach(QTextEdit *editor)
{
    view = editor->viewport();
    scrollBar = editor->verticalScrollBar();
    horizontalBar = editor->horizontalScrollBar();
}

bool ViewAnchor::isAttached() const
{
    return view && scrollBar;
}

QWidget *ViewAnchor::viewport() const
{
    return view;
}

bool ViewAnchor::isShifting() const
{
    return shifting;
}

int ViewAnchor::viewHeight() const
{
    return view ? view->height() : 0;
}

int ViewAnchor::viewWidth() const
{
    return view ? view->width() : 0;
}

qreal ViewAnchor::viewLeft() const
{
    if (!view || !horizontalBar)
        return 0;
    const QScrollBar *bar = horizontalBar;
    return view->isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

bool ViewAnchor::shows(qreal top, qreal height) const
{
    if (!scrollBar)
        return true;
    const qreal shownAt = top - scrollBar->value();
    return shownAt < viewHeight() && shownAt + height > 0;
}

void ViewAnchor::paragraphsChangedFrom(int first)
{
    if (first <= anchorBlock)
        forget();
}

void ViewAnchor::relayoutStarts()
{
    if (!held)
        anchorBlock = -1;
}

void ViewAnchor::holdAcrossRelayout(bool heightsEstimated)
{
    held = anchorBlock >= 0 && heightsEstimated;
}

void ViewAnchor::forget()
{
    anchorBlock = -1;
    held = false;
}

void ViewAnchor::heightChanged(int number, qreal delta)
{
    if (number < anchorBlock && !held)
        shiftView(delta);
}

void ViewAnchor::jumpedTo(int number)
{
    jumpTarget = number;
}

// Moves the view by the change of height of a paragraph above it, so that what
// the view shows stays where it is. The pixels already shown are right: the
// editor scrolls them with the new position, and they are scrolled back.
void ViewAnchor::shiftView(qreal delta)
{
    if (!view || !scrollBar)
        return;
    anchorTop += delta;
    scrollWithoutMoving(scrollBar->value() + qRound(delta));
}

void ViewAnchor::scrollWithoutMoving(int target)
{
    QScrollBar *bar = scrollBar;
    const int before = bar->value();
    if (target > bar->maximum()) {
        const QSignalBlocker blocker(bar);
        bar->setMaximum(target);
    }
    shifting = true;
    bar->setValue(target);
    shifting = false;
    view->scroll(0, bar->value() - before);
    if (bar->value() != target)
        view->update();
    anchorValue = bar->value();
}

ViewAnchor::Prepared ViewAnchor::prepare(const Paragraphs &paragraphs, bool painting)
{
    if (held && painting)
        return Prepared::AfterPaint;
    if (held)
        bringBack(paragraphs);

    const int height = viewHeight();
    qreal anchorShownAt = anchorTop - scrollBar->value();
    const bool anchorShown = anchorBlock >= 0 && anchorShownAt > 0 && anchorShownAt < height;
    if (!anchorShown && jumpTarget >= 0 && jumpTarget < paragraphs.paragraphCount()) {
        const qreal targetShownAt = paragraphs.paragraphTop(jumpTarget) - scrollBar->value();
        if (targetShownAt > 0 && targetShownAt < height) {
            anchorBlock = jumpTarget;
            anchorTop = paragraphs.paragraphTop(jumpTarget);
            anchorShownAt = targetShownAt;
        }
    }
    jumpTarget = -1;
    if (anchorBlock > 0 && anchorBlock < paragraphs.paragraphCount() && anchorShownAt > 0 && anchorShownAt < height)
        layOutAboveAnchor(paragraphs);
    layOutShown(paragraphs);
    return Prepared::Done;
}

// After a relayout, the anchor's paragraph is laid out again and the view
// scrolled to show it where it was shown.
void ViewAnchor::bringBack(const Paragraphs &paragraphs)
{
    held = false;
    if (anchorBlock < 0 || anchorBlock >= paragraphs.paragraphCount()) {
        anchorBlock = -1;
        return;
    }
    const qreal shownAt = anchorTop - anchorValue;
    paragraphs.layOutParagraph(anchorBlock);
    anchorTop = paragraphs.paragraphTop(anchorBlock);
    scrollWithoutMoving(qRound(anchorTop - shownAt));
    view->update();
}

// Paragraphs coming into view above the anchor keep it in place: each one laid
// out moves the view by its change of height.
void ViewAnchor::layOutAboveAnchor(const Paragraphs &paragraphs)
{
    for (int number = anchorBlock - 1; number >= 0; --number) {
        paragraphs.layOutParagraph(number);
        const qreal top = paragraphs.paragraphTop(number);
        // A paragraph laid out in part whose foot is shown needs all its lines.
        if (paragraphs.isLaidOutInPart(number) && paragraphs.paragraphTop(number + 1) > scrollBar->value())
            paragraphs.extendParagraph(number, QRectF(0, qMax<qreal>(0, scrollBar->value() - top), 0, unlimitedHeight));
        if (paragraphs.paragraphTop(number) <= scrollBar->value())
            break;
    }
}

// Laying out the paragraphs from the top of the view down moves nothing shown;
// the first of them shown becomes the anchor.
void ViewAnchor::layOutShown(const Paragraphs &paragraphs)
{
    const int value = scrollBar->value();
    const int height = viewHeight();
    anchorBlock = -1;
    for (int number = paragraphs.paragraphAt(value); number < paragraphs.paragraphCount(); ++number) {
        paragraphs.layOutParagraph(number);
        const qreal top = paragraphs.paragraphTop(number);
        if (top > value + height)
            break;
        paragraphs.extendParagraph(number, QRectF(QPointF(viewLeft(), qMax<qreal>(0, value - top)),
                                                  QPointF(viewLeft() + viewWidth(), value + height - top)));
        if (anchorBlock < 0 && top + paragraphs.paragraphHeight(number) > value) {
            anchorBlock = number;
            anchorTop = top;
        }
    }
    anchorValue = value;
}
