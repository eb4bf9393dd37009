// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorlayout.h"

#include "editing/paragraphanalysis.h"
#include "editing/paragraphlines.h"
#include "editing/paragraphpainter.h"
#include "editing/paragraphpieces.h"
#include "editing/paragraphspelling.h"
#include "editing/textlines.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal unlimitedHeight = 1e12;

// Documents up to this many characters are laid out whole, as the toolkit's
// layout does: it costs less than a screenful of a big file and leaves nothing
// estimated.
constexpr int wholeLayoutLimit = 100000;

// Wrapped paragraphs longer than this are laid out in part.
int longParagraph = 100000;

// The toolkit's text coordinates end at 2^25 px. An unwrapped paragraph
// estimated wider than half of that is wrapped at the page width instead, as
// the wrapped mode would show it.
constexpr qreal widestUnwrapped = 1 << 24;

} // namespace

EditorLayout::Entry::Entry(const EditorLayout *layout)
    : layout(const_cast<EditorLayout *>(layout))
{
    ++this->layout->entryDepth;
}

EditorLayout::Entry::~Entry()
{
    if (--layout->entryDepth > 0 || !layout->sizeDirty)
        return;
    if (layout->painting || layout->preparingPaint)
        layout->sizeMayHaveChanged();
    else
        layout->reportSize();
}

EditorLayout::EditorLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , knownCharacterCount(document->characterCount())
{
}

void EditorLayout::setMarksInvisibleCharacters(bool on)
{
    if (on == marksInvisibles)
        return;
    marksInvisibles = on;
    emit update();
}

void EditorLayout::setUnderlinesMisspellings(bool on)
{
    if (on == misspellingsUnderlined)
        return;
    misspellingsUnderlined = on;
    emit update();
}

int EditorLayout::longParagraphLength()
{
    return longParagraph;
}

void EditorLayout::setLongParagraphLength(int characters)
{
    longParagraph = characters;
}

EditorLayout *EditorLayout::install(QTextEdit *editor, QTextDocument *document, QVector<int> paragraphLengths,
                                   QVector<int> readiedParagraphs)
{
    if (!document)
        document = editor->document();
    auto *layout = new EditorLayout(document);
    layout->knownLengths = std::move(paragraphLengths);
    layout->readiedParagraphs = std::move(readiedParagraphs);
    if (document != editor->document()) {
        if (const auto *shown = qobject_cast<const EditorLayout *>(editor->document()->documentLayout()))
            layout->takeEstimatesOf(*shown);
    }
    layout->setPaintDevice(editor->viewport());
    layout->anchor.attach(editor);
    layout->editor = editor;
    editor->viewport()->installEventFilter(layout);
    editor->installEventFilter(layout);
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, layout, &EditorLayout::prepareView);
    document->setDocumentLayout(layout);
    return layout;
}

QVector<int> EditorLayout::readyLongParagraphs(QTextDocument *document, const QTextOption &option,
                                               const QVector<int> &paragraphLengths)
{
    QVector<int> readied;
    if (paragraphLengths.size() == document->blockCount()) {
        for (int number = 0; number < paragraphLengths.size(); ++number) {
            if (paragraphLengths.at(number) > longParagraphLength())
                readied.append(number);
        }
    } else {
        int number = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
            if (block.length() > longParagraphLength())
                readied.append(number);
        }
    }
    for (int number : qAsConst(readied)) {
        const QTextBlock block = document->findBlockByNumber(number);
        // The analysis that layOut() keeps: the paragraph's runs in the
        // direction it is laid out in, and where its characters may break.
        QTextOption readiedOption = option;
        if (option.textDirection() == Qt::LayoutDirectionAuto)
            readiedOption.setTextDirection(block.textDirection());
        QTextLayout *layout = block.layout();
        layout->setCacheEnabled(true);
        layout->setTextOption(readiedOption);
        if (analyseInParts(layout, block.text()) == 0) {
            layout->beginLayout();
            layout->isValidCursorPosition(0);
        }
        layout->endLayout();
    }
    return readied;
}

// A document that takes the place of the one shown, in the same font, starts
// from the estimates made there.
void EditorLayout::takeEstimatesOf(const EditorLayout &other)
{
    estimatedFont = other.estimatedFont;
    estimate.lineHeight = other.estimate.lineHeight;
    estimate.charWidth = other.estimate.charWidth;
    calibrated = other.calibrated;
}

