#include "editing/editorlayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal unlimitedWidth = 1e9;

int highestPowerOfTwoUpTo(int n)
{
    int power = 1;
    while (power * 2 <= n)
        power *= 2;
    return power;
}

} // namespace

void EditorLayout::HeightIndex::assign(const QVector<qreal> &newHeights)
{
    heights = newHeights;
    const int n = heights.size();
    tree.fill(0, n + 1);
    const qreal *height = heights.constData();
    qreal *node = tree.data();
    for (int i = 1; i <= n; ++i) {
        node[i] += height[i - 1];
        const int parent = i + (i & -i);
        if (parent <= n)
            node[parent] += node[i];
    }
}

void EditorLayout::HeightIndex::setHeight(int block, qreal height)
{
    const qreal delta = height - heights[block];
    heights[block] = height;
    for (int i = block + 1; i < tree.size(); i += i & -i)
        tree[i] += delta;
}

qreal EditorLayout::HeightIndex::top(int block) const
{
    qreal sum = 0;
    for (int i = block; i > 0; i -= i & -i)
        sum += tree[i];
    return sum;
}

int EditorLayout::HeightIndex::blockAt(qreal y) const
{
    const int n = heights.size();
    if (n == 0 || y <= 0)
        return 0;
    int position = 0;
    qreal remaining = y;
    for (int step = highestPowerOfTwoUpTo(n); step > 0; step /= 2) {
        if (position + step <= n && tree[position + step] <= remaining) {
            position += step;
            remaining -= tree[position];
        }
    }
    return qMin(position, n - 1);
}

EditorLayout::EditorLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
}

qreal EditorLayout::lineWidth() const
{
    const qreal pageWidth = document()->pageSize().width();
    if (pageWidth <= 0)
        return unlimitedWidth;
    return qMax<qreal>(1, pageWidth - 2 * document()->documentMargin());
}

qreal EditorLayout::estimatedHeight(int length) const
{
    if (!estimateWraps)
        return lineHeightEstimate;
    return lineHeightEstimate * qMax<qreal>(1, std::ceil(length * charWidthEstimate / estimateLineWidth));
}

// The font's metrics are the first estimate; a new font starts afresh, while a
// new page width or text option keeps what the laid out paragraphs have shown.
void EditorLayout::resetEstimates() const
{
    const QTextDocument *doc = document();
    estimateWraps = doc->defaultTextOption().wrapMode() != QTextOption::NoWrap;
    estimateLineWidth = lineWidth();
    if (doc->defaultFont() == estimatedFont && calibrated)
        return;
    estimatedFont = doc->defaultFont();
    const QFontMetricsF metrics(estimatedFont, paintDevice());
    lineHeightEstimate = metrics.lineSpacing();
    charWidthEstimate = metrics.averageCharWidth();
    calibrated = false;
}

void EditorLayout::rebuildAll() const
{
    QTextDocument *doc = document();
    if (lengthsStale || lengths.size() != doc->blockCount()) {
        lengths.clear();
        lengths.reserve(doc->blockCount());
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            lengths.append(block.length());
        lengthsStale = false;
    }
    indexStale = false;
    ++generation;
    resetEstimates();
    QVector<qreal> heights(lengths.size());
    for (int i = 0; i < lengths.size(); ++i)
        heights[i] = estimatedHeight(lengths[i]);
    index.assign(heights);
    laidOutIn.fill(0, heights.size());
    widestLine = 0;
}

// Paragraphs first..oldLast were replaced by first..newLast; the new ones count
// with estimated heights until they are laid out.
void EditorLayout::replaceRange(int first, int oldLast, int newLast) const
{
    const QVector<qreal> &old = index.all();
    QVector<qreal> heights = old.mid(0, first);
    QVector<quint32> stamps = laidOutIn.mid(0, first);
    QVector<int> newLengths = lengths.mid(0, first);
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = first; i <= newLast; ++i, block = block.next()) {
        newLengths.append(block.length());
        heights.append(estimatedHeight(block.length()));
        stamps.append(0);
    }
    heights += old.mid(oldLast + 1);
    stamps += laidOutIn.mid(oldLast + 1);
    newLengths += lengths.mid(oldLast + 1);
    index.assign(heights);
    laidOutIn = stamps;
    lengths = newLengths;
}

