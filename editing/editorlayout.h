// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_EDITORLAYOUT_H
#define KIVO_EDITORLAYOUT_H

#include "editing/paragraphindex.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPointer>
#include <QTextOption>
#include <QVector>

#include <QTextLayout>

class QKeyEvent;
class QScrollBar;
class QTextEdit;

// Lays out a plain-text document one paragraph at a time, only where it is looked
// at. The toolkit's own layout lays out every paragraph of a document before it
// knows the document's height, which takes a minute on a 10 MB file; here a
// paragraph not yet laid out counts with an estimated height, replaced by its
// real one the first time it is drawn, hit, or asked for its place. Small
// documents are laid out whole, as the toolkit's layout does.
//
// Paragraphs are laid out as the toolkit's layout lays out plain text: the
// document's default text option, the paragraph's own direction, the option's
// alignment turned into a visual one for that direction, the document margin
// around the text, the page width as the line width, and a line widened to a
// word that does not fit in it.
//
// A wrapped paragraph of more than longParagraphLength() characters is laid out
// only as far down as the view, the editor's cursor or a hit reaches, and a
// screenful or two beyond; the rest of its height is estimated until it is
// reached. Its lines are kept with their glyphs, as laying out more lines
// continues where the last one ended. What is wanted of it a million
// characters or more past its lines (its end, after Ctrl+End or with the
// scroll bar at the bottom) gets lines of its own around it instead, in place
// of those, with the text above them estimated: lines begun there, a few above
// those kept, mostly break as they would below the paragraph's first line,
// and where they may not, the caret, hits and selections still go by the
// lines shown. Lines wanted above those are added without changing them.
//
// An unwrapped paragraph of more than longParagraphLength() characters is cut
// into pieces of a few thousand characters where cutting changes nothing of how
// it is shown, each a line of its own, laid side by side; only those that reach
// across the view, a hit or the editor's cursor are laid out. The editor's
// cursor moves over them as over one line.
//
// Installed on an editor, the layout also keeps the view steady: it lays out what
// comes into view before it is painted, and when real heights replace estimates
// above the text shown, it moves the scroll position by the difference so that
// the text does not jump.
class EditorLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
    // Read by QTextEdit to decide whether an unwrapped document needs the page
    // width: it does once a paragraph laid out is not aligned to the left.
    Q_PROPERTY(bool contentHasAlignment READ contentHasAlignment)

