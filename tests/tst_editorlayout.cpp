// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorlayout.h"
#include "editing/linewindow.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QFile>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString persianLine = QString::fromUtf8("\u0641\u0627\u06CC\u0644 \u0645\u062A\u0646\u06CC \u062C\u062F\u06CC\u062F");

QString mixedParagraphs(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << (i % 2 ? persianLine : QStringLiteral("Plain text line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// An editor as the main window sets it up: the paragraph layout installed on its
// document, the document's default text option deciding wrapping and direction.
struct Editor
{
    QTextEdit edit;
    EditorLayout *layout;

    Editor()
    {
        edit.resize(400, 300);
        layout = EditorLayout::install(&edit);
    }
    void show()
    {
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }
    void setOption(QTextOption::WrapMode wrap, Qt::LayoutDirection direction, Qt::Alignment alignment = {})
    {
        QTextOption option;
        option.setWrapMode(wrap);
        option.setTextDirection(direction);
        if (alignment)
            option.setAlignment(alignment);
        edit.document()->setDefaultTextOption(option);
    }
    // Shows `text` unwrapped in `direction` with the cursor at the start of its
    // second paragraph, which right to left is at its right end, where the
    // cursor takes the view; returns that paragraph.
    QTextBlock showAtSecondParagraph(const QString &text, Qt::LayoutDirection direction)
    {
        setOption(QTextOption::NoWrap, direction);
        edit.setPlainText(text);
        const QTextBlock block = edit.document()->findBlockByNumber(1);
        edit.setTextCursor(QTextCursor(block));
        show();
        return block;
    }
};

// Where the pixels of an image that `wanted` are lie across it, and how many
// there are.
struct Spread
{
    int left;
    int right;
    int count;
};

template <typename Wanted> Spread spreadOf(const QImage &image, Wanted wanted)
{
    Spread spread{image.width(), -1, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!wanted(image.pixelColor(x, y)))
                continue;
            spread.left = qMin(spread.left, x);
            spread.right = qMax(spread.right, x);
            ++spread.count;
        }
    }
    return spread;
}

int pixelsOfColour(const QImage &image, const QColor &colour)
{
    return spreadOf(image, [&colour](const QColor &pixel) { return pixel == colour; }).count;
}

// Every paragraph starts where the one above it ends, and reaches down to its last line.
QString stackingFault(QTextDocument *document)
{
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal expectedTop = document->documentMargin();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // As far down as its last line reaches.
        qreal linesHeight = 0;
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            linesHeight = qMax(linesHeight, block.layout()->lineAt(i).rect().bottom());
        if (!qFuzzyCompare(rect.top() + 1, expectedTop + 1) || !qFuzzyCompare(rect.height(), linesHeight)
            || block.layout()->lineCount() == 0)
            return QStringLiteral("paragraph %1: top %2, expected %3; height %4, lines %5")
                .arg(block.blockNumber()).arg(rect.top()).arg(expectedTop).arg(rect.height()).arg(linesHeight);
        expectedTop += rect.height();
    }
    const qreal height = layout->documentSize().height();
    if (!qFuzzyCompare(height, expectedTop + document->documentMargin()))
        return QStringLiteral("document height %1, paragraphs end at %2").arg(height).arg(expectedTop);
    return QString();
}

int laidOutParagraphs(QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0;
    return count;
}

// One paragraph of `words` Persian and Latin words between two short ones.
QString withLongParagraph(int words)
{
    QStringList paragraph;
    for (int i = 0; i < words; ++i)
        paragraph << (i % 3 == 2 ? persianLine : QStringLiteral("word%1").arg(i));
    return QStringLiteral("before\n") + paragraph.join(QLatin1Char(' ')) + QStringLiteral("\nafter");
}

// While it lives, paragraphs longer than `characters` are laid out in part.
struct LongParagraphs
{
    const int before = EditorLayout::longParagraphLength();
    explicit LongParagraphs(int characters) { EditorLayout::setLongParagraphLength(characters); }
    ~LongParagraphs() { EditorLayout::setLongParagraphLength(before); }
};

// Where each line of a paragraph starts and how long it is.
QVector<QPair<int, int>> linesOf(const QTextBlock &block)
{
    QVector<QPair<int, int>> lines;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        lines.append({block.layout()->lineAt(i).textStart(), block.layout()->lineAt(i).textLength()});
    return lines;
}

// The lines of the second paragraph of `text`, laid out whole at `width`.
QVector<QPair<int, int>> wholeLines(const QString &text, QTextOption::WrapMode wrap, Qt::LayoutDirection direction,
                                    int width, const QFont &font = QFont())
{
    const LongParagraphs never(std::numeric_limits<int>::max());
    Editor editor;
    editor.edit.resize(width, 300);
    editor.edit.setFont(font);
    editor.setOption(wrap, direction);
    editor.edit.setPlainText(text);
    editor.show();
    const QTextBlock block = editor.edit.document()->findBlockByNumber(1);
    editor.layout->blockBoundingRect(block);
    return linesOf(block);
}

// Where the caret stands, from the document's left, at every `step`-th
// position of a paragraph: -1 where it has no line yet.
QVector<qreal> caretPlaces(const QTextBlock &block, int step)
{
    QVector<qreal> places;
    const QTextLayout *layout = block.layout();
    for (int position = 0; position < block.length(); position += step) {
        const QTextLine line = layout->lineForTextPosition(position);
        places.append(line.isValid() ? layout->position().x() + line.cursorToX(position) : -1);
    }
    return places;
}

// The first place where two lists of caret places differ by more than a
// rounding error, or -1.
int firstDifference(const QVector<qreal> &places, const QVector<qreal> &expected)
{
    for (int i = 0; i < qMax(places.size(), expected.size()); ++i) {
        if (i >= places.size() || i >= expected.size() || std::abs(places.at(i) - expected.at(i)) > 0.5)
            return i;
    }
    return -1;
}

// What a click hits along a paragraph's line, every 97 px across the document.
QVector<int> hitsAlong(const QAbstractTextDocumentLayout *layout, const QTextBlock &block)
{
    QVector<int> hits;
    const qreal y = layout->blockBoundingRect(block).top() + 1;
    for (qreal x = 0; x < layout->documentSize().width(); x += 97)
        hits.append(layout->hitTest(QPointF(x, y), Qt::FuzzyHit));
    return hits;
}

// The project's sample of Persian and English lines, as one paragraph of more
// than a million characters.
QString hugeParagraph()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString sample = QString::fromUtf8(file.readAll()).simplified() + QLatin1Char(' ');
    QString text;
    while (text.size() < 1200 * 1000)
        text += sample;
    return text;
}