qreal EditorLayout::lineWidth() const
{
    const qreal pageWidth = document()->pageSize().width();
    return qMax<qreal>(0, pageWidth - 2 * document()->documentMargin());
}

// A paragraph not laid out yet, counted with the height its length suggests.
EditorLayout::Paragraph EditorLayout::estimatedParagraph(int length) const
{
    Paragraph paragraph;
    paragraph.length = length;
    paragraph.height = estimatedHeight(paragraph.length);
    return paragraph;
}

qreal EditorLayout::estimatedHeight(int length) const
{
    return estimate.heightOf(length);
}

// The font's metrics are the first estimate; a new font starts afresh, while a
// new page width or text option keeps what the laid out paragraphs have shown.
// Estimates are whole pixels, as real line heights are, so that paragraph tops
// stay on whole pixels.
void EditorLayout::resetEstimates() const
{
    const QTextDocument *doc = document();
    estimate.lineWidth = qMax<qreal>(1, lineWidth());
    estimate.wraps = doc->defaultTextOption().wrapMode() != QTextOption::NoWrap && lineWidth() > 0;
    if (doc->defaultFont() == estimatedFont && calibrated)
        return;
    estimatedFont = doc->defaultFont();
    const QFontMetricsF metrics(estimatedFont, paintDevice());
    estimate.lineHeight = std::ceil(metrics.lineSpacing());
    estimate.charWidth = metrics.averageCharWidth();
    calibrated = false;
}

void EditorLayout::rebuildAll() const
{
    QTextDocument *doc = document();
    const bool sameParagraphs = !paragraphsStale && index.size() == doc->blockCount();
    const LayoutKey key = currentKey();
    const bool onlyWidthChanged = sameParagraphs && key == laidOutWith;
    if (!key.shapesAs(laidOutWith))
        ++keyGeneration;
    laidOutWith = key;
    laidOutPageSize = doc->pageSize();
    laidOutMargin = doc->documentMargin();
    indexStale = false;
    ++generation;
    anchor.relayoutStarts();
    resetEstimates();
    if (!sameParagraphs) {
        if (knownLengths.size() == doc->blockCount()) {
            index.assignLengths(estimate, knownLengths.constData(), knownLengths.size());
            for (int number : qAsConst(readiedParagraphs)) {
                if (number >= 0 && number < index.size())
                    index.edit(number).readied = true;
            }
        } else {
            QTextBlock block = doc->begin();
            index.assignLengths(estimate, doc->blockCount(), [&block](int) {
                const int length = block.length();
                block = block.next();
                return length;
            });
        }
        knownLengths = QVector<int>();
        readiedParagraphs = QVector<int>();
        paragraphsStale = false;
    } else {
        // A new page width leaves the height of every unwrapped paragraph, and of
        // a wrapped one that was one line and still fits, as it was.
        const bool wraps = estimate.wraps;
        const qreal width = lineWidth();
        index.setHeights(estimate, [&](Paragraph &paragraph) -> qreal {
            const bool stillValid = onlyWidthChanged && paragraph.width != ParagraphIndex::unknownWidth
                                    && (!wraps || (paragraph.singleLine && paragraph.width <= width));
            paragraph.stamp = 0;
            if (stillValid)
                return paragraph.height;
            paragraph.width = ParagraphIndex::unknownWidth;
            return estimatedHeight(paragraph.length);
        });
    }
    widestStale = true;
    sizeDirty = true;
    if (!doc->pageSize().isNull() && doc->characterCount() <= wholeLayoutLimit)
        layOutAll();
}

EditorLayout::LayoutKey EditorLayout::currentKey() const
{
    const QTextOption option = document()->defaultTextOption();
    return LayoutKey{document()->defaultFont(), option.wrapMode(), option.alignment(), option.textDirection(),
                     option.flags(), option.tabStopDistance()};
}

void EditorLayout::layOutAll() const
{
    int number = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++number)
        layOutNumbered(block, number);
    calibrated = true;
}

// Paragraphs first..oldLast were replaced by first..newLast; the new ones count
// with estimated heights until they are laid out.
void EditorLayout::replaceRange(int first, int oldLast, int newLast) const
{
    for (int i = first; i <= oldLast && !widestStale; ++i) {
        if (index.at(i).width >= widestLine)
            widestStale = true;
    }
    QVector<Paragraph> inserted;
    inserted.reserve(newLast - first + 1);
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = first; i <= newLast; ++i, block = block.next())
        inserted.append(estimatedParagraph(block.length()));
    index.replace(first, oldLast - first + 1, inserted);
}

