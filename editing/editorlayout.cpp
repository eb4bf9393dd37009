// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorlayout.h"

#include "editing/bidiformatting.h"
#include "editing/linewindow.h"
#include "editing/paragraphanalysis.h"

#include <QFontMetricsF>
#include <QGlyphRun>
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

// A wrapped long paragraph's lines are laid out from its start, or from the
// lines there, down to what is wanted of it, unless that is more than this
// many characters on (a tenth of a second's work); then only the lines around
// what is wanted are laid out, begun a few lines before those kept, as lines
// begun at another place than the toolkit's mostly come to break where its do.
constexpr int farInParagraph = 1 << 20;
constexpr int settlingLines = 4;

// Lines wider than this are drawn from the glyphs in view only.
constexpr qreal wideLine = 10000;

// An unwrapped paragraph laid out in part is cut into lines of about this many
// characters, laid side by side.
constexpr int pieceLength = 4096;

// The toolkit's text coordinates end at 2^25 px. An unwrapped paragraph
// estimated wider than half of that is wrapped at the page width instead, as
// the wrapped mode would show it; pieces never go past the end.
constexpr qreal widestUnwrapped = 1 << 24;
constexpr qreal coordinateLimit = (1 << 25) - 100000;

// Characters that keep a paragraph from being cut into pieces: a tab's width
// depends on where its line starts, and a line separator starts a line.
bool hindersCuts(QChar c)
{
    return c == QLatin1Char('\t') || c == QChar::LineSeparator;
}

bool cutsCleanly(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), hindersCuts);
}

bool breaksAsSpace(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

bool isStrongIn(const QString &text, int position, Qt::LayoutDirection direction)
{
    uint character = text.at(position).unicode();
    if (QChar::isHighSurrogate(character) && position + 1 < text.size())
        character = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
    const QChar::Direction kind = QChar::direction(character);
    return direction == Qt::RightToLeft ? kind == QChar::DirR || kind == QChar::DirAL : kind == QChar::DirL;
}

// The first place at or after `from` where a paragraph of `direction` can be
// cut without changing the order its characters are shown in, or -1: after a
// space and before a letter of the paragraph's direction, outside any explicit
// embedding. Both sit at the paragraph's own level, so no run reordered as one
// reaches across, and the glyphs on either side are those of the whole line.
// The text is read from `start`, a place outside any embedding.
int nextCleanCut(const QString &text, int start, int from, Qt::LayoutDirection direction)
{
    int depth = 0;
    for (int i = start; i < text.size(); ++i) {
        if (i >= from && i > 0 && depth == 0 && breaksAsSpace(text.at(i - 1)) && isStrongIn(text, i, direction))
            return i;
        depth = qMax(0, depth + embeddingStep(text.at(i)));
    }
    return -1;
}

// Ends `line` at `cut`, or where the toolkit can end it first after that, by
// the number of glyphs it is given; returns where it ends.
int endLineAt(QTextLine &line, int cut)
{
    const int start = line.textStart();
    const auto endWith = [&line, start](int columns) {
        line.setNumColumns(columns);
        return start + line.textLength();
    };
    int before = 0;      // a number of glyphs that ends the line before the cut
    int atOrAfter = -1;  // the least known to end it at the cut or after
    int columns = qMax(1, cut - start);
    for (;;) {
        const int end = endWith(columns);
        if (end == cut)
            return end;
        if (end < cut)
            before = columns;
        else
            atOrAfter = columns;
        if (atOrAfter >= 0 && atOrAfter - before <= 1)
            return endWith(atOrAfter);
        columns = atOrAfter < 0 ? columns * 2 : before + (atOrAfter - before) / 2;
    }
}

// Ends `line`, which starts outside any embedding, at the first clean cut at
// or after `from`, or at the end of the text.
int endPieceAt(QTextLine &line, const QString &text, int from, Qt::LayoutDirection direction)
{
    const int start = line.textStart();
    for (int cut = nextCleanCut(text, start, from, direction); cut >= 0;) {
        const int end = endLineAt(line, cut);
        if (end == cut)
            return end;
        cut = nextCleanCut(text, start, end, direction);
    }
    line.setNumColumns(std::numeric_limits<int>::max());
    return line.textStart() + line.textLength();
}

// How wide the spaces a piece ends with are. The toolkit lets them hang past
// the line's text, to its right left to right, to its left right to left,
// where the caret at the line's end stands; it keeps that caret from going
// left of 0, so it is asked with the line well away from it.
qreal trailingSpaceOf(QTextLine &line, bool rightToLeft)
{
    const QPointF position = line.position();
    const qreal away = 1e5; // far more than any trailing spaces, well inside the coordinates
    line.setPosition(QPointF(away, position.y()));
    const qreal end = line.cursorToX(line.textStart() + line.textLength()) - away;
    line.setPosition(position);
    return qMax<qreal>(0, rightToLeft ? -end : end - line.horizontalAdvance());
}

void shiftLines(QTextLayout *layout, qreal dx, qreal dy = 0)
{
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x() + dx, line.y() + dy));
    }
}