// Unless the lines of `block` in view are those the toolkit lays out from the
// first of them on, with the caret and hits at the same places, what differs.
// Where lines laid out at different times meet, the upper may end early, and
// the toolkit's lines are laid out again from the next.
QString shownLinesFault(const QTextEdit &edit, const QTextBlock &block)
{
    const QTextLayout *ours = block.layout();
    if (ours->lineCount() == 0)
        return QStringLiteral("no lines");
    const QTextDocument *document = edit.document();
    const QString text = block.text();
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(ours->textOption().textDirection());
    option.setAlignment(ours->textOption().alignment());
    const qreal width = document->pageSize().width() - 2 * document->documentMargin();
    std::unique_ptr<QTextLayout> stock;
    int from = 0;
    int stockLine = 0;
    const auto layOutFrom = [&](int start) {
        from = start;
        stockLine = 0;
        stock = std::make_unique<QTextLayout>(text.mid(start), document->defaultFont());
        stock->setTextOption(option);
        stock->beginLayout();
        for (QTextLine line = stock->createLine(); line.isValid() && stock->lineCount() <= ours->lineCount();
             line = stock->createLine())
            line.setLineWidth(width);
        stock->endLayout();
    };
    layOutFrom(ours->lineAt(0).textStart());
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QRectF rect = layout->blockBoundingRect(block);
    const QPointF scroll(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value());
    int shown = 0;
    for (int i = 0; i < ours->lineCount(); ++i) {
        const QTextLine line = ours->lineAt(i);
        const QTextLine expected = stock->lineAt(stockLine++);
        if (!expected.isValid() || line.textStart() - from != expected.textStart())
            return QStringLiteral("line %1 at %2, expected %3").arg(i).arg(line.textStart() - from)
                .arg(expected.textStart());
        if (line.textLength() != expected.textLength()) {
            if (line.textLength() > expected.textLength())
                return QStringLiteral("line %1 at %2+%3, expected +%4").arg(i).arg(line.textStart())
                    .arg(line.textLength()).arg(expected.textLength());
            layOutFrom(line.textStart() + line.textLength());
            continue;
        }
        if (!edit.viewport()->rect().intersects(line.rect().translated(rect.topLeft() - scroll).toAlignedRect()))
            continue;
        ++shown;
        for (int position = line.textStart(); position < line.textStart() + line.textLength(); position += 7) {
            QTextCursor cursor(edit.document());
            cursor.setPosition(block.position() + position);
            const qreal x = expected.cursorToX(position - from);
            const qreal caret = edit.cursorRect(cursor).left() + scroll.x() - rect.left();
            if (std::abs(caret - x) > 1)
                return QStringLiteral("caret at %1: %2, expected %3").arg(position).arg(caret).arg(x);
            const QPointF point(rect.left() + x + 2, rect.top() + line.y() + line.height() / 2);
            const int hit = layout->hitTest(point, Qt::FuzzyHit) - block.position();
            if (hit != from + expected.xToCursor(x + 2))
                return QStringLiteral("hit at %1: %2, expected %3").arg(x).arg(hit).arg(from + expected.xToCursor(x + 2));
        }
    }
    return shown > 0 ? QString() : QStringLiteral("no line in view");
}

bool cursorInView(const QTextEdit &edit)
{
    return edit.viewport()->rect().intersects(edit.cursorRect());
}

} // namespace

class EditorLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void laysOutOnlyWhatIsShown();
    void paragraphsStackAfterEdits();
    void paragraphsStackAfterLargeEdits_data();
    void paragraphsStackAfterLargeEdits();
    void positionsAndPointsAgree();
    void alignment_data();
    void alignment();
    void wrapsAtThePageWidth();
    void cursorMovesBetweenLines();
    void drawsSelection();
    void drawsSelectionInLongLines_data();
    void drawsSelectionInLongLines();
    void linesAreRightAtOnceAfterEdits();
    void scrollsRightAfterLoading_data();
    void scrollsRightAfterLoading();
    void widestLineCanShrink();
    void drawsTextInTallDocuments_data();
    void drawsTextInTallDocuments();
    void longParagraphHasTheLinesOfAWholeLayout();
    void unwrappedLongParagraphLooksAsOneLine_data();
    void unwrappedLongParagraphLooksAsOneLine();
    void paragraphTooWideToShowUnwrappedWraps_data();
    void paragraphTooWideToShowUnwrappedWraps();
    void longParagraphSwitchesDirection();
    void caretMovesInALongParagraph_data();
    void caretMovesInALongParagraph();
    void reachesTheEndOfAHugeParagraph_data();
    void reachesTheEndOfAHugeParagraph();
    void readOnlyViewKeepsTheLinesItShows();
    void hitsOnParagraphEdges_data();
    void hitsOnParagraphEdges();
};

void EditorLayoutTest::laysOutOnlyWhatIsShown()
{
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(mixedParagraphs(20000));
    editor.show();
    QTRY_VERIFY(laidOutParagraphs(editor.edit.document()) > 0);
    const int laidOut = laidOutParagraphs(editor.edit.document());
    QVERIFY2(laidOut < 200, qPrintable(QString::number(laidOut)));

    const qreal estimated = editor.layout->documentSize().height();
    editor.edit.moveCursor(QTextCursor::End);
    QTRY_VERIFY(editor.edit.document()->lastBlock().layout()->lineCount() > 0);
    QVERIFY(editor.edit.verticalScrollBar()->value() > 0);
    QVERIFY(laidOutParagraphs(editor.edit.document()) < 400);
    // Below thousands of estimated heights, tops stay on whole pixels, so that
    // selections spanning paragraphs have no seams.
    for (QTextBlock block = editor.edit.document()->lastBlock(); block.blockNumber() > 19900; block = block.previous()) {
        const qreal top = editor.layout->blockBoundingRect(block).top();
        QCOMPARE(top, std::round(top));
    }
    // The estimate of the whole height is close to the real one.
    QCOMPARE(stackingFault(editor.edit.document()), QString());
    const qreal real = editor.layout->documentSize().height();
    QVERIFY2(qAbs(estimated - real) < real * 0.1, qPrintable(QStringLiteral("%1 vs %2").arg(estimated).arg(real)));
}

void EditorLayoutTest::paragraphsStackAfterEdits()
{
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(mixedParagraphs(60));
    editor.show();
    QRandomGenerator random(7);
    const QStringList insertions{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("a\nb\nc"),
                                 persianLine + QLatin1Char('\n'), QString(300, QLatin1Char('w'))};
    for (int step = 0; step < 300; ++step) {
        QTextCursor cursor(editor.edit.document());
        const int length = editor.edit.document()->characterCount() - 1;
        const int a = random.bounded(length + 1);
        const int b = qMin(length, a + random.bounded(40));
        cursor.setPosition(a);
        cursor.setPosition(random.bounded(3) == 0 ? b : a, QTextCursor::KeepAnchor);
        if (random.bounded(2))
            cursor.insertText(insertions.at(random.bounded(insertions.size())));
        else
            cursor.removeSelectedText();
        if (step % 50 == 49)
            editor.edit.undo();
        const QString fault = stackingFault(editor.edit.document());
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(fault)));
    }
}

void EditorLayoutTest::paragraphsStackAfterLargeEdits_data()
{
    QTest::addColumn<int>("from");     // paragraph where the edit starts
    QTest::addColumn<int>("removed");  // whole paragraphs removed there
    QTest::addColumn<int>("inserted"); // paragraphs inserted there
    QTest::newRow("many inserted") << 511 << 0 << 1500;
    QTest::newRow("removed across hundreds") << 100 << 900 << 0;
    QTest::newRow("replaced across hundreds") << 400 << 300 << 40;
    QTest::newRow("all but the last removed") << 0 << 1599 << 0;
    QTest::newRow("appended") << 1599 << 0 << 700;
}

