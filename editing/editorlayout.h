#ifndef KIVO_EDITORLAYOUT_H
#define KIVO_EDITORLAYOUT_H

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QVector>

#include <QTextLayout>

// Lays out a plain-text document one paragraph at a time, only where it is looked
// at. The toolkit's own layout lays out every paragraph of a document before it
// knows the document's height, which takes a minute on a 10 MB file; here a
// paragraph not yet laid out counts with an estimated height, replaced by its
// real one the first time it is drawn, hit, or asked for its place.
//
// Paragraphs are laid out as the toolkit's layout lays out plain text: the
// document's default text option, the paragraph's own direction, the option's
// alignment turned into a visual one for that direction, the document margin
// around the text and the page width as the line width.
class EditorLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    explicit EditorLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    int cursorWidth() const { return caretWidth; }
    void setCursorWidth(int width) { caretWidth = width; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Heights of all paragraphs, in a Fenwick tree so that the top of a paragraph
    // and the paragraph at a height are both found in logarithmic time.
    class HeightIndex
    {
    public:
        void assign(const QVector<qreal> &heights);
        int size() const { return heights.size(); }
        qreal height(int block) const { return heights.at(block); }
        void setHeight(int block, qreal height);
        qreal top(int block) const;
        qreal total() const { return top(heights.size()); }
        int blockAt(qreal y) const;
        const QVector<qreal> &all() const { return heights; }

    private:
        QVector<qreal> heights;
        QVector<qreal> tree;
    };

    void ensureIndex() const;
    void rebuildAll() const;
    void replaceRange(int first, int oldLast, int newLast) const;
    void resetEstimates() const;
    void calibrateEstimates(const QTextBlock &first, const QTextBlock &end) const;
    void markChanged(int first, int last) const;
    qreal estimatedHeight(int length) const;
    qreal lineWidth() const;
    qreal layOut(const QTextBlock &block) const;
    bool isIndexed(int blockNumber) const;
    int ensureLaidOut(const QTextBlock &block) const;
    qreal blockTop(int blockNumber) const;
    void drawBlock(QPainter *painter, const QTextBlock &block, qreal top, const PaintContext &context,
                   const QRectF &clip) const;
    QVector<QTextLayout::FormatRange> selectionsIn(const QTextBlock &block, const PaintContext &context) const;
    void sizeMayHaveChanged() const;
    void reportSize();

    mutable HeightIndex index;
    mutable QVector<quint32> laidOutIn; // the generation each paragraph was laid out in
    mutable quint32 generation = 1;
    mutable bool indexStale = true;
    mutable QVector<int> lengths; // of every paragraph, to estimate heights without the document
    mutable bool lengthsStale = true;
    mutable qreal widestLine = 0;
    mutable QFont estimatedFont;
    mutable qreal lineHeightEstimate = 0;
    mutable qreal charWidthEstimate = 0;
    mutable bool estimateWraps = true;
    mutable qreal estimateLineWidth = 1;
    mutable bool calibrated = false;
    mutable bool sizeReportPending = false;
    QSizeF reportedSize;
    int caretWidth = 1;
};

#endif