qreal stepOf(const QTextLine &line)
{
    return std::ceil(line.ascent() + line.descent() + line.leading());
}

int endOf(const QTextLine &line)
{
    return line.textStart() + line.textLength();
}

// Whether the lines of a wrapped paragraph of `textLength` characters reach its
// end: a line separator there is followed by an empty line.
bool linesReachEnd(const QTextLayout *layout, int textLength)
{
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    if (endOf(last) < textLength)
        return false;
    const QString text = textLaidOut(layout);
    return textLength == 0 || last.textLength() == 0 || text.size() < textLength
           || text.at(textLength - 1) != QChar::LineSeparator;
}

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
    layout->view = editor->viewport();
    layout->scrollBar = editor->verticalScrollBar();
    layout->horizontalBar = editor->horizontalScrollBar();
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
    if (!reanchor)
        anchorBlock = -1;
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
            anchorBlock = -1;
        reanchor = anchorBlock >= 0 && doc->characterCount() > wholeLayoutLimit;
        paragraphsStale = paragraphsStale || !sameText;
        indexStale = true;
    } else {
        const int blockCount = doc->blockCount();
        const int first = doc->findBlock(from).blockNumber();
        const QTextBlock end = doc->findBlock(from + charsAdded);
        const int newLast = end.isValid() ? end.blockNumber() : blockCount - 1;
        const int oldLast = newLast - (blockCount - index.size());
        if (first <= anchorBlock) {
            anchorBlock = -1;
            reanchor = false;
        }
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
                        && cutsCleanly(textOfBlock());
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
        *partial = !addPieces(layout, textOfBlock(), unlimitedHeight, -unlimitedHeight, -1);
        *widest = widthOfPieces(layout, textLength, *partial);
    } else {
        *partial = !addLines(layout, textLength, inPart ? reach() : unlimitedHeight, inPart ? -1 : textLength, widest);
    }
    if (!*partial)
        layout->endLayout();
    return heightOfLines(layout, textLength, *partial);
}

// Whether `layout` holds an unwrapped paragraph cut into pieces.
bool EditorLayout::inPieces(const QTextLayout *layout) const
{
    return layout->lineCount() > 0 && layout->textOption().wrapMode() == QTextOption::WordWrap
           && document()->defaultTextOption().wrapMode() == QTextOption::NoWrap;
}