void EditorLayoutTest::paragraphsStackAfterLargeEdits()
{
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(mixedParagraphs(1600));
    editor.show();
    QTextDocument *document = editor.edit.document();
    QTextCursor cursor(document->findBlockByNumber(from));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, removed);
    cursor.insertText(QStringLiteral("new\n").repeated(inserted));
    QCOMPARE(document->blockCount(), 1600 - removed + inserted);
    QCOMPARE(stackingFault(document), QString());
    // And once more, now that every paragraph has its real height.
    cursor.setPosition(document->findBlockByNumber(document->blockCount() / 2).position());
    cursor.insertText(QStringLiteral("a\nb\n"));
    QCOMPARE(stackingFault(document), QString());
}

void EditorLayoutTest::positionsAndPointsAgree()
{
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(QStringLiteral("first line\n") + persianLine + QStringLiteral("\n\nlast"));
    editor.show();
    const QTextBlock last = editor.edit.document()->lastBlock();
    for (int position : {0, 5, last.position(), last.position() + 2}) {
        QTextCursor cursor(editor.edit.document());
        cursor.setPosition(position);
        const QRect rect = editor.edit.cursorRect(cursor);
        QCOMPARE(editor.edit.cursorForPosition(rect.center()).position(), position);
    }
    QCOMPARE(editor.edit.cursorForPosition(QPoint(5, 1000)).block(), last);
    QCOMPARE(editor.edit.cursorForPosition(QPoint(5, -50)).position(), 0);
}

void EditorLayoutTest::alignment_data()
{
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("persianAtRight");
    QTest::addColumn<bool>("latinAtRight");

    QTest::newRow("wrapped, automatic") << int(QTextOption::WordWrap) << int(Qt::LayoutDirectionAuto) << 0 << true
                                        << false;
    QTest::newRow("left-to-right") << int(QTextOption::NoWrap) << int(Qt::LeftToRight) << int(Qt::AlignLeft)
                                   << false << false;
    // The toolkit reads the alignment of a right-to-left paragraph mirrored.
    QTest::newRow("right-to-left") << int(QTextOption::NoWrap) << int(Qt::RightToLeft) << int(Qt::AlignRight)
                                   << false << false;
}

void EditorLayoutTest::alignment()
{
    QFETCH(int, wrap);
    QFETCH(int, direction);
    QFETCH(int, alignment);
    QFETCH(bool, persianAtRight);
    QFETCH(bool, latinAtRight);

    Editor editor;
    editor.setOption(QTextOption::WrapMode(wrap), Qt::LayoutDirection(direction), Qt::Alignment(alignment));
    editor.edit.setPlainText(persianLine + QStringLiteral("\nLatin"));
    editor.show();
    QTextDocument *document = editor.edit.document();
    const qreal pageWidth = document->pageSize().width();
    const auto atRight = [&](const QTextBlock &block) {
        editor.layout->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        return line.cursorToX(0) > pageWidth / 2 || line.cursorToX(block.length() - 1) > pageWidth / 2;
    };
    QCOMPARE(atRight(document->firstBlock()), persianAtRight);
    QCOMPARE(atRight(document->lastBlock()), latinAtRight);
    QCOMPARE(stackingFault(document), QString());
}

void EditorLayoutTest::wrapsAtThePageWidth()
{
    Editor editor;
    const QString longLine = QStringList(QVector<QString>(80, QStringLiteral("word")).toList()).join(' ');
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(longLine);
    editor.show();
    QTextBlock block = editor.edit.document()->firstBlock();
    editor.layout->blockBoundingRect(block);
    QVERIFY(block.layout()->lineCount() > 3);
    QCOMPARE(editor.edit.horizontalScrollBar()->maximum(), 0);

    editor.setOption(QTextOption::NoWrap, Qt::LeftToRight, Qt::AlignLeft);
    editor.layout->blockBoundingRect(block);
    QCOMPARE(block.layout()->lineCount(), 1);
    QTRY_VERIFY(editor.edit.horizontalScrollBar()->maximum() > 0);
}

void EditorLayoutTest::cursorMovesBetweenLines()
{
    Editor editor;
    editor.setOption(QTextOption::NoWrap, Qt::LeftToRight, Qt::AlignLeft);
    editor.edit.setPlainText(QStringLiteral("aaa\naaaaa\naaa"));
    editor.show();
    editor.edit.setFocus();
    QTest::keyClick(&editor.edit, Qt::Key_Right);
    QTest::keyClick(&editor.edit, Qt::Key_Down);
    QCOMPARE(editor.edit.textCursor().position(), 5);
    QTest::keyClick(&editor.edit, Qt::Key_Down);
    QCOMPARE(editor.edit.textCursor().position(), 11);
    QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&editor.edit, Qt::Key_Up);
    QCOMPARE(editor.edit.textCursor().block().blockNumber(), 1);
}

void EditorLayoutTest::drawsSelection()
{
    Editor editor;
    QPalette palette = editor.edit.palette();
    palette.setColor(QPalette::Highlight, QColor(0x33, 0x99, 0xFF));
    editor.edit.setPalette(palette);
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(QStringLiteral("select me\n") + persianLine);
    editor.show();
    const auto highlighted = [&]() {
        return pixelsOfColour(editor.edit.viewport()->grab().toImage(), QColor(0x33, 0x99, 0xFF));
    };
    QCOMPARE(highlighted(), 0);
    editor.edit.selectAll();
    QVERIFY(highlighted() > 200);
}

void EditorLayoutTest::drawsSelectionInLongLines_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("longParagraph");
    QTest::newRow("left to right") << int(Qt::LeftToRight) << std::numeric_limits<int>::max();
    QTest::newRow("left to right, in pieces") << int(Qt::LeftToRight) << 2000;
    QTest::newRow("right to left") << int(Qt::RightToLeft) << std::numeric_limits<int>::max();
    QTest::newRow("right to left, in pieces") << int(Qt::RightToLeft) << 2000;
}

