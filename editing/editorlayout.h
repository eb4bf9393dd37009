// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_EDITORLAYOUT_H
#define KIVO_EDITORLAYOUT_H

#include "editing/paragraphindex.h"
#include "editing/viewanchor.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPointer>
#include <QTextOption>
#include <QVector>

class QKeyEvent;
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
// The layout is the one the toolkit asks, and it composes the units that do the
// work:
// - ParagraphIndex: every paragraph's height, width and place, estimated until
//   it is laid out;
// - ParagraphLines: the lines of a wrapped paragraph, and of one longer than
//   longParagraphLength() characters only those around what is wanted;
// - paragraph pieces (paragraphpieces.h): an unwrapped paragraph that long cut
//   into pieces laid side by side, the editor's cursor moving over them as over
//   one line;
// - ViewAnchor: installed on an editor, keeping its view steady while real
//   heights replace estimates;
// - paintParagraph(): the text, selections and caret of a paragraph.
class EditorLayout : public QAbstractTextDocumentLayout, private ViewAnchor::Paragraphs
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
    // Whether invisible characters, spaces at line ends and paragraph ends
    // are drawn with marks of their own; they change nothing else.
    bool marksInvisibleCharacters() const { return marksInvisibles; }
    void setMarksInvisibleCharacters(bool on);
    // Whether the misspellings that the spelling check kept with the
    // paragraphs are underlined.
    bool underlinesMisspellings() const { return misspellingsUnderlined; }
    void setUnderlinesMisspellings(bool on);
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
    void extendLines(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const;
    void record(int number, const QTextBlock &block, qreal height, qreal widest, bool partial) const;
    // `area` is in the paragraph's coordinates; its width, when it has one, is
    // how far across a paragraph in pieces must reach.
    void extend(const QTextBlock &block, int number, const QRectF &area, int untilPosition = -1) const;
    void extendPieces(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const;
    bool inPieces(const QTextLayout *layout) const;
    bool moveAcrossPieces(const QKeyEvent *event) const;
    void extendToCursor(const QTextBlock &block, int number) const;
    void layOutPageAbove(const QTextBlock &block) const;
    qreal reach() const;
    bool isIndexed(int blockNumber) const;
    bool layOutNumbered(const QTextBlock &block, int number) const;
    qreal blockTop(int blockNumber) const;
    qreal widest() const;
    void setWidth(int blockNumber, qreal width) const;
    void sizeMayHaveChanged() const;
    void reportSize();
    void prepareView();

    int paragraphCount() const override;
    int paragraphAt(qreal y) const override;
    qreal paragraphTop(int number) const override;
    qreal paragraphHeight(int number) const override;
    bool isLaidOutInPart(int number) const override;
    void layOutParagraph(int number) const override;
    void extendParagraph(int number, const QRectF &area) const override;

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
    bool marksInvisibles = false;
    bool misspellingsUnderlined = false;

    QPointer<QTextEdit> editor;
    // Mutable as the paragraphs are: laying one out above the view, which a
    // const query may do, moves the view by its change of height.
    mutable ViewAnchor anchor;
    mutable int servedCursor = -1; // the editor's cursor position last laid out around
};

#endif