// Adds pieces to `layout`, of a paragraph of `text`, until they reach across
// from `untilLeft` to `untilRight` (in the layout's own coordinates) and past
// the text position `untilPosition`; returns whether the text is all in pieces.
// Left to right, the first piece starts at 0; right to left, it ends where the
// whole paragraph is estimated to end, and a paragraph found wider moves all
// pieces along. Once complete, the paragraph lies as its whole line would.
bool EditorLayout::addPieces(QTextLayout *layout, const QString &text, qreal untilLeft, qreal untilRight,
                             int untilPosition) const
{
    const Qt::LayoutDirection direction = layout->textOption().textDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    const int textLength = text.size();
    int count = layout->lineCount();
    int end = 0;
    qreal right = 0; // where the first piece ends, right to left
    qreal edge = 0;  // the far edge of the last piece: its right one left to right
    if (count > 0) {
        const QTextLine first = layout->lineAt(0);
        end = layout->lineAt(count - 1).textStart() + layout->lineAt(count - 1).textLength();
        right = first.x() + first.horizontalAdvance();
        QTextLine last = layout->lineAt(count - 1);
        edge = rightToLeft ? last.x() - trailingSpaceOf(last, true)
                           : last.x() + last.horizontalAdvance() + trailingSpaceOf(last, false);
    }
    const auto reached = [&] { return rightToLeft ? edge <= untilLeft : edge >= untilRight; };
    const auto roomLeft = [&] { return rightToLeft ? right - edge < coordinateLimit - 100000 : edge < coordinateLimit; };
    while (end < textLength && (count == 0 || !reached() || end <= untilPosition) && roomLeft()) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        const int start = end;
        end = endPieceAt(line, text, start + pieceLength, direction);
        const qreal trailing = trailingSpaceOf(line, rightToLeft);
        const qreal advance = line.horizontalAdvance() + trailing;
        if (!rightToLeft) {
            line.setPosition(QPointF(edge, 0));
            edge += advance;
        } else {
            if (edge - advance < 0 || count == 0) {
                // The paragraph is wider than thought: the estimate of what is
                // left grows by a tenth, so that it is seldom moved again.
                constexpr qreal tenthMore = 1.1;
                const qreal perCharacter = (right - edge + advance) / qMax(1, end);
                const qreal wider = qMin(coordinateLimit, std::ceil(right - edge + advance
                                                                     + tenthMore * perCharacter * (textLength - end)));
                shiftLines(layout, wider - right);
                edge += wider - right;
                right = wider;
            }
            edge -= advance;
            line.setPosition(QPointF(edge + trailing, 0));
        }
        ++count;
    }
    const bool complete = end >= textLength;
    if (complete && rightToLeft) {
        // As one line is, the overhang of its last glyph included.
        const QTextLine last = layout->lineAt(count - 1);
        const qreal width = right - edge + last.naturalTextWidth() - last.horizontalAdvance();
        shiftLines(layout, qMax(width, lineWidth()) - right);
    }
    // The pieces share one baseline, as the characters of one line do.
    qreal ascent = 0;
    for (int i = 0; i < count; ++i)
        ascent = qMax(ascent, layout->lineAt(i).ascent());
    for (int i = 0; i < count; ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x(), ascent - line.ascent()));
    }
    return complete;
}

// How wide a paragraph in pieces is: as far as its pieces reach, and while
// some are still to come, as far as its remaining text is estimated to reach.
qreal EditorLayout::widthOfPieces(const QTextLayout *layout, int textLength, bool partial) const
{
    const int count = layout->lineCount();
    const QTextLine first = layout->lineAt(0);
    QTextLine last = layout->lineAt(count - 1);
    if (layout->textOption().textDirection() == Qt::RightToLeft)
        return first.x() + first.horizontalAdvance();
    if (!partial)
        return last.x() + last.naturalTextWidth();
    const qreal reached = last.x() + last.horizontalAdvance() + trailingSpaceOf(last, false);
    const int end = last.textStart() + last.textLength();
    return reached + reached / qMax(1, end) * (textLength - end);
}

// As high as one line holding all the pieces: the highest ascent, leading
// included, above the baseline, the deepest descent below it, rounded as the
// toolkit rounds a line's height.
qreal EditorLayout::heightOfPieces(const QTextLayout *layout) const
{
    qreal ascent = 0;
    qreal above = 0;
    qreal below = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        ascent = qMax(ascent, line.ascent());
        above = qMax(above, line.ascent() + line.leading());
        below = qMax(below, line.descent());
    }
    return qMax(std::ceil(above + below), std::ceil(ascent + below) + qMax<qreal>(0, above - ascent));
}