// Of a line many screens wide, a selection in view is drawn where its
// characters are, its text in the selection's colour; a selection reaching
// past the line's end covers the whole view.
void EditorLayoutTest::drawsSelectionInLongLines()
{
    QFETCH(int, direction);
    QFETCH(int, longParagraph);
    const LongParagraphs longer(longParagraph);
    Editor editor;
    const QColor highlight(0x33, 0x99, 0xFF), highlightedText(0xFF, 0xFF, 0x00);
    QPalette palette = editor.edit.palette();
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    editor.edit.setPalette(palette);
    const QTextBlock block = editor.showAtSecondParagraph(withLongParagraph(3000), Qt::LayoutDirection(direction));
    QTRY_VERIFY(cursorInView(editor.edit));
    const auto spread = [&](const QColor &colour) {
        return spreadOf(editor.edit.viewport()->grab().toImage(), [&colour](const QColor &pixel) { return pixel == colour; });
    };
    QCOMPARE(spread(highlight).count, 0);

    // Inside two Latin words, shown side by side in either direction, with
    // carets that have one place each.
    const int words = block.text().indexOf(QStringLiteral("word3 word4"));
    QTextCursor selection(block);
    selection.setPosition(block.position() + words + 1);
    selection.setPosition(block.position() + words + 10, QTextCursor::KeepAnchor);
    editor.edit.setTextCursor(selection);
    QTRY_VERIFY(cursorInView(editor.edit));
    QTextCursor start = selection;
    start.setPosition(selection.selectionStart());
    const int startX = editor.edit.cursorRect(start).center().x();
    const int endX = editor.edit.cursorRect().center().x();
    const auto [left, right, count] = spread(highlight);
    QVERIFY2(count > 100, qPrintable(QString::number(count)));
    QVERIFY2(left >= qMin(startX, endX) - 2 && right <= qMax(startX, endX) + 2,
             qPrintable(QStringLiteral("highlight %1 to %2, selection %3 to %4").arg(left).arg(right).arg(startX).arg(endX)));
    QVERIFY(spread(highlightedText).count > 0);

    // All of it selected, the view on the paragraph's start.
    QTextCursor all(editor.edit.document());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    editor.edit.setTextCursor(all);
    QTextCursor viewed(block);
    viewed.setPosition(block.position() + 20);
    QScrollBar *bar = editor.edit.horizontalScrollBar();
    bar->setValue(editor.edit.cursorRect(viewed).x() + bar->value() - 100);
    const int width = editor.edit.viewport()->width();
    QTRY_VERIFY(spread(highlight).count > width * 4);
}

// Cursor questions asked before the next paint see the edited text's lines.
void EditorLayoutTest::linesAreRightAtOnceAfterEdits()
{
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(QStringLiteral("Hello"));
    editor.show();
    QTextCursor cursor(editor.edit.document());
    cursor.movePosition(QTextCursor::End);
    QCOMPARE(cursor.columnNumber(), 5);
    cursor.insertText(QString(QChar(QChar::LineSeparator)));
    QCOMPARE(cursor.columnNumber(), 0);

    cursor.insertText(QStringLiteral("word ").repeated(60));
    QVERIFY(cursor.block().layout()->lineCount() > 2);
    QVERIFY(cursor.movePosition(QTextCursor::Up));
    QCOMPARE(cursor.block(), editor.edit.document()->firstBlock());
}

void EditorLayoutTest::scrollsRightAfterLoading_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("length");
    QTest::newRow("short lines") << 50 << 20;
    // Long enough for heights to be estimated until they are laid out.
    QTest::newRow("long lines") << 4 << 40000;
}