void EditorLayout::markChanged(int first, int last) const
{
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = first; i <= last; ++i, block = block.next()) {
        laidOutIn[i] = 0;
        lengths[i] = block.length();
    }
}

void EditorLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const bool wholeDocument = from == 0 && charsAdded >= doc->characterCount() - 1;
    if (wholeDocument || indexStale) {
        // Loading a file, a new page width, font or text option: every paragraph
        // changes, and the index is rebuilt once, when it is next needed. A new
        // page width, font or option comes as all text added and none removed,
        // and leaves the paragraphs' lengths as they were.
        const bool sameText = wholeDocument && charsRemoved == 0 && charsAdded == doc->characterCount();
        lengthsStale = lengthsStale || !sameText;
        indexStale = true;
    } else {
        const int blockCount = doc->blockCount();
        const int first = doc->findBlock(from).blockNumber();
        const QTextBlock end = doc->findBlock(from + charsAdded);
        const int newLast = end.isValid() ? end.blockNumber() : blockCount - 1;
        const int oldLast = newLast - (blockCount - index.size());
        if (first < 0 || oldLast < first - 1 || oldLast >= index.size()) {
            indexStale = true;
            lengthsStale = true;
        } else if (oldLast == newLast) {
            markChanged(first, newLast);
        } else {
            replaceRange(first, oldLast, newLast);
        }
    }
    sizeMayHaveChanged();
    emit update();
}

void EditorLayout::ensureIndex() const
{
    if (indexStale)
        rebuildAll();
}

qreal EditorLayout::layOut(const QTextBlock &block) const
{
    QTextDocument *doc = document();
    QTextOption option = doc->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, option.alignment()));

    QTextLayout *layout = block.layout();
    layout->setTextOption(option);
    const qreal margin = doc->documentMargin();
    const qreal width = lineWidth();
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.naturalTextWidth() > widestLine) {
            widestLine = line.naturalTextWidth();
            sizeMayHaveChanged();
        }
    }
    layout->endLayout();
    return height;
}

// Inside an edit block the document tells of its changes only at the end, while
// its cursors already ask for the layout of paragraphs the index does not have.
bool EditorLayout::isIndexed(int blockNumber) const
{
    ensureIndex();
    return blockNumber >= 0 && blockNumber < laidOutIn.size() && laidOutIn.size() == document()->blockCount();
}

// Returns the paragraph's number, which callers need next and which takes a
// walk down the document's block tree to find.
int EditorLayout::ensureLaidOut(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    if (!isIndexed(number)) {
        layOut(block);
        return number;
    }
    if (laidOutIn[number] == generation)
        return number;
    const qreal height = layOut(block);
    laidOutIn[number] = generation;
    if (height != index.height(number)) {
        index.setHeight(number, height);
        sizeMayHaveChanged();
    }
    return number;
}

// Once a screenful is laid out, its line heights and character widths stand in
// for those of the paragraphs not laid out yet, so that the estimated document
// height, and with it the scroll bar, is close to the real one from the start.
void EditorLayout::calibrateEstimates(const QTextBlock &first, const QTextBlock &end) const
{
    qreal height = 0;
    qreal textWidth = 0;
    int lines = 0;
    int characters = 0;
    for (QTextBlock block = first; block.isValid() && block != end; block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            height += line.height();
            textWidth += line.naturalTextWidth();
            characters += line.textLength();
            ++lines;
        }
    }
    if (lines == 0)
        return;
    calibrated = true;
    lineHeightEstimate = height / lines;
    if (characters > 0 && textWidth > 0)
        charWidthEstimate = textWidth / characters;

    QVector<qreal> heights = index.all();
    for (int number = 0; number < heights.size(); ++number) {
        if (laidOutIn[number] != generation)
            heights[number] = estimatedHeight(lengths[number]);
    }
    index.assign(heights);
    sizeMayHaveChanged();
}

qreal EditorLayout::blockTop(int blockNumber) const
{
    return document()->documentMargin() + index.top(blockNumber);
}

QVector<QTextLayout::FormatRange> EditorLayout::selectionsIn(const QTextBlock &block,
                                                             const PaintContext &context) const
{
    QVector<QTextLayout::FormatRange> ranges;
    const int start = block.position();
    const int length = block.length();
    for (const Selection &selection : context.selections) {
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            QTextLayout::FormatRange range;
            range.start = from;
            range.length = to - from;
            range.format = selection.format;
            ranges.append(range);
        }
    }
    return ranges;
}