// Adds lines to `layout`, of a paragraph of `textLength` characters, until they
// reach down to `untilY` and past the text position `untilPosition`; returns
// whether the text is all in lines.
bool EditorLayout::addLines(QTextLayout *layout, int textLength, qreal untilY, int untilPosition,
                            qreal *widest, int from) const
{
    QTextOption option = layout->textOption();
    const bool wrapsAnywhereIfNeeded = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    const qreal width = lineWidth();
    qreal next = 0;
    int end = 0;
    if (const int count = layout->lineCount()) {
        const QTextLine last = layout->lineAt(count - 1);
        next = last.y() + std::ceil(last.ascent() + last.descent() + last.leading());
        end = last.textStart() + last.textLength();
    }
    // Past the end of the text, the layout tells whether a last empty line follows.
    while (next <= untilY || end <= untilPosition || end >= textLength) {
        QTextLine line = layout->lineCount() == 0 && from >= 0 ? createFirstLineAt(layout, from) : layout->createLine();
        if (!line.isValid())
            return true;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        // A word wider than the line widens it, where the toolkit's layout puts it.
        if (line.naturalTextWidth() > width) {
            if (wrapsAnywhereIfNeeded) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
            }
            line.setLineWidth(qMax(line.naturalTextWidth(), width));
            if (wrapsAnywhereIfNeeded) {
                option.setWrapMode(QTextOption::WordWrap);
                layout->setTextOption(option);
            }
        }
        // Lines follow each other at their rounded height, a font's negative
        // leading included.
        line.setPosition(QPointF(0, next));
        next += std::ceil(line.ascent() + line.descent() + line.leading());
        end = line.textStart() + line.textLength();
        *widest = qMax(*widest, line.x() + line.naturalTextWidth());
    }
    return false;
}

