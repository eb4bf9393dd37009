// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_VIEWANCHOR_H
#define KIVO_VIEWANCHOR_H

#include <QPointer>
#include <QRectF>

class QScrollBar;
class QTextEdit;
class QWidget;

// Keeps an editor's view steady over a document whose paragraphs count with
// estimated heights until they are laid out.
//
// It remembers the paragraph at the top of the view, its anchor, with where it
// was shown. When a paragraph above the anchor gets its real height, the view
// scrolls by the difference, and the pixels already shown are scrolled back, so
// that nothing the user sees moves. Before the view is painted, the anchor lays
// out what comes into view: the paragraphs above the anchor up to the view's
// top, which keep it in place, then those from the view's top down, which move
// nothing shown. A paragraph jumped to outside the view (a found word, the
// document's end) becomes the anchor once the view shows it.
class ViewAnchor
{
public:
    // What the anchor needs of the layout: the paragraphs by number, their
    // places in the document, and laying them out.
    class Paragraphs
    {
    public:
        virtual int paragraphCount() const = 0;
        virtual int paragraphAt(qreal y) const = 0;
        virtual qreal paragraphTop(int number) const = 0;
        virtual qreal paragraphHeight(int number) const = 0;
        virtual bool isLaidOutInPart(int number) const = 0;
        virtual void layOutParagraph(int number) const = 0;
        // Lays out of a paragraph in part what reaches across `area`, in its
        // own coordinates.
        virtual void extendParagraph(int number, const QRectF &area) const = 0;

    protected:
        ~Paragraphs() = default;
    };

    // Keeps the view of `editor` steady. The view and the bars are kept apart
    // from the editor: while the editor is taken down its view still gets
    // events, and the editor can no longer be asked for it.
    void attach(QTextEdit *editor);
    bool isAttached() const;
    QWidget *viewport() const;
    // Whether the view is being scrolled to keep it steady.
    bool isShifting() const;

    int viewHeight() const;
    int viewWidth() const;
    // Where the view's left edge is in the document, as the editor scrolls it.
    qreal viewLeft() const;
    // Whether the view shows any of what lies from `top` down `height` pixels.
    bool shows(qreal top, qreal height) const;

    // The paragraphs change from `first` on: an anchor among them is dropped.
    void paragraphsChangedFrom(int first);
    // Every paragraph is laid out anew: the anchor is dropped, unless it was
    // held (below) so that it is brought back.
    void relayoutStarts();
    // The paragraphs are laid out anew with their text as it was: where
    // heights are estimated, the anchor is held, and the view brought back to
    // it once its own paragraph is laid out again.
    void holdAcrossRelayout(bool heightsEstimated);
    void forget();

    // A paragraph changed height by `delta` on being laid out.
    void heightChanged(int number, qreal delta);
    // A paragraph was reached outside the view, as a jump does.
    void jumpedTo(int number);

    enum class Prepared { Done, AfterPaint };
    // Lays out what the view is about to show. Scrolling is put off while the
    // view is being painted: AfterPaint asks to be called again after it.
    Prepared prepare(const Paragraphs &paragraphs, bool painting);

private:
    void shiftView(qreal delta);
    void scrollWithoutMoving(int target);
    void bringBack(const Paragraphs &paragraphs);
    void layOutAboveAnchor(const Paragraphs &paragraphs);
    void layOutShown(const Paragraphs &paragraphs);

    QPointer<QWidget> view;
    QPointer<QScrollBar> scrollBar;
    QPointer<QScrollBar> horizontalBar;
    // The paragraph at the top of the view the last time it was prepared, with
    // its top then and the scroll position.
    int anchorBlock = -1;
    qreal anchorTop = 0;
    int anchorValue = 0;
    bool held = false;     // the anchor is to be brought back after a relayout
    bool shifting = false; // the view is being scrolled to keep it steady
    int jumpTarget = -1;   // the paragraph last reached outside the view
};

#endif