// The raster engine loses glyphs placed at coordinates of 2^23 and beyond, even
// when the painter's translation brings them back into view: the painter is moved
// to the paragraph's top, in double precision, and the paragraph drawn near zero.
void EditorLayout::drawBlock(QPainter *painter, const QTextBlock &block, qreal top,
                             const PaintContext &context, const QRectF &clip) const
{
    QTextLayout *layout = block.layout();
    painter->save();
    painter->translate(0, top);
    layout->draw(painter, QPointF(0, 0), selectionsIn(block, context), clip.translated(0, -top));
    const int cursor = context.cursorPosition - block.position();
    if (cursor >= 0 && cursor < block.length())
        layout->drawCursor(painter, QPointF(0, 0), cursor, caretWidth);
    painter->restore();
}

void EditorLayout::draw(QPainter *painter, const PaintContext &context)
{
    ensureIndex();
    QTextDocument *doc = document();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, unlimitedWidth, unlimitedWidth);
    const qreal margin = doc->documentMargin();

    painter->setPen(context.palette.color(QPalette::Text));
    const int firstNumber = index.blockAt(clip.top() - margin);
    const QTextBlock first = doc->findBlockByNumber(firstNumber);
    QTextBlock block = first;
    for (int number = firstNumber; block.isValid() && isIndexed(number); ++number) {
        ensureLaidOut(block);
        const qreal top = blockTop(number);
        if (top > clip.bottom())
            break;
        drawBlock(painter, block, top, context, clip);
        block = block.next();
    }
    if (!calibrated)
        calibrateEstimates(first, block);
}

int EditorLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    ensureIndex();
    QTextDocument *doc = document();
    QTextBlock block = doc->findBlockByNumber(index.blockAt(point.y() - doc->documentMargin()));
    if (!block.isValid() || !isIndexed(block.blockNumber()))
        return -1;
    ensureLaidOut(block);
    // Laying a paragraph out moves those below it; step until the point is inside.
    const auto above = [this](const QTextBlock &b, qreal y) { return y < blockTop(b.blockNumber()); };
    const auto below = [this](const QTextBlock &b, qreal y) {
        return y >= blockTop(b.blockNumber()) + index.height(b.blockNumber());
    };
    while (above(block, point.y()) && block.previous().isValid()) {
        block = block.previous();
        ensureLaidOut(block);
    }
    while (below(block, point.y()) && block.next().isValid()) {
        block = block.next();
        ensureLaidOut(block);
    }

    const QTextLayout *layout = block.layout();
    const QPointF local = point - QPointF(0, blockTop(block.blockNumber()));
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        if (accuracy == Qt::ExactHit
            && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth()))
            return -1;
        return block.position() + line.xToCursor(local.x());
    }
    return block.position();
}

int EditorLayout::pageCount() const
{
    return 1;
}

QSizeF EditorLayout::documentSize() const
{
    ensureIndex();
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    const qreal pageWidth = qMax<qreal>(0, doc->pageSize().width());
    return QSizeF(qMax(pageWidth, widestLine + 2 * margin), index.total() + 2 * margin);
}

QRectF EditorLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF EditorLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Until the editor has a page width (before it is first shown) nothing is
    // laid out: a paragraph of a megabyte takes a second to lay out.
    if (!block.isValid() || block.document() != document() || document()->pageSize().isNull())
        return QRectF();
    ensureIndex();
    const int number = ensureLaidOut(block);
    if (!isIndexed(number))
        return QRectF(0, blockTop(qMin(number, index.size())), documentSize().width(),
                      block.layout()->boundingRect().height());
    return QRectF(0, blockTop(number), documentSize().width(), index.height(number));
}

void EditorLayout::sizeMayHaveChanged() const
{
    if (sizeReportPending)
        return;
    sizeReportPending = true;
    auto *self = const_cast<EditorLayout *>(this);
    QTimer::singleShot(0, self, [self]() { self->reportSize(); });
}

void EditorLayout::reportSize()
{
    sizeReportPending = false;
    const QSizeF size = documentSize();
    if (size == reportedSize)
        return;
    reportedSize = size;
    emit documentSizeChanged(size);
}