// The paragraph reaches down to its last line's foot; one laid out in part, by
// as many lines again as its remaining text would fill at the length of those
// laid out.
qreal EditorLayout::heightOfLines(const QTextLayout *layout, int textLength, bool partial) const
{
    const int count = layout->lineCount();
    if (count == 0)
        return 0;
    if (inPieces(layout))
        return heightOfPieces(layout);
    const QTextLine last = layout->lineAt(count - 1);
    const qreal step = std::ceil(last.ascent() + last.descent() + last.leading());
    const qreal next = last.y() + step;
    const qreal height = qMax(next, last.y() + last.height());
    if (!partial)
        return height;
    const int end = last.textStart() + last.textLength();
    const int remaining = qMax(0, textLength - end);
    const qreal perLine = qMax<qreal>(1, qreal(end - layout->lineAt(0).textStart()) / count);
    return next + step * std::ceil(remaining / perLine);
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
        if (number < anchorBlock && !reanchor && !painting && !preparingPaint)
            shiftView(delta);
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

// Where a wrapped paragraph laid out in part has lines, they are its own; above
// and below them its text counts at the rate of characters and height they show.
qreal EditorLayout::estimatedY(const QTextLayout *layout, int textLength, int position) const
{
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    if (position < start)
        return std::floor(first.y() * position / start);
    if (position < end || end >= textLength)
        return layout->lineForTextPosition(position).y();
    const qreal perLine = qMax<qreal>(1, qreal(end - start) / layout->lineCount());
    return last.y() + stepOf(last) * (1 + std::floor((position - end) / perLine));
}

int EditorLayout::estimatedPosition(const QTextLayout *layout, int textLength, qreal y) const
{
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    if (y < first.y())
        return int(start * qMax<qreal>(0, y) / first.y());
    const qreal bottom = last.y() + stepOf(last);
    if (y >= bottom && end < textLength) {
        const qreal perLine = qMax<qreal>(1, qreal(end - start) / layout->lineCount());
        return int(qMin<qreal>(textLength, end + std::floor((y - bottom) / stepOf(last)) * perLine));
    }
    return layout->lineAt(lineAtY(layout, y)).textStart();
}

// Lays out more lines of a wrapped paragraph laid out in part, so that they
// reach across `area` and a screenful beyond, and around the text position
// `untilPosition` by a screenful or two. Lines are added below those there;
// anything wanted above them or well below them is laid out anew on its own.
void EditorLayout::extendLines(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const
{
    QTextLayout *layout = block.layout();
    const int textLength = block.length() - 1;
    const bool byArea = !area.isNull();
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int start = first.textStart();
    const int end = endOf(last);
    const qreal margin = reach() / 2;
    const qreal positionY = untilPosition >= 0 ? estimatedY(layout, textLength, untilPosition) : 0;
    const qreal bottom = last.y() + stepOf(last);
    const bool reachedEnd = linesReachEnd(layout, textLength);

    const bool aboveWanted = start > 0
                             && ((byArea && area.top() < first.y())
                                 || (untilPosition >= 0 && (untilPosition < start || positionY - margin < first.y())));
    const bool belowWanted = !reachedEnd
                             && ((byArea && last.y() < area.bottom() + margin)
                                 || (untilPosition >= 0 && (end <= untilPosition || last.y() < positionY + margin)));
    if (!aboveWanted && !belowWanted)
        return;
    const int far = farInParagraph;
    const bool farBelow = (untilPosition >= 0 && untilPosition - end > far)
                          || (byArea && area.top() > bottom && estimatedPosition(layout, textLength, area.top()) - end > far);
    qreal widest = 0;
    bool complete = false;
    if (belowWanted && !aboveWanted && !farBelow) {
        qreal target = byArea ? area.bottom() : 0;
        if (untilPosition >= 0) {
            complete = addLines(layout, textLength, target, untilPosition, &widest);
            target = qMax(target, estimatedY(layout, textLength, untilPosition));
        }
        if (!complete)
            complete = addLines(layout, textLength, target + reach(), -1, &widest);
    } else {
        // What is wanted sits at the place the estimates give it. Lines are
        // wanted from a margin above it (or above the lines there already,
        // which stay where they are) down to a screenful below it.
        int target = 0;
        qreal above = margin;
        qreal below = reach();
        if (untilPosition >= 0 && (!byArea || untilPosition < start || untilPosition >= end)) {
            target = untilPosition;
        } else if (!farBelow && area.bottom() >= first.y() && aboveWanted
                   && layOutAbove(layout, textLength, margin + first.y() - area.top(), &widest)) {
            // What is in view stays as it was, with lines added above it.
            complete = reachedEnd;
            if (belowWanted && !complete)
                complete = addLines(layout, textLength, area.bottom() + reach(), -1, &widest);
            target = -1;
        } else if (!farBelow && area.bottom() >= first.y()) {
            target = start;
            above += first.y() - area.top();
            below += area.bottom() - first.y();
        } else if (area.bottom() >= heightOfLines(layout, textLength, true) - stepOf(last)) {
            // The paragraph's foot is wanted: it stays where it was thought to
            // be, and with it the height of the whole.
            target = textLength;
            above += heightOfLines(layout, textLength, true) - area.top();
        } else {
            target = estimatedPosition(layout, textLength, area.top());
            below += area.height();
        }
        if (target >= 0)
            complete = layOutAround(layout, textLength, target, estimatedY(layout, textLength, target), above, below,
                                    &widest);
    }
    if (complete)
        layout->endLayout();
    const bool fromStart = layout->lineAt(0).textStart() == 0;
    record(number, block, heightOfLines(layout, textLength, !complete),
           fromStart && complete ? widest : qMax<qreal>(widest, index.at(number).width), !complete || !fromStart);
}

// Lays out lines of a wrapped paragraph laid out in part above those it has, so
// that they reach `above` pixels higher, without moving or changing those;
// the last line added ends where they begin. Returns whether it could.
bool EditorLayout::layOutAbove(QTextLayout *layout, int textLength, qreal above, qreal *widest) const
{
    const QTextLine oldFirst = layout->lineAt(0);
    const QTextLine oldLast = layout->lineAt(layout->lineCount() - 1);
    const int start = oldFirst.textStart();
    const qreal top = oldFirst.y();
    const qreal perLine = qMax<qreal>(1, qreal(endOf(oldLast) - start) / layout->lineCount());
    const qreal step = qMax<qreal>(1, stepOf(oldLast));
    const int wantedFrom = start - int((std::ceil(above / step) + settlingLines) * perLine);
    const int from = wantedFrom <= farInParagraph / 4 ? 0 : lineStartFrom(layout, textLaidOut(layout), wantedFrom);
    if (from >= start)
        return false;
    KeptLines kept(layout);
    qreal added = 0;
    addLines(layout, textLength, -1, start - 1, &added, from);
    const int last = layout->lineCount() - 1;
    if (endOf(layout->lineAt(last)) != start && !endLineAt(layout, last, start)) {
        kept.putBack(0);
        return false;
    }
    if (from > 0)
        dropFirstLines(layout, qMin(settlingLines, last));
    const qreal bottom = layout->lineAt(layout->lineCount() - 1).y() + stepOf(layout->lineAt(layout->lineCount() - 1));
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
    *widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        *widest = qMax(*widest, layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth());
    return true;
}

// Lays out the lines of a wrapped paragraph anew, from `above` pixels above the
// text position `target` to `below` pixels below it, the line holding it put
// at `targetY`; the glyphs shaped so far stay. Returns whether the lines reach
// the paragraph's end.
bool EditorLayout::layOutAround(QTextLayout *layout, int textLength, int target, qreal targetY, qreal above,
                                qreal below, qreal *widest) const
{
    const QTextLine old = layout->lineAt(layout->lineCount() - 1);
    const qreal perLine = qMax<qreal>(1, qreal(endOf(old) - layout->lineAt(0).textStart()) / layout->lineCount());
    const qreal step = qMax<qreal>(1, stepOf(old));
    const int linesAbove = int(std::ceil(above / step)) + settlingLines;
    const int wantedFrom = target - int(linesAbove * perLine);
    const int from = wantedFrom <= farInParagraph / 4 ? 0 : lineStartFrom(layout, textLaidOut(layout), wantedFrom);
    layout->clearLayout();
    *widest = 0;
    bool complete = addLines(layout, textLength, -1, target, widest, from);
    const int targetLine = layout->lineForTextPosition(target).lineNumber();
    if (from > 0)
        dropFirstLines(layout, qMin(settlingLines, targetLine));
    const QTextLine held = layout->lineForTextPosition(target);
    if (!complete)
        complete = addLines(layout, textLength, held.y() + below, -1, widest);
    *widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        *widest = qMax(*widest, layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth());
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

// Adds pieces across `area` (one without width asks for none) and a view's width
// beyond, and past the text position `untilPosition`, with a little text beyond
// for the cursor to move on in.
void EditorLayout::extendPieces(const QTextBlock &block, int number, const QRectF &area, int untilPosition) const
{
    QTextLayout *layout = block.layout();
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const int end = last.textStart() + last.textLength();
    const bool rightToLeft = layout->textOption().textDirection() == Qt::RightToLeft;
    const qreal margin = viewWidth();
    const bool across = area.width() > 0;
    const qreal untilLeft = across ? area.left() - margin : unlimitedHeight;
    const qreal untilRight = across ? area.right() + margin : -unlimitedHeight;
    // A few characters past the position, so that the caret after it has its piece.
    constexpr int pastPosition = 64;
    const int untilEnd = untilPosition < 0 ? -1 : untilPosition + pastPosition;
    const bool reached = rightToLeft ? last.x() <= untilLeft : last.x() + last.horizontalAdvance() >= untilRight;
    if (reached && end > untilEnd)
        return;
    const QString text = block.text();
    const bool complete = addPieces(layout, text, untilLeft, untilRight, untilEnd);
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
    return 2 * qMax(viewHeight(), usualViewHeight);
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

QVector<QTextLayout::FormatRange> EditorLayout::selectionsIn(const QTextBlock &block,
                                                             const PaintContext &context) const
{
    QVector<QTextLayout::FormatRange> ranges;
    const int start = block.position();
    const int length = block.length();
    for (const Selection &selection : context.selections) {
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
void EditorLayout::drawLinesInView(QPainter *painter, const QTextLayout *layout, bool complete, const QRectF &clip,
                                   const QVector<QTextLayout::FormatRange> &selections) const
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

// The raster engine loses glyphs placed at coordinates of 2^23 and beyond, even
// when the painter's translation brings them back into view: the painter is moved
// to the paragraph's top, in double precision, and the paragraph drawn near zero.
void EditorLayout::drawBlock(QPainter *painter, const QTextBlock &block, int number, qreal top,
                             const PaintContext &context, const QRectF &clip) const
{
    QTextLayout *layout = block.layout();
    painter->save();
    painter->translate(0, top);
    const QRectF localClip = clip.translated(0, -top);
    const QVector<QTextLayout::FormatRange> selections = selectionsIn(block, context);
    if (index.at(number).width > wideLine)
        drawLinesInView(painter, layout, linesReachEnd(layout, block.length() - 1), localClip, selections);
    else
        layout->draw(painter, QPointF(0, 0), selections, localClip);
    const int cursor = context.cursorPosition - block.position();
    if (cursor >= 0 && cursor < block.length())
        layout->drawCursor(painter, QPointF(0, 0), cursor, caretWidth);
    painter->restore();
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
        drawBlock(painter, block, number, top, context, clip);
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
    if (inPieces(layout))
        return hitInPieces(block, local.x(), accuracy);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (rect.bottom() <= local.y() && i + 1 < layout->lineCount())
            continue;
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

// The piece at `x` (from the paragraph's left), or the one nearest it, is hit.
int EditorLayout::hitInPieces(const QTextBlock &block, qreal x, Qt::HitTestAccuracy accuracy) const
{
    const QTextLayout *layout = block.layout();
    const bool rightToLeft = layout->textOption().textDirection() == Qt::RightToLeft;
    QTextLine nearest = layout->lineAt(0);
    qreal distance = std::numeric_limits<qreal>::max();
    for (int i = 0; i < layout->lineCount() && distance > 0; ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal away = qMax<qreal>(0, qMax(line.x() - x, x - line.x() - line.naturalTextWidth()));
        if (away < distance) {
            nearest = line;
            distance = away;
        }
    }
    if (accuracy == Qt::ExactHit && distance > 0)
        return -1;
    // Right to left, the toolkit finds the place under a point as if the
    // spaces hanging at the line's left were not there.
    const qreal shift = rightToLeft ? trailingSpaceOf(nearest, true) : 0;
    const auto cursorMode = accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters;
    return block.position() + nearest.xToCursor(x + shift, cursorMode);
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
    if (isIndexed(number) && !painting && (firstTime || !inView(number)))
        jumpTarget = number;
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

bool EditorLayout::inView(int number) const
{
    if (!scrollBar)
        return true;
    const qreal top = blockTop(number) - scrollBar->value();
    return top < viewHeight() && top + index.at(number).height > 0;
}

int EditorLayout::viewHeight() const
{
    return view ? view->height() : 0;
}

int EditorLayout::viewWidth() const
{
    return view ? view->width() : 0;
}

// Where the view's left edge is in the document, as the editor scrolls it.
qreal EditorLayout::viewLeft() const
{
    if (!view || !horizontalBar)
        return 0;
    const QScrollBar *bar = horizontalBar;
    return view->isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

bool EditorLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The editor is asked only for a key, never while it is taken down.
    if (event->type() == QEvent::KeyPress && editor && watched == editor) {
        // The cursor's lines must be there for the toolkit to move it over
        // them; a view read with the mouse only scrolls, and keeps its lines.
        const QTextBlock block = editor->textCursor().block();
        if ((editor->textInteractionFlags() & Qt::TextSelectableByKeyboard) && isIndexed(block.blockNumber())) {
            servedCursor = -1;
            extendToCursor(block, block.blockNumber());
        }
        if (moveAcrossPieces(static_cast<QKeyEvent *>(event)))
            return true;
    }
    if (view && watched == view && event->type() == QEvent::Paint) {
        preparingPaint = true;
        prepareView();
        preparingPaint = false;
    }
    return QAbstractTextDocumentLayout::eventFilter(watched, event);
}

// Moves the view by the change of height of a paragraph above it, so that what
// the view shows stays where it is. The pixels already shown are right: the
// editor scrolls them with the new position, and they are scrolled back.
void EditorLayout::shiftView(qreal delta) const
{
    if (!view || !scrollBar)
        return;
    anchorTop += delta;
    scrollWithoutMoving(scrollBar->value() + qRound(delta));
}

void EditorLayout::scrollWithoutMoving(int target) const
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

// Lays out what the view is about to show before it is painted. Paragraphs coming
// into view above the one shown at the top last time keep that one in place;
// laying out the paragraphs from the top of the view down moves nothing shown.
void EditorLayout::prepareView()
{
    QTextDocument *doc = document();
    if (!view || !scrollBar || doc->pageSize().isNull() || shifting)
        return;
    Entry entry(this);
    ensureIndex();
    if (index.size() != doc->blockCount())
        return;
    QScrollBar *bar = scrollBar;
    const qreal margin = doc->documentMargin();
    const int height = viewHeight();

    // The view is not scrolled while it is being painted; that waits for after.
    if (reanchor && preparingPaint) {
        QTimer::singleShot(0, this, &EditorLayout::prepareView);
        return;
    }
    if (reanchor) {
        reanchor = false;
        if (anchorBlock >= 0 && anchorBlock < index.size()) {
            const qreal shownAt = anchorTop - anchorValue;
            layOutNumbered(doc->findBlockByNumber(anchorBlock), anchorBlock);
            anchorTop = blockTop(anchorBlock);
            scrollWithoutMoving(qRound(anchorTop - shownAt));
            view->update();
        } else {
            anchorBlock = -1;
        }
    }

    qreal anchorShownAt = anchorTop - bar->value();
    const bool anchorShown = anchorBlock >= 0 && anchorShownAt > 0 && anchorShownAt < height;
    if (!anchorShown && jumpTarget >= 0 && jumpTarget < index.size()) {
        const qreal targetShownAt = blockTop(jumpTarget) - bar->value();
        if (targetShownAt > 0 && targetShownAt < height) {
            anchorBlock = jumpTarget;
            anchorTop = blockTop(jumpTarget);
            anchorShownAt = targetShownAt;
        }
    }
    jumpTarget = -1;
    if (anchorBlock > 0 && anchorBlock < index.size() && anchorShownAt > 0 && anchorShownAt < height) {
        int number = anchorBlock - 1;
        for (QTextBlock block = doc->findBlockByNumber(number); number >= 0; block = block.previous(), --number) {
            layOutNumbered(block, number);
            // A paragraph laid out in part whose foot is shown needs all its lines.
            if (index.at(number).partial && blockTop(number + 1) > bar->value())
                extend(block, number, QRectF(0, qMax<qreal>(0, bar->value() - blockTop(number)), 0, unlimitedHeight));
            if (blockTop(number) <= bar->value())
                break;
        }
    }

    const int value = bar->value();
    int number = index.blockAt(value - margin);
    QTextBlock block = doc->findBlockByNumber(number);
    anchorBlock = -1;
    for (; block.isValid(); block = block.next(), ++number) {
        layOutNumbered(block, number);
        const qreal top = blockTop(number);
        if (top > value + height)
            break;
        extend(block, number, QRectF(QPointF(viewLeft() - margin, qMax<qreal>(0, value - top)),
                                     QPointF(viewLeft() - margin + viewWidth(), value + height - top)));
        if (anchorBlock < 0 && top + index.at(number).height > value) {
            anchorBlock = number;
            anchorTop = top;
        }
    }
    anchorValue = value;
}