void EditorLayout::markChanged(int first, int last) const
{
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = first; i <= last; ++i, block = block.next()) {
        Paragraph &paragraph = index.edit(i);
        paragraph.stamp = 0;
        paragraph.shapedWith = 0;
        paragraph.readied = false;
        paragraph.length = block.length();
    }
}

// A changed paragraph loses its lines at once, as with the toolkit's layout, so
// that cursors asking about lines before the next paint see the new text.
void EditorLayout::clearStaleLines(int from, int charsAdded, bool sameText) const
{
    QTextDocument *doc = document();
    if (sameText) {
        if (!indexStale && index.size() == doc->blockCount())
            clearLaidOutLines();
        return;
    }
    QTextBlock block = doc->findBlock(from);
    QTextBlock end = doc->findBlock(qMax(0, from + charsAdded - 1));
    if (end.isValid())
        end = end.next();
    for (; block.isValid() && block != end; block = block.next())
        block.clearLayout();
}

void EditorLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    Entry entry(this);
    servedCursor = -1;
    QTextDocument *doc = document();
    const bool wholeDocument = from == 0 && charsAdded >= doc->characterCount() - 1;
    // A new page width, font or text option comes as all text added and none
    // removed, and leaves the paragraphs' lengths as they were. Text put into an
    // emptied document comes the same way, but changes the document's length.
    const int characters = doc->characterCount();
    const bool sameText = wholeDocument && charsRemoved == 0 && charsAdded == characters
                          && characters == knownCharacterCount;
    knownCharacterCount = characters;
    if (sameText && laidOutAsNow()) {
        emit update();
        return;
    }
    if (!sameText) {
        knownLengths = QVector<int>();
        readiedParagraphs = QVector<int>();
    }
    clearStaleLines(from, charsAdded, sameText);
    if (sameText)
        hasAlignment = false;
    if (wholeDocument || indexStale) {
        // Loading a file, a new page width, font or text option: every paragraph
        // changes, and the index is rebuilt once, when it is next needed. Where
        // heights are estimated, the same text keeps the paragraph at the top of
        // the view in place; laid out whole, the view keeps its scroll position.
        if (!sameText || paragraphsStale)
            anchor.forget();
        anchor.holdAcrossRelayout(doc->characterCount() > wholeLayoutLimit);
        paragraphsStale = paragraphsStale || !sameText;
        indexStale = true;
    } else {
        const int blockCount = doc->blockCount();
        const int first = doc->findBlock(from).blockNumber();
        const QTextBlock end = doc->findBlock(from + charsAdded);
        const int newLast = end.isValid() ? end.blockNumber() : blockCount - 1;
        const int oldLast = newLast - (blockCount - index.size());
        anchor.paragraphsChangedFrom(first);
        if (first < 0 || oldLast < first - 1 || oldLast >= index.size()) {
            indexStale = true;
            paragraphsStale = true;
        } else if (oldLast == newLast) {
            markChanged(first, newLast);
        } else {
            replaceRange(first, oldLast, newLast);
        }
    }
    sizeDirty = true;
    emit update();
}

// Large documents have few paragraphs laid out, found faster one by one than by
// walking every paragraph.
void EditorLayout::clearLaidOutLines() const
{
    QTextDocument *doc = document();
    QVector<int> laidOut;
    int number = 0;
    // Past a sixteenth of the paragraphs, walking them all costs no more.
    const int fewest = doc->blockCount() / 16;
    index.forEach([&](const Paragraph &paragraph) {
        if (paragraph.stamp != 0 && laidOut.size() <= fewest)
            laidOut.append(number);
        ++number;
    });
    if (laidOut.size() <= fewest) {
        for (int laidOutNumber : qAsConst(laidOut))
            doc->findBlockByNumber(laidOutNumber).clearLayout();
        return;
    }
    QTextBlock block = doc->begin();
    index.forEach([&block](const Paragraph &paragraph) {
        if (paragraph.stamp != 0)
            block.clearLayout();
        block = block.next();
    });
}