// Loading a file and jumping straight to its end shows the end, caret and all.
void EditorLayoutTest::scrollsRightAfterLoading()
{
    QFETCH(int, paragraphs);
    QFETCH(int, length);
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.show();
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines << (persianLine + QLatin1Char(' ')).repeated(length / persianLine.size());
    editor.edit.setPlainText(lines.join(QLatin1Char('\n')));
    editor.edit.moveCursor(QTextCursor::End);
    const QRect caret = editor.edit.cursorRect();
    QVERIFY2(editor.edit.viewport()->rect().contains(caret),
             qPrintable(QStringLiteral("caret at y %1").arg(caret.y())));
    // Short of the end by no more than the margin below the text, as with the
    // toolkit's layout; and it stays there when the view is painted.
    QScrollBar *bar = editor.edit.verticalScrollBar();
    const int beforeEnd = bar->maximum() - bar->value();
    QVERIFY2(bar->value() > 0 && beforeEnd <= editor.edit.document()->documentMargin(),
             qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
    editor.edit.viewport()->grab();
    QCoreApplication::processEvents();
    QCOMPARE(editor.edit.cursorRect(), caret);
    QCOMPARE(bar->maximum() - bar->value(), beforeEnd);
}

void EditorLayoutTest::widestLineCanShrink()
{
    Editor editor;
    editor.setOption(QTextOption::NoWrap, Qt::LeftToRight, Qt::AlignLeft);
    editor.edit.setPlainText(QStringLiteral("short\n") + QStringLiteral("long ").repeated(100) + QStringLiteral("\nshort"));
    editor.show();
    QScrollBar *bar = editor.edit.horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTextCursor cursor(editor.edit.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTRY_COMPARE(bar->maximum(), 0);
}

void EditorLayoutTest::drawsTextInTallDocuments_data()
{
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("alignment");
    QTest::newRow("wrapped") << int(QTextOption::WordWrap) << int(Qt::LayoutDirectionAuto) << 0;
    QTest::newRow("left-to-right") << int(QTextOption::NoWrap) << int(Qt::LeftToRight) << int(Qt::AlignLeft);
    QTest::newRow("right-to-left") << int(QTextOption::NoWrap) << int(Qt::RightToLeft) << int(Qt::AlignRight);
}

// Far beyond 2^23 px of height, where single-precision coordinates lose whole
// pixels, every part of the document still shows its glyphs.
void EditorLayoutTest::drawsTextInTallDocuments()
{
    QFETCH(int, wrap);
    QFETCH(int, direction);
    QFETCH(int, alignment);

    Editor editor;
    const QColor text(Qt::black), selectedText(0xFF, 0xFF, 0x00);
    QPalette palette = editor.edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, Qt::blue);
    palette.setColor(QPalette::HighlightedText, selectedText);
    editor.edit.setPalette(palette);
    QFont font = editor.edit.font();
    font.setPixelSize(200);
    editor.edit.setFont(font);
    editor.setOption(QTextOption::WrapMode(wrap), Qt::LayoutDirection(direction), Qt::Alignment(alignment));
    QStringList paragraphs;
    for (int i = 0; i < 80000; ++i)
        paragraphs << (i % 2 ? QStringLiteral("Hm") : QString::fromUtf8("\u0633\u0644"));
    editor.edit.setPlainText(paragraphs.join(QLatin1Char('\n')));
    editor.show();
    editor.edit.setFocus();

    // Glyphs, not the caret (one pixel wide) nor a selection's background, once
    // the view has settled on the heights of what it shows.
    const auto pixelsOf = [&](const QColor &colour) {
        editor.edit.viewport()->grab();
        QCoreApplication::processEvents();
        return pixelsOfColour(editor.edit.viewport()->grab().toImage(), colour);
    };
    const int enough = 4 * editor.edit.viewport()->height();

    QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(editor.layout->documentSize().height() > 2 * (1 << 23));
    QVERIFY2(pixelsOf(text) > enough, "after Ctrl+End");
    QScrollBar *bar = editor.edit.verticalScrollBar();
    for (int percent : {50, 95, 100}) {
        bar->setValue(int(qint64(bar->maximum()) * percent / 100));
        QVERIFY2(pixelsOf(text) > enough, qPrintable(QStringLiteral("scroll bar at %1 %").arg(percent)));
    }

    QTextCursor found(editor.edit.document());
    found.setPosition(editor.edit.document()->lastBlock().position() - 3);
    found.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor.edit.moveCursor(QTextCursor::Start);
    editor.edit.setTextCursor(found);
    QVERIFY2(pixelsOf(selectedText) > enough, "a selected word near the end");
}

// Laid out in part, down to the view and then to its end, a long wrapped
// paragraph has the lines it has laid out whole, at the first width, at a new
// one and in a new font.
void EditorLayoutTest::longParagraphHasTheLinesOfAWholeLayout()
{
    const QString text = withLongParagraph(3000);
    const auto wrapMode = QTextOption::WordWrap;
    const auto layoutDirection = Qt::LayoutDirectionAuto;
    const QVector<QPair<int, int>> whole = wholeLines(text, wrapMode, layoutDirection, 400);
    const QVector<QPair<int, int>> wider = wholeLines(text, wrapMode, layoutDirection, 520);
    QFont larger;
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    const QVector<QPair<int, int>> inLarger = wholeLines(text, wrapMode, layoutDirection, 520, larger);

    const LongParagraphs longer(2000);
    Editor editor;
    editor.setOption(wrapMode, layoutDirection);
    editor.edit.setPlainText(text);
    editor.show();
    QTextDocument *document = editor.edit.document();
    const QTextBlock block = document->findBlockByNumber(1);
    QTRY_VERIFY(block.layout()->lineCount() > 0);
    const QVector<QPair<int, int>> shown = linesOf(block);
    QCOMPARE(shown, whole.mid(0, shown.size()));
    QVERIFY2(shown.size() < whole.size() / 4, qPrintable(QString::number(shown.size())));
    // The start of the paragraph is shown.
    QTextCursor start(document);
    start.setPosition(block.position());
    QVERIFY(editor.edit.viewport()->rect().intersects(editor.edit.cursorRect(start)));

    QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY(cursorInView(editor.edit));
    QCOMPARE(linesOf(block), whole);
    QCOMPARE(stackingFault(document), QString());

    editor.edit.resize(520, 300);
    QTest::keyClick(&editor.edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(linesOf(block), wider);
    QCOMPARE(stackingFault(document), QString());

    editor.edit.setFont(larger);
    QTest::keyClick(&editor.edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(linesOf(block), inLarger);
}

void EditorLayoutTest::unwrappedLongParagraphLooksAsOneLine_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("text");
    const QString mixed = withLongParagraph(3000);
    QTest::newRow("left to right") << int(Qt::LeftToRight) << mixed;
    QTest::newRow("right to left") << int(Qt::RightToLeft) << mixed;
    // Persian runs of a hundred words, each with Latin words inside: a cut
    // anywhere but between the runs' ends would show words out of order.
    QStringList runs;
    for (int i = 0; i < 60; ++i)
        runs << (persianLine + QStringLiteral(" abc ") + persianLine + QLatin1Char(' ')).repeated(30) + QStringLiteral("Latin");
    const QString longRuns = QStringLiteral("before\n") + runs.join(QLatin1Char(' ')) + QStringLiteral("\nafter");
    QTest::newRow("long runs, left to right") << int(Qt::LeftToRight) << longRuns;
    QTest::newRow("long runs, right to left") << int(Qt::RightToLeft) << longRuns;
    // Embeddings, closed and left open: no cut inside one.
    QString embedded = mixed;
    const int start = embedded.indexOf(QLatin1Char('\n')) + 1;
    embedded.insert(embedded.lastIndexOf(QLatin1Char('\n')) - 4000, QChar(0x202B));
    embedded.insert(start + 9000, QChar(0x202C));
    embedded.insert(start, QChar(0x202B));
    QTest::newRow("embeddings, left to right") << int(Qt::LeftToRight) << embedded;
    QTest::newRow("embeddings, right to left") << int(Qt::RightToLeft) << embedded;
    // A tab's width depends on where its line starts: laid out whole.
    QString tabbed = mixed;
    tabbed.insert(start + 10, QLatin1Char('\t'));
    QTest::newRow("with a tab") << int(Qt::LeftToRight) << tabbed;
}

// Unwrapped, a long paragraph is laid out in pieces only as far as the view
// reaches, and shows every character where one whole line shows it: after
// moving to its end, after a new width and in a new font.
void EditorLayoutTest::unwrappedLongParagraphLooksAsOneLine()
{
    QFETCH(int, direction);
    QFETCH(QString, text);
    const auto layoutDirection = Qt::LayoutDirection(direction);
    const int step = 7;
    QImage shownAtStart;
    QVector<int> hitsAtStart;
    const auto wholePlaces = [&](int width, const QFont &font) {
        const LongParagraphs never(std::numeric_limits<int>::max());
        Editor editor;
        editor.edit.resize(width, 300);
        editor.edit.setFont(font);
        editor.edit.setCursorWidth(0);
        const QTextBlock block = editor.showAtSecondParagraph(text, layoutDirection);
        shownAtStart = editor.edit.viewport()->grab().toImage();
        hitsAtStart = hitsAlong(editor.layout, block);
        const QSizeF size(editor.layout->documentSize().width(), editor.layout->blockBoundingRect(block).height());
        return qMakePair(caretPlaces(block, step), size);
    };
    QFont larger;
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    const auto inLarger = wholePlaces(520, larger);
    const auto whole = wholePlaces(400, QFont());
    const QImage wholeShownAtStart = shownAtStart;
    const QVector<int> wholeHits = hitsAtStart;

    const LongParagraphs longer(2000);
    Editor editor;
    const QTextBlock block = editor.showAtSecondParagraph(text, layoutDirection);
    QTextDocument *document = editor.edit.document();
    QTRY_VERIFY(cursorInView(editor.edit));
    const bool cut = !text.contains(QLatin1Char('\t'));
    const QVector<qreal> shown = caretPlaces(block, step);
    const int laidOut = shown.size() - shown.count(-1);
    QVERIFY2(cut == (laidOut < shown.size() / 2), qPrintable(QStringLiteral("%1 of %2").arg(laidOut).arg(shown.size())));
    // Left to right, what is laid out stands where it would stand at last, and
    // the view drawn on this machine the two ways is the same. Right to left
    // it stands against an estimate of the paragraph's width until all of it
    // is laid out.
    if (layoutDirection == Qt::LeftToRight) {
        QCOMPARE(firstDifference(shown.mid(0, laidOut), whole.first.mid(0, laidOut)), -1);
        editor.edit.setCursorWidth(0);
        QCOMPARE(editor.edit.viewport()->grab().toImage(), wholeShownAtStart);
    }

    QTest::keyClick(&editor.edit, Qt::Key_End);
    QCOMPARE(editor.edit.textCursor().position(), block.position() + block.length() - 1);
    QTRY_VERIFY(cursorInView(editor.edit));
    QCOMPARE(firstDifference(caretPlaces(block, step), whole.first), -1);
    const auto sizeNow = [&] {
        return QSizeF(editor.layout->documentSize().width(), editor.layout->blockBoundingRect(block).height());
    };
    QCOMPARE(sizeNow().toSize(), whole.second.toSize());
    QCOMPARE(stackingFault(document), QString());
    QCOMPARE(hitsAlong(editor.layout, block), wholeHits);

    editor.edit.resize(520, 300);
    editor.edit.setFont(larger);
    QTest::keyClick(&editor.edit, Qt::Key_Home);
    QTest::keyClick(&editor.edit, Qt::Key_End);
    QTRY_COMPARE(firstDifference(caretPlaces(block, step), inLarger.first), -1);
    QCOMPARE(sizeNow().toSize(), inLarger.second.toSize());

    // Wrapped and unwrapped again, with the glyphs it had.
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    QTest::keyClick(&editor.edit, Qt::Key_End);
    QTRY_VERIFY(cursorInView(editor.edit));
    editor.setOption(QTextOption::NoWrap, layoutDirection);
    QTest::keyClick(&editor.edit, Qt::Key_Home);
    QTest::keyClick(&editor.edit, Qt::Key_End);
    QTRY_COMPARE(firstDifference(caretPlaces(block, step), inLarger.first), -1);
    QCOMPARE(sizeNow().toSize(), inLarger.second.toSize());
}

void EditorLayoutTest::paragraphTooWideToShowUnwrappedWraps_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("left to right") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(Qt::RightToLeft);
}

// Unwrapped, a paragraph wider than the toolkit's coordinates reach is wrapped
// at the page width, and shows its start where the cursor is.
void EditorLayoutTest::paragraphTooWideToShowUnwrappedWraps()
{
    QFETCH(int, direction);
    Editor editor;
    QFont font = editor.edit.font();
    font.setPixelSize(200);
    editor.edit.setFont(font);
    const QTextBlock block = editor.showAtSecondParagraph(withLongParagraph(30000), Qt::LayoutDirection(direction));
    QTRY_VERIFY(cursorInView(editor.edit));
    const QTextLayout *layout = block.layout();
    QVERIFY(layout->lineCount() > 1);
    QVERIFY(layout->lineAt(1).y() > layout->lineAt(0).y());
    QVERIFY(editor.layout->documentSize().width() < editor.edit.viewport()->width() * 2);
    const int dark = spreadOf(editor.edit.viewport()->grab().toImage(),
                              [](const QColor &pixel) { return qGray(pixel.rgb()) < 128; }).count;
    QVERIFY2(dark > 1000, qPrintable(QString::number(dark)));
}

// A paragraph long enough to be analysed in parts shows, after a switch of
// direction, the lines and carets it has when the toolkit analyses it whole.
void EditorLayoutTest::longParagraphSwitchesDirection()
{
    const QString text = withLongParagraph(30000);
    const int step = 7;
    QVector<QPair<int, int>> wholeLines;
    QVector<qreal> wholeCarets;
    {
        const LongParagraphs never(std::numeric_limits<int>::max());
        Editor whole;
        whole.setOption(QTextOption::WordWrap, Qt::RightToLeft);
        whole.edit.setPlainText(text);
        whole.show();
        const QTextBlock block = whole.edit.document()->findBlockByNumber(1);
        whole.layout->blockBoundingRect(block);
        wholeLines = linesOf(block);
        wholeCarets = caretPlaces(block, step);
    }

    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LeftToRight);
    editor.edit.setPlainText(text);
    editor.show();
    const QTextBlock block = editor.edit.document()->findBlockByNumber(1);
    QTRY_VERIFY(block.layout()->lineCount() > 0);
    editor.setOption(QTextOption::WordWrap, Qt::RightToLeft);
    QTRY_VERIFY(block.layout()->lineCount() > 0
                && block.layout()->textOption().textDirection() == Qt::RightToLeft);
    const QVector<QPair<int, int>> shown = linesOf(block);
    QCOMPARE(shown, wholeLines.mid(0, shown.size()));
    QVector<qreal> carets = caretPlaces(block, step);
    carets.resize(int(std::find(carets.cbegin(), carets.cend(), -1) - carets.cbegin()));
    QVERIFY(carets.size() > 100);
    QCOMPARE(firstDifference(carets, wholeCarets.mid(0, carets.size())), -1);
}