public:
    explicit EditorLayout(QTextDocument *document);

    // Gives `document` (by default the editor's own) a layout of this kind, tied
    // to the editor's view. The lengths of its paragraphs, when whoever built it
    // knows them, spare the first index a walk over every paragraph.
    static EditorLayout *install(QTextEdit *editor, QTextDocument *document = nullptr,
                                 QVector<int> paragraphLengths = {}, QVector<int> readiedParagraphs = {});

    // Readies the long paragraphs of a document that no editor shows yet, in
    // any thread, for being laid out with `option`, and returns their numbers
    // for install(). The toolkit analyses a whole paragraph before it lays out
    // its first line, which takes seconds for one of megabytes. The lengths of
    // the paragraphs, when known, spare a walk over every paragraph.
    static QVector<int> readyLongParagraphs(QTextDocument *document, const QTextOption &option,
                                            const QVector<int> &paragraphLengths = {});

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Paragraphs longer than this are laid out in part; for tests, which
    // cannot afford paragraphs of a megabyte.
    static int longParagraphLength();
    static void setLongParagraphLength(int characters);

    int cursorWidth() const { return caretWidth; }
    void setCursorWidth(int width) { caretWidth = width; }
    bool contentHasAlignment() const { return hasAlignment; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Paragraph = ParagraphIndex::Paragraph;

    // Public entry points nest; the size is reported when the outermost returns.
    class Entry
    {
    public:
        explicit Entry(const EditorLayout *layout);
        ~Entry();

    private:
        EditorLayout *layout;
    };

    // What, beside the page width, decides how paragraphs are laid out.
    struct LayoutKey
    {
        QFont font;
        QTextOption::WrapMode wrap = QTextOption::WordWrap;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        QTextOption::Flags flags;
        qreal tabStop = 0;
        bool operator==(const LayoutKey &other) const
        {
            return shapesAs(other) && wrap == other.wrap && alignment == other.alignment
                && direction == other.direction;
        }
        // Whether glyphs shaped with the other key stand for this one; each
        // paragraph's direction is compared with its own.
        bool shapesAs(const LayoutKey &other) const
        {
            return font == other.font && flags == other.flags && tabStop == other.tabStop;
        }
    };
    LayoutKey currentKey() const;

    void ensureIndex() const;
    void rebuildAll() const;
    void layOutAll() const;
    void replaceRange(int first, int oldLast, int newLast) const;
    void resetEstimates() const;
    void calibrateEstimates(const QTextBlock &first, const QTextBlock &end) const;
    void markChanged(int first, int last) const;
    void clearStaleLines(int from, int charsAdded, bool sameText) const;
    void clearLaidOutLines() const;
    void takeEstimatesOf(const EditorLayout &other);
    bool laidOutAsNow() const;
    Paragraph estimatedParagraph(int length) const;
    qreal estimatedHeight(int length) const;
    qreal lineWidth() const;
    qreal layOut(const QTextBlock &block, bool shaped, bool readied, qreal *widest, bool *partial) const;
    // Lines are added after the layout's last, or from `from` when it has none.
    bool addLines(QTextLayout *layout, int textLength, qreal untilY, int untilPosition, qreal *widest,
                  int from = -1) const;
    void extendLines(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const;
    bool layOutAbove(QTextLayout *layout, int textLength, qreal above, qreal *widest) const;
    bool layOutAround(QTextLayout *layout, int textLength, int target, qreal targetY, qreal above, qreal below,
                      qreal *widest) const;
    qreal estimatedY(const QTextLayout *layout, int textLength, int position) const;
    int estimatedPosition(const QTextLayout *layout, int textLength, qreal y) const;
    qreal heightOfLines(const QTextLayout *layout, int textLength, bool partial) const;
    void record(int number, const QTextBlock &block, qreal height, qreal widest, bool partial) const;
    // `area` is in the paragraph's coordinates; its width, when it has one, is
    // how far across a paragraph in pieces must reach.
    void extend(const QTextBlock &block, int number, const QRectF &area, int untilPosition = -1) const;
    void extendPieces(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const;
    bool inPieces(const QTextLayout *layout) const;
    bool addPieces(QTextLayout *layout, const QString &text, qreal untilLeft, qreal untilRight,
                   int untilPosition) const;
    qreal widthOfPieces(const QTextLayout *layout, int textLength, bool partial) const;
    qreal heightOfPieces(const QTextLayout *layout) const;
    int hitInPieces(const QTextBlock &block, qreal x, Qt::HitTestAccuracy accuracy) const;
    bool moveAcrossPieces(const QKeyEvent *event) const;
    void extendToCursor(const QTextBlock &block, int number) const;
    qreal reach() const;
    bool isIndexed(int blockNumber) const;
    bool layOutNumbered(const QTextBlock &block, int number) const;
    qreal blockTop(int blockNumber) const;
    qreal widest() const;
    void setWidth(int blockNumber, qreal width) const;
    void drawLinesInView(QPainter *painter, const QTextLayout *layout, bool complete, const QRectF &clip,
                         const QVector<QTextLayout::FormatRange> &selections) const;
    void drawBlock(QPainter *painter, const QTextBlock &block, int number, qreal top, const PaintContext &context,
                   const QRectF &clip) const;
    QVector<QTextLayout::FormatRange> selectionsIn(const QTextBlock &block, const PaintContext &context) const;
    void sizeMayHaveChanged() const;
    void reportSize();

    int viewHeight() const;
    int viewWidth() const;
    qreal viewLeft() const;
    bool inView(int number) const;
    void prepareView();
    void shiftView(qreal delta) const;
    void scrollWithoutMoving(int target) const;

    // What the layout has made so far. The toolkit asks it for sizes,
    // rectangles, hits and the caret through const functions, and it answers
    // them by laying out what they reach: all it fills in on the way is
    // mutable, here and below.
    mutable ParagraphIndex index;
    mutable LayoutKey laidOutWith;
    mutable QSizeF laidOutPageSize;
    mutable qreal laidOutMargin = -1;
    mutable QVector<int> knownLengths;
    mutable QVector<int> readiedParagraphs; // for the first index, as knownLengths
    int knownCharacterCount;
    mutable quint32 generation = 1;
    mutable quint32 keyGeneration = 1; // counts changes of what glyphs depend on
    mutable bool indexStale = true;
    mutable bool paragraphsStale = true;
    mutable qreal widestLine = 0;
    mutable bool widestStale = false;
    mutable QFont estimatedFont;
    mutable ParagraphIndex::Estimate estimate;
    mutable bool calibrated = false;
    mutable bool hasAlignment = false;
    mutable bool sizeDirty = false;
    mutable bool sizeReportQueued = false;
    mutable int entryDepth = 0;
    bool reporting = false;
    bool painting = false;
    bool preparingPaint = false; // sizes are told after the paint, not during it
    QSizeF reportedSize;
    int caretWidth = 1;

    // The view of the editor this layout keeps steady and its vertical scroll
    // bar, and the paragraph at the top of the view the last time it was
    // prepared, with its top then. The view and the bar are kept apart from
    // the editor: while the editor is taken down its view still gets events,
    // and the editor can no longer be asked for it.
    QPointer<QWidget> view;
    QPointer<QScrollBar> scrollBar;
    QPointer<QScrollBar> horizontalBar;
    QPointer<QTextEdit> editor;
    // Mutable as the paragraphs are: laying one out above the view, which a
    // const query may do, moves the view by its change of height.
    mutable int anchorBlock = -1;
    mutable qreal anchorTop = 0;
    mutable int anchorValue = 0;
    mutable bool reanchor = false;
    mutable bool shifting = false;
    mutable int jumpTarget = -1; // the paragraph last reached outside the view
    mutable int servedCursor = -1; // the editor's cursor position last laid out around
};

#endif