// Whether the index holds the paragraphs as they would be laid out now: a
// page size or option set again to what it was changes nothing.
bool EditorLayout::laidOutAsNow() const
{
    const QTextDocument *doc = document();
    return !indexStale && !paragraphsStale && index.size() == doc->blockCount() && currentKey() == laidOutWith
           && doc->pageSize() == laidOutPageSize && doc->documentMargin() == laidOutMargin;
}

void EditorLayout::ensureIndex() const
{
    if (indexStale)
        rebuildAll();
}

qreal EditorLayout::layOut(const QTextBlock &block, bool shaped, bool readied, qreal *widest, bool *partial) const
{
    QTextDocument *doc = document();
    QTextOption option = doc->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    const QTextBlockFormat format = block.blockFormat();
    const Qt::Alignment alignment = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment()
                                                                                   : option.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (!(option.alignment() & Qt::AlignLeft))
        hasAlignment = true;
    // Without a page width (a document shown nowhere) lines break only where the
    // text breaks them.
    if (format.nonBreakableLines() || doc->pageSize().width() < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    const bool wraps = option.wrapMode() != QTextOption::NoWrap && option.wrapMode() != QTextOption::ManualWrap;
    const bool isLong = block.length() > longParagraphLength();
    QString text; // of a long paragraph, once needed
    const auto textOfBlock = [&text, &block]() -> const QString & {
        if (text.isNull())
            text = block.text();
        return text;
    };
    const bool tooWide = option.wrapMode() == QTextOption::NoWrap && isLong && lineWidth() > 0
                         && block.length() * estimate.charWidth > widestUnwrapped;
    if (tooWide)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool inPart = (wraps || tooWide) && isLong && lineWidth() > 0;
    const bool pieces = option.wrapMode() == QTextOption::NoWrap && isLong && lineWidth() > 0
                        && cutsIntoPieces(textOfBlock());
    if (pieces) {
        // Each piece is a line of its own, ended where it is cut, placed after
        // the one before it and its trailing space.
        option.setWrapMode(QTextOption::WordWrap);
        option.setAlignment(Qt::AlignLeft);
    }

    QTextLayout *layout = block.layout();
    // Only a new width: the text as the layout has shaped it, with its glyphs
    // kept, breaks into new lines in a moment. The layout's lines are cleared
    // and made again without beginning a layout, which would drop the glyphs.
    // So is a paragraph readied in the direction it is laid out in.
    const bool reuse = isLong && ((shaped && layout->maximumWidth() > 0) || readied) && layout->cacheEnabled()
                       && layout->textOption().textDirection() == option.textDirection()
                       && layout->textOption().flags() == option.flags();
    layout->setTextOption(option);
    layout->setPosition(QPointF(doc->documentMargin(), 0));
    // Lines are added to a paragraph laid out in part long after it was begun:
    // its glyphs must stay. Those of any long paragraph stay, as every move of
    // the cursor in it, and every paint, would shape it anew.
    layout->setCacheEnabled(isLong);
    *widest = 0;
    if (reuse)
        layout->clearLayout();
    else if (!isLong || analyseInParts(layout, textOfBlock()) == 0)
        layout->beginLayout();
    const int textLength = block.length() - 1;
    if (pieces) {
        // The first piece: what else is needed, those asking for it add.
        *partial = !addPieces(layout, textOfBlock(), lineWidth(), unlimitedHeight, -unlimitedHeight, -1);
        *widest = widthOfPieces(layout, textLength, *partial);
        if (!*partial)
            layout->endLayout();
        return heightOfPieces(layout);
    }
    ParagraphLines lines(block, lineWidth());
    *partial = !lines.add(inPart ? reach() : unlimitedHeight, inPart ? -1 : textLength, widest);
    if (!*partial)
        layout->endLayout();
    return lines.height(*partial);
}

// Whether `layout` holds an unwrapped paragraph cut into pieces.
bool EditorLayout::inPieces(const QTextLayout *layout) const
{
    return layout->lineCount() > 0 && layout->textOption().wrapMode() == QTextOption::WordWrap
           && document()->defaultTextOption().wrapMode() == QTextOption::NoWrap;
}

// Inside an edit block the document tells of its changes only at the end, while
// its cursors already ask for the layout of paragraphs the index does not have.
bool EditorLayout::isIndexed(int blockNumber) const
{
    ensureIndex();
    return blockNumber >= 0 && blockNumber < index.size() && index.size() == document()->blockCount();
}

// Returns whether the paragraph had to be laid out.
bool EditorLayout::layOutNumbered(const QTextBlock &block, int number) const
{
    qreal widest = 0;
    bool partial = false;
    if (!isIndexed(number)) {
        layOut(block, false, false, &widest, &partial);
        return true;
    }
    const Paragraph &paragraph = index.at(number);
    if (paragraph.stamp == generation)
        return false;
    const qreal height = layOut(block, paragraph.shapedWith == keyGeneration, paragraph.readied, &widest, &partial);
    record(number, block, height, widest, partial);
    return true;
}

void EditorLayout::record(int number, const QTextBlock &block, qreal height, qreal widest, bool partial) const
{
    Paragraph &paragraph = index.edit(number);
    paragraph.stamp = generation;
    paragraph.readied = false;
    paragraph.shapedWith = block.layout()->cacheEnabled() ? keyGeneration : 0;
    paragraph.partial = partial;
    paragraph.singleLine = !partial && block.layout()->lineCount() == 1;
    setWidth(number, widest);
    const qreal delta = height - paragraph.height;
    if (delta != 0) {
        index.setHeight(number, height);
        sizeDirty = true;
        if (!painting && !preparingPaint)
            anchor.heightChanged(number, delta);
    }
}

// Lays out more of a paragraph laid out in part, so that its lines reach across
// `area` (from its top) and around the text position `untilPosition` in it,
// and a screenful or two beyond both: enough for the cursor to move a page.
void EditorLayout::extend(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const
{
    if (!isIndexed(number))
        return;
    layOutNumbered(block, number);
    if (!index.at(number).partial)
        return;
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0 || layout->maximumWidth() <= 0) {
        // A change of its text dropped what the layout had made of it, all but
        // the lines: they are made again, from the first.
        index.edit(number).stamp = 0;
        index.edit(number).shapedWith = 0;
        layOutNumbered(block, number);
    }
    if (inPieces(layout)) {
        extendPieces(block, number, area, untilPosition);
        return;
    }
    extendLines(block, number, area, untilPosition);
}

void EditorLayout::extendLines(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const
{
    QTextLayout *layout = block.layout();
    ParagraphLines lines(block, lineWidth());
    const ParagraphLines::Extension extension = lines.extend(area, untilPosition, reach());
    if (!extension.changed)
        return;
    const bool complete = extension.complete;
    const bool fromStart = layout->lineAt(0).textStart() == 0;
    const qreal widest = fromStart && complete ? extension.widest : qMax<qreal>(extension.widest, index.at(number).width);
    record(number, block, lines.height(!complete), widest, !complete || !fromStart);
}

// Adds pieces across `area` (one without width asks for none) and a view's width
// beyond, and past the text position `untilPosition`, with a little text beyond
// for the cursor to move on in.
void EditorLayout::extendPieces(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const
{
    QTextLayout *layout = block.layout();
    const qreal margin = anchor.viewWidth();
    const bool across = area.width() > 0;
    const qreal untilLeft = across ? area.left() - margin : unlimitedHeight;
    const qreal untilRight = across ? area.right() + margin : -unlimitedHeight;
    // A few characters past the position, so that the caret after it has its piece.
    constexpr int pastPosition = 64;
    const int untilEnd = untilPosition < 0 ? -1 : untilPosition + pastPosition;
    if (piecesReach(layout, untilLeft, untilRight, untilEnd))
        return;
    const QString text = block.text();
    const bool complete = addPieces(layout, text, lineWidth(), untilLeft, untilRight, untilEnd);
    if (complete)
        layout->endLayout();
    record(number, block, heightOfPieces(layout), widthOfPieces(layout, text.size(), !complete), !complete);
}

// The lines around the editor's cursor must be there before the cursor moves
// on from them or the editor asks where it is. A cursor left behind in a long
// paragraph whose view was scrolled far away leaves the lines in view alone:
// it gets its own back when it moves, the text changes, or a key is pressed.
void EditorLayout::extendToCursor(const QTextBlock &block, int number) const
{
    if (!editor || editor->document() != document())
        return;
    const int cursor = editor->textCursor().position();
    const int position = cursor - block.position();
    if (position < 0 || position >= block.length())
        return;
    const QTextLayout *layout = block.layout();
    if (cursor == servedCursor && layout->lineCount() > 0 && !inPieces(layout)) {
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        if (position < layout->lineAt(0).textStart() || position > endOf(last))
            return;
    }
    servedCursor = cursor;
    extend(block, number, QRectF(), position);
}

// How far beyond what is needed a paragraph laid out in part is laid out.
qreal EditorLayout::reach() const
{
    // Two views' height, and no less than that of a view of a usual size
    // while the view is not shown yet or very small.
    constexpr int usualViewHeight = 500;
    return 2 * qMax(anchor.viewHeight(), usualViewHeight);
}

void EditorLayout::setWidth(int number, qreal width) const
{
    Paragraph &paragraph = index.edit(number);
    const qreal old = paragraph.width;
    paragraph.width = width;
    if (widestStale)
        return;
    if (width > widestLine) {
        widestLine = width;
        sizeDirty = true;
    } else if (old >= widestLine && width < old) {
        widestStale = true;
        sizeDirty = true;
    }
}

qreal EditorLayout::widest() const
{
    if (widestStale) {
        widestLine = index.widestWidth();
        widestStale = false;
    }
    return widestLine;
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
    estimate.lineHeight = qMax<qreal>(1, std::round(height / lines));
    if (characters > 0 && textWidth > 0)
        estimate.charWidth = textWidth / characters;

    index.setHeights(estimate, [this](const Paragraph &paragraph) {
        return paragraph.stamp == generation ? qreal(paragraph.height) : estimatedHeight(paragraph.length);
    });
    sizeDirty = true;
}

qreal EditorLayout::blockTop(int blockNumber) const
{
    return document()->documentMargin() + index.top(blockNumber);
}

void EditorLayout::draw(QPainter *painter, const PaintContext &context)
{
    Entry entry(this);
    painting = true;
    ensureIndex();
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    // What is drawn stays inside the margins, as with the toolkit's layout.
    const QSizeF size = documentSize();
    QRectF clip(margin, 0, size.width() - 2 * margin, qMax(size.height(), unlimitedHeight));
    if (context.clip.isValid())
        clip &= context.clip;

    painter->setPen(context.palette.color(QPalette::Text));
    const int firstNumber = index.blockAt(clip.top() - margin);
    const QTextBlock first = doc->findBlockByNumber(firstNumber);
    QTextBlock block = first;
    for (int number = firstNumber; block.isValid() && isIndexed(number); ++number) {
        layOutNumbered(block, number);
        const qreal top = blockTop(number);
        if (top > clip.bottom())
            break;
        extend(block, number, QRectF(QPointF(clip.left() - margin, qMax<qreal>(0, clip.top() - top)),
                                     QPointF(clip.right() - margin, clip.bottom() - top)));
        const ParagraphSpelling *spelling = misspellingsUnderlined ? ParagraphSpelling::current(block) : nullptr;
        paintParagraph(painter, ShownParagraph{block, top, index.at(number).width, spelling}, context, clip,
                       PaintStyle{caretWidth, marksInvisibles});
        block = block.next();
    }
    if (!calibrated)
        calibrateEstimates(first, block);
    painting = false;
}

int EditorLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    Entry entry(this);
    ensureIndex();
    QTextDocument *doc = document();
    int number = index.blockAt(point.y() - doc->documentMargin());
    QTextBlock block = doc->findBlockByNumber(number);
    if (!block.isValid() || !isIndexed(number))
        return -1;
    layOutNumbered(block, number);
    // Laying a paragraph out moves those below it; step until the point is inside.
    while (point.y() < blockTop(number) && number > 0) {
        block = block.previous();
        layOutNumbered(block, --number);
    }
    while (point.y() >= blockTop(number) + index.at(number).height && number + 1 < index.size()) {
        block = block.next();
        layOutNumbered(block, ++number);
    }
    // As with the toolkit's layout, a paragraph reaches down to its foot, which
    // is the top of the next: a point there hits the end of the upper one. That
    // needs no layout of it, which above the view would move the view.
    if (number > 0 && point.y() == blockTop(number))
        return accuracy == Qt::ExactHit ? -1 : block.position() - 1;

    extend(block, number, QRectF(point.x() - doc->documentMargin(), point.y() - blockTop(number), 1, 0));
    // Above the first line is the start, below the last the end.
    const qreal top = blockTop(number);
    if (point.y() < top || point.y() > top + index.at(number).height) {
        if (accuracy == Qt::ExactHit)
            return -1;
        return point.y() < top ? 0 : doc->characterCount() - 1;
    }
    const QTextLayout *layout = block.layout();
    const QPointF local = point - QPointF(layout->position().x(), top);
    if (inPieces(layout)) {
        const int position = hitInPieces(layout, local.x(), accuracy);
        return position < 0 ? -1 : block.position() + position;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (rect.bottom() <= local.y()) {
            if (i + 1 < layout->lineCount())
                continue;
            // At the foot of the last line: its end, though nothing is under the point.
            return accuracy == Qt::ExactHit ? -1 : block.position() + endOf(line);
        }
        if (accuracy == Qt::ExactHit) {
            if (local.x() < rect.left() || local.x() > rect.right())
                return -1;
            return block.position() + line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        }
        return block.position() + line.xToCursor(local.x());
    }
    return block.position();
}

// The toolkit moves the cursor between lines, and would move it between pieces
// lying side by side: Home and End go to the paragraph's ends instead, Up and
// Down to the paragraph above or below, to the place under the cursor.
bool EditorLayout::moveAcrossPieces(const QKeyEvent *event) const
{
    if (!editor || editor->document() != document() || !(editor->textInteractionFlags() & Qt::TextSelectableByKeyboard))
        return false;
    enum Move { ToStart, ToEnd, Up, Down };
    static const struct
    {
        QKeySequence::StandardKey key;
        Move move;
        QTextCursor::MoveMode mode;
    } moves[] = {
        {QKeySequence::MoveToStartOfLine, ToStart, QTextCursor::MoveAnchor},
        {QKeySequence::SelectStartOfLine, ToStart, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToEndOfLine, ToEnd, QTextCursor::MoveAnchor},
        {QKeySequence::SelectEndOfLine, ToEnd, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToPreviousLine, Up, QTextCursor::MoveAnchor},
        {QKeySequence::SelectPreviousLine, Up, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToNextLine, Down, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextLine, Down, QTextCursor::KeepAnchor},
    };
    const auto found = std::find_if(std::begin(moves), std::end(moves),
                                    [event](const auto &move) { return event->matches(move.key); });
    if (found == std::end(moves))
        return false;
    QTextCursor cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    const auto laidOutInPieces = [this](const QTextBlock &paragraph) {
        return paragraph.isValid() && blockBoundingRect(paragraph).isValid() && inPieces(paragraph.layout());
    };
    const bool fromPieces = laidOutInPieces(block);
    if (found->move == ToStart || found->move == ToEnd) {
        if (!fromPieces)
            return false;
        cursor.movePosition(found->move == ToStart ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock, found->mode);
    } else {
        const bool up = found->move == Up;
        const QTextBlock target = up ? block.previous() : block.next();
        if (!fromPieces && !laidOutInPieces(target))
            return false;
        if (!target.isValid()) {
            // As the toolkit does on the first or last line: a selection reaches
            // the document's end, a cursor stays.
            if (found->mode == QTextCursor::KeepAnchor)
                cursor.movePosition(up ? QTextCursor::Start : QTextCursor::End, found->mode);
        } else {
            const int inBlock = cursor.position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(inBlock);
            const qreal x = block.layout()->position().x() + (line.isValid() ? line.cursorToX(inBlock) : 0);
            const QRectF rect = blockBoundingRect(target);
            const qreal y = up ? rect.bottom() - 1 : rect.top() + 1;
            const int position = hitTest(QPointF(x, y), Qt::FuzzyHit);
            if (position >= 0)
                cursor.setPosition(position, found->mode);
        }
    }
    editor->setTextCursor(cursor);
    return true;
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
    return QSizeF(qMax(pageWidth, widest() + 2 * margin), index.total() + 2 * margin);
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
    Entry entry(this);
    ensureIndex();
    const int number = block.blockNumber();
    // A paragraph reached for the first time, or away from the view, is where a
    // jump (to a found word, to the end) goes; the view, prepared there, keeps
    // it in place while what is above it is laid out.
    const bool firstTime = layOutNumbered(block, number);
    if (isIndexed(number) && !painting && (firstTime || !anchor.shows(blockTop(number), index.at(number).height)))
        anchor.jumpedTo(number);
    extendToCursor(block, number);
    const QTextLayout *layout = block.layout();
    const qreal width = layout->boundingRect().width();
    if (!isIndexed(number))
        return QRectF(layout->position().x(), blockTop(qMin(number, index.size())), width,
                      layout->boundingRect().height());
    return QRectF(layout->position().x(), blockTop(number), width, index.at(number).height);
}

void EditorLayout::sizeMayHaveChanged() const
{
    sizeDirty = true;
    if (sizeReportQueued)
        return;
    sizeReportQueued = true;
    auto *self = const_cast<EditorLayout *>(this);
    QTimer::singleShot(0, self, [self]() {
        self->sizeReportQueued = false;
        self->reportSize();
    });
}

// The editor, told of a new size, sets its scroll range, which may move the view
// and lay out more; that changes the size again, told after it.
void EditorLayout::reportSize()
{
    if (reporting)
        return;
    reporting = true;
    // Reporting a size can make the editor change the page width, and so the
    // size again; a few rounds settle it, and more would mean it never does.
    constexpr int mostRounds = 8;
    for (int round = 0; sizeDirty && round < mostRounds; ++round) {
        sizeDirty = false;
        const QSizeF size = documentSize();
        if (size != reportedSize) {
            reportedSize = size;
            emit documentSizeChanged(size);
        }
    }
    reporting = false;
}

bool EditorLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The editor is asked only for a key, never while it is taken down.
    if (event->type() == QEvent::KeyPress && editor && watched == editor) {
        // The cursor's lines must be there for the toolkit to move it over
        // them; a view read with the mouse only scrolls, and keeps its lines.
        const QTextBlock block = editor->textCursor().block();
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((editor->textInteractionFlags() & Qt::TextSelectableByKeyboard) && isIndexed(block.blockNumber())) {
            servedCursor = -1;
            extendToCursor(block, block.blockNumber());
            if (key->matches(QKeySequence::MoveToPreviousPage) || key->matches(QKeySequence::SelectPreviousPage))
                layOutPageAbove(block);
        }
        if (moveAcrossPieces(key))
            return true;
    }
    if (anchor.viewport() && watched == anchor.viewport() && event->type() == QEvent::Paint) {
        preparingPaint = true;
        prepareView();
        preparingPaint = false;
    }
    return QAbstractTextDocumentLayout::eventFilter(watched, event);
}

// The editor moves the cursor a page up one line at a time, adding up how far
// each step took it. A paragraph above that gets its real height on the way
// moves the line the last step started from, and the sum goes wrong: the
// paragraphs a page above the cursor are laid out before it starts.
void EditorLayout::layOutPageAbove(const QTextBlock &block) const
{
    const qreal page = anchor.viewHeight();
    qreal covered = 0;
    int number = block.blockNumber();
    for (QTextBlock above = block.previous(); above.isValid() && covered < page; above = above.previous()) {
        layOutNumbered(above, --number);
        const qreal height = index.at(number).height;
        if (index.at(number).partial)
            extend(above, number, QRectF(0, qMax<qreal>(0, height - (page - covered)), 0, page - covered));
        covered += index.at(number).height;
    }
}

// Lays out what the view is about to show before it is painted.
void EditorLayout::prepareView()
{
    QTextDocument *doc = document();
    if (!anchor.isAttached() || doc->pageSize().isNull() || anchor.isShifting())
        return;
    Entry entry(this);
    ensureIndex();
    if (index.size() != doc->blockCount())
        return;
    if (anchor.prepare(*this, preparingPaint) == ViewAnchor::Prepared::AfterPaint)
        QTimer::singleShot(0, this, &EditorLayout::prepareView);
}

int EditorLayout::paragraphCount() const
{
    return index.size();
}

int EditorLayout::paragraphAt(qreal y) const
{
    return index.blockAt(y - document()->documentMargin());
}

qreal EditorLayout::paragraphTop(int number) const
{
    return blockTop(number);
}

qreal EditorLayout::paragraphHeight(int number) const
{
    return index.at(number).height;
}

bool EditorLayout::isLaidOutInPart(int number) const
{
    return index.at(number).partial;
}

void EditorLayout::layOutParagraph(int number) const
{
    layOutNumbered(document()->findBlockByNumber(number), number);
}

void EditorLayout::extendParagraph(int number, const QRectF &area) const
{
    extend(document()->findBlockByNumber(number), number, area.translated(-document()->documentMargin(), 0));
}