void EditorLayoutTest::caretMovesInALongParagraph_data()
{
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("direction");
    QTest::newRow("wrapped") << int(QTextOption::WordWrap) << int(Qt::LayoutDirectionAuto);
    QTest::newRow("unwrapped, left to right") << int(QTextOption::NoWrap) << int(Qt::LeftToRight);
    QTest::newRow("unwrapped, right to left") << int(QTextOption::NoWrap) << int(Qt::RightToLeft);
}

// Home, End, Up, Down, PageDown and typing in a paragraph laid out in part work
// on its lines as on those of any other paragraph.
void EditorLayoutTest::caretMovesInALongParagraph()
{
    QFETCH(int, wrap);
    QFETCH(int, direction);
    const LongParagraphs longer(2000);
    Editor editor;
    editor.setOption(QTextOption::WrapMode(wrap), Qt::LayoutDirection(direction));
    editor.edit.setPlainText(withLongParagraph(3000));
    editor.show();
    editor.edit.setFocus();
    const QTextBlock block = editor.edit.document()->findBlockByNumber(1);
    const int blockEnd = block.position() + block.length() - 1;
    const auto position = [&] { return editor.edit.textCursor().position(); };
    const bool wrapped = wrap == QTextOption::WordWrap;

    QTextCursor start = editor.edit.textCursor();
    start.setPosition(block.position());
    editor.edit.setTextCursor(start);
    QTest::keyClick(&editor.edit, Qt::Key_End);
    const int lineEnd = position();
    QCOMPARE(lineEnd == blockEnd, !wrapped);
    QTest::keyClick(&editor.edit, Qt::Key_Home);
    QCOMPARE(position(), block.position());

    QTest::keyClick(&editor.edit, Qt::Key_Down);
    if (!wrapped) {
        // Side by side, the pieces of the paragraph are one line to move over.
        QCOMPARE(editor.edit.textCursor().blockNumber(), 2);
        QTest::keyClick(&editor.edit, Qt::Key_Up);
        QCOMPARE(editor.edit.textCursor().blockNumber(), 1);
        QTest::keyClick(&editor.edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(editor.edit.textCursor().selectionEnd(), blockEnd);
        QTRY_VERIFY(cursorInView(editor.edit));
        QTest::keyClick(&editor.edit, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(editor.edit.textCursor().blockNumber(), 0);
    }
    // Typing in the middle of the paragraph, whose lines or pieces are laid
    // out anew; `typedAt` is where the typing ended.
    int typedAt = -1;
    const auto typeInTheMiddle = [&] {
        QTextCursor middle(editor.edit.document());
        middle.setPosition(block.position() + block.length() / 2);
        editor.edit.setTextCursor(middle);
        QTRY_VERIFY(cursorInView(editor.edit));
        QTest::keyClicks(&editor.edit, QStringLiteral("xyz"));
        QCOMPARE(editor.edit.document()->toPlainText().mid(middle.position() - 3, 3), QStringLiteral("xyz"));
        QTRY_VERIFY(cursorInView(editor.edit));
        typedAt = middle.position();
    };
    if (!wrapped) {
        typeInTheMiddle();
        QVERIFY(typedAt >= 0);
        QTest::keyClick(&editor.edit, Qt::Key_End);
        QCOMPARE(position(), block.position() + block.length() - 1);
        return;
    }
    QCOMPARE(block.layout()->lineForTextPosition(position() - block.position()).lineNumber(), 1);
    // Page by page to the end of the paragraph, every step forward and in view.
    int before = position();
    int pages = 0;
    while (editor.edit.textCursor().blockNumber() == 1) {
        QTest::keyClick(&editor.edit, Qt::Key_PageDown);
        QVERIFY2(position() > before, qPrintable(QStringLiteral("page %1 at %2").arg(pages).arg(before)));
        QTRY_VERIFY(cursorInView(editor.edit));
        before = position();
        QVERIFY(++pages < 1000);
    }
    QVERIFY2(pages > 20, qPrintable(QString::number(pages)));
    QTest::keyClick(&editor.edit, Qt::Key_Up);
    QCOMPARE(editor.edit.textCursor().blockNumber(), 1);
    QVERIFY(position() > blockEnd - 200);

    typeInTheMiddle();
    QVERIFY(typedAt >= 0);
    QTest::keyClick(&editor.edit, Qt::Key_Down);
    QVERIFY(position() > typedAt);
    QCOMPARE(editor.edit.textCursor().blockNumber(), 1);
}

void EditorLayoutTest::hitsOnParagraphEdges_data()
{
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("direction");
    QTest::newRow("wrapped") << int(QTextOption::WordWrap) << int(Qt::LayoutDirectionAuto);
    QTest::newRow("left to right") << int(QTextOption::NoWrap) << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(QTextOption::NoWrap) << int(Qt::RightToLeft);
}

// A point exactly on a paragraph's top, which is the foot of the one before,
// hits the end of the one before, as with the toolkit's layout; one pixel above
// it, the paragraph before on its last line; one pixel below, the paragraph on
// its first. Likewise at its bottom. So too below the view, where paragraphs
// stand at estimated heights until they are laid out, and the point's
// paragraph may be laid out by the hit.
void EditorLayoutTest::hitsOnParagraphEdges()
{
    QFETCH(int, wrap);
    QFETCH(int, direction);
    Editor editor;
    editor.setOption(QTextOption::WrapMode(wrap), Qt::LayoutDirection(direction));
    QStringList paragraphs;
    for (int i = 0; i < 20000; ++i) {
        // Narrow letters wrap into fewer lines than their estimate.
        const int kind = i % 6;
        paragraphs << (kind == 0   ? QString()
                       : kind == 1 ? QStringLiteral("Plain text line %1").arg(i)
                       : kind == 2 ? persianLine
                       : kind == 3 ? (persianLine + QStringLiteral(" and some words ")).repeated(4)
                       : kind == 4 ? QStringLiteral("x")
                                   : QStringLiteral("i ").repeated(300));
    }
    editor.edit.setPlainText(paragraphs.join(QLatin1Char('\n')));
    editor.show();
    QTextDocument *document = editor.edit.document();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    // Inside a line of any direction that fills the width, not at its ends,
    // which are also the ends of the lines around it.
    const qreal x = editor.edit.viewport()->width() / 2;
    const auto paragraphAt = [&](qreal y) { return document->findBlock(layout->hitTest(QPointF(x, y), Qt::FuzzyHit)); };
    const auto lineAt = [&](qreal y) {
        const int hit = layout->hitTest(QPointF(x, y), Qt::FuzzyHit);
        const QTextBlock block = document->findBlock(hit);
        const QTextLine line = block.layout()->lineForTextPosition(hit - block.position());
        return line.isValid() ? line.lineNumber() : -1;
    };
    int estimated = 0;
    for (int number : {1, 2, 3, 30, 31, 32, 500, 1001, 1002, 1003, 1004, 5003, 10001, 10002, 15000, 19997, 19998,
                       19999}) {
        const QTextBlock block = document->findBlockByNumber(number);
        const QTextBlock previous = block.previous();
        const QString where = QStringLiteral("paragraph %1").arg(number);
        // Its top then stands on estimated heights, and the hit above it lays
        // out the paragraph it falls in.
        const bool previousEstimated = previous.layout()->lineCount() == 0;
        estimated += previousEstimated;
        const qreal top = layout->blockBoundingRect(block).top();
        QVERIFY2(layout->hitTest(QPointF(x, top), Qt::FuzzyHit) == block.position() - 1,
                 qPrintable(where + QStringLiteral(", its top")));
        QVERIFY2(paragraphAt(top + 1) == block, qPrintable(where + QStringLiteral(", a pixel below its top")));
        QVERIFY2(lineAt(top + 1) == 0, qPrintable(where + QStringLiteral(", a pixel below its top")));
        if (previousEstimated) {
            // Laid out, the paragraph above may be shorter than its estimate:
            // then the point is below it.
            const QTextBlock hit = paragraphAt(top - 1);
            const QRectF rect = layout->blockBoundingRect(hit);
            QVERIFY2(hit.blockNumber() >= previous.blockNumber() && rect.top() <= top - 1 && top - 1 < rect.bottom(),
                     qPrintable(where + QStringLiteral(", a pixel above: paragraph %1 from %2 to %3")
                                            .arg(hit.blockNumber()).arg(rect.top()).arg(rect.bottom())));
        } else {
            QVERIFY2(paragraphAt(top - 1) == previous, qPrintable(where + QStringLiteral(", a pixel above")));
            QVERIFY2(lineAt(top - 1) == previous.layout()->lineCount() - 1,
                     qPrintable(where + QStringLiteral(", a pixel above")));
        }
        QCOMPARE(layout->blockBoundingRect(previous).bottom(), layout->blockBoundingRect(block).top());

        const qreal bottom = layout->blockBoundingRect(block).bottom();
        QVERIFY2(paragraphAt(bottom - 1) == block, qPrintable(where + QStringLiteral(", a pixel above its bottom")));
        QVERIFY2(lineAt(bottom - 1) == block.layout()->lineCount() - 1,
                 qPrintable(where + QStringLiteral(", a pixel above its bottom")));
        if (block.next().isValid()) {
            QVERIFY2(layout->hitTest(QPointF(x, bottom), Qt::FuzzyHit) == block.position() + block.length() - 1,
                     qPrintable(where + QStringLiteral(", its bottom")));
        }
    }
    QVERIFY2(estimated >= 6, qPrintable(QString::number(estimated)));

    // A hit that lays out the paragraph it falls in moves the paragraphs below
    // by the difference between the paragraph's estimated and real heights. A
    // twin editor tells the real bottom, where the next paragraph begins.
    Editor fresh;
    Editor twin;
    for (Editor *each : {&fresh, &twin}) {
        each->setOption(QTextOption::WrapMode(wrap), Qt::LayoutDirection(direction));
        each->edit.setPlainText(editor.edit.toPlainText());
        each->show();
    }
    QTextDocument *freshDocument = fresh.edit.document();
    const QAbstractTextDocumentLayout *freshLayout = freshDocument->documentLayout();
    int overestimated = 0;
    for (int number : {1001, 5003, 10001, 12000, 15003, 19997}) {
        const QString where = QStringLiteral("paragraph %1, freshly hit").arg(number);
        const QTextBlock block = freshDocument->findBlockByNumber(number);
        QVERIFY(block.layout()->lineCount() == 0);
        const QTextBlock twinBlock = twin.edit.document()->findBlockByNumber(number);
        const qreal estimatedBottom = twin.layout->blockBoundingRect(twinBlock.next()).top();
        const qreal bottom = twin.layout->blockBoundingRect(twinBlock).bottom();
        overestimated += estimatedBottom > bottom;
        // Estimated higher than it is, the paragraph is laid out by the hit,
        // whose point is then on its foot; estimated lower, the point is in the
        // next one until the paragraph is laid out.
        const int hit = freshLayout->hitTest(QPointF(x, bottom), Qt::FuzzyHit);
        if (estimatedBottom > bottom)
            QVERIFY2(hit == block.position() + block.length() - 1, qPrintable(where + QStringLiteral(" at its bottom")));
        else
            QVERIFY2(freshDocument->findBlock(hit) == block.next(), qPrintable(where + QStringLiteral(" at its bottom")));
        QCOMPARE(freshLayout->blockBoundingRect(block).bottom(), bottom);
        QVERIFY2(freshDocument->findBlock(freshLayout->hitTest(QPointF(x, bottom - 1), Qt::FuzzyHit)) == block,
                 qPrintable(where + QStringLiteral(", a pixel above its bottom")));
    }
    // Then a point at the real bottom falls inside the estimate: the hit has to
    // step on past the paragraph it laid out, to find the point on its foot.
    if (wrap != QTextOption::NoWrap && !QFontInfo(fresh.edit.font()).fixedPitch())
        QVERIFY(overestimated > 0);
}

KIVO_TEST_MAIN(EditorLayoutTest)
void EditorLayoutTest::reachesTheEndOfAHugeParagraph_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("linesBeginAnywhere");
    QTest::newRow("Ctrl+End") << true << int(Qt::LayoutDirectionAuto) << true;
    QTest::newRow("scroll bar at the end") << false << int(Qt::LayoutDirectionAuto) << true;
    QTest::newRow("Ctrl+End, right to left") << true << int(Qt::RightToLeft) << true;
    // As with a release of the toolkit whose private structures the layout
    // does not know: the same view, from lines laid out from the start.
    QTest::newRow("Ctrl+End, lines from the start") << true << int(Qt::LayoutDirectionAuto) << false;
}

// Far from where its lines were laid out, a paragraph gets lines only around
// what is shown, which agree with the toolkit's from the first of them on.
void EditorLayoutTest::reachesTheEndOfAHugeParagraph()
{
    QFETCH(bool, byKey);
    QFETCH(int, direction);
    QFETCH(bool, linesBeginAnywhere);
    struct LinesBeginAnywhere
    {
        explicit LinesBeginAnywhere(bool allowed) { setLinesCanBeginAnywhere(allowed); }
        ~LinesBeginAnywhere() { setLinesCanBeginAnywhere(true); }
    } linesAllowed(linesBeginAnywhere);
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirection(direction));
    editor.edit.setPlainText(hugeParagraph());
    editor.show();
    editor.edit.setFocus();
    QTextDocument *document = editor.edit.document();
    const QTextBlock block = document->firstBlock();
    const int end = block.length() - 1;
    QTRY_VERIFY(block.layout()->lineCount() > 0);
    const auto lastLineEnd = [&] {
        const QTextLine last = block.layout()->lineAt(block.layout()->lineCount() - 1);
        return last.textStart() + last.textLength();
    };
    QVERIFY(lastLineEnd() < end / 100);

    QScrollBar *bar = editor.edit.verticalScrollBar();
    if (byKey) {
        QTest::keyClick(&editor.edit, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.edit.textCursor().position(), end);
        QTRY_VERIFY(cursorInView(editor.edit));
    } else {
        bar->setValue(bar->maximum());
        QTextCursor atEnd(document);
        atEnd.setPosition(end);
        QTRY_VERIFY(editor.edit.viewport()->rect().intersects(editor.edit.cursorRect(atEnd)));
        // Real heights in place of estimates move the end by a pixel at most.
        QVERIFY2(bar->maximum() - bar->value() <= 1, qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
    }
    QCOMPARE(lastLineEnd(), end);
    if (linesCanBeginAnywhere())
        QVERIFY2(block.layout()->lineAt(0).textStart() > end / 2, qPrintable(QString::number(block.layout()->lineCount())));
    else
        QCOMPARE(block.layout()->lineAt(0).textStart(), 0);
    QCOMPARE(stackingFault(document), QString());
    QCOMPARE(shownLinesFault(editor.edit, block), QString());

    // Up a few pages, the lines above are laid out as they come into view.
    QTextCursor cursor(document);
    cursor.setPosition(end);
    editor.edit.setTextCursor(cursor);
    int before = end;
    for (int page = 0; page < 4; ++page) {
        QTest::keyClick(&editor.edit, Qt::Key_PageUp);
        const int position = editor.edit.textCursor().position();
        QVERIFY2(position < before && position > end / 2, qPrintable(QStringLiteral("%1 after %2").arg(position).arg(before)));
        before = position;
        QTRY_VERIFY(cursorInView(editor.edit));
        QCOMPARE(shownLinesFault(editor.edit, block), QString());
    }

    // Typing there goes where the caret is.
    QTest::keyClicks(&editor.edit, QStringLiteral("xy"));
    QCOMPARE(document->toPlainText().mid(before, 2), QStringLiteral("xy"));
    QCOMPARE(editor.edit.textCursor().position(), before + 2);
    QTRY_VERIFY(cursorInView(editor.edit));
    QCOMPARE(shownLinesFault(editor.edit, document->firstBlock()), QString());

    // Back at the start, its lines begin there again.
    QTest::keyClick(&editor.edit, Qt::Key_Home, Qt::ControlModifier);
    QTRY_VERIFY(cursorInView(editor.edit));
    QCOMPARE(document->firstBlock().layout()->lineAt(0).textStart(), 0);
}

// Keys scroll a read-only view, its cursor left at the start: the lines at the
// end stay, and those above are added to them.
void EditorLayoutTest::readOnlyViewKeepsTheLinesItShows()
{
    Editor editor;
    editor.setOption(QTextOption::WordWrap, Qt::LayoutDirectionAuto);
    editor.edit.setPlainText(hugeParagraph());
    editor.edit.setReadOnly(true);
    editor.show();
    editor.edit.setFocus();
    const QTextBlock block = editor.edit.document()->firstBlock();
    QScrollBar *bar = editor.edit.verticalScrollBar();
    QTest::keyClick(&editor.edit, Qt::Key_End);
    QTRY_VERIFY(bar->value() > 0 && bar->maximum() - bar->value() <= 1);
    QTRY_VERIFY(block.layout()->lineAt(0).textStart() > block.length() / 2);
    const QTextLine last = block.layout()->lineAt(block.layout()->lineCount() - 1);
    const QPair<int, int> lastLine{last.textStart(), last.textLength()};
    for (int page = 0; page < 8; ++page) {
        const int before = bar->value();
        QTest::keyClick(&editor.edit, Qt::Key_PageUp);
        QTRY_VERIFY(bar->value() < before);
        QCOMPARE(editor.edit.textCursor().position(), 0);
        QVERIFY(block.layout()->lineAt(0).textStart() > block.length() / 2);
        QCOMPARE(shownLinesFault(editor.edit, block), QString());
    }
    const QTextLine stillLast = block.layout()->lineAt(block.layout()->lineCount() - 1);
    QCOMPARE(qMakePair(stillLast.textStart(), stillLast.textLength()), lastLine);
}

#include "tst_editorlayout.moc"
