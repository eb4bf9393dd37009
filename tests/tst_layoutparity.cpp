// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorlayout.h"
#include "testsupport.h"

#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

// Drives an editor with the toolkit's own layout and one with EditorLayout
// through the same steps and compares what the user can see of them.

namespace {

const QString persianWord = QString::fromUtf8("\u06A9\u062A\u0627\u0628\u200C\u0647\u0627\u06CC");
const QString persianPhrase = QString::fromUtf8("\u0641\u0627\u06CC\u0644 \u0645\u062A\u0646\u06CC \u062C\u062F\u06CC\u062F \u0628\u0627 ") + persianWord;

QString repeated(const QString &text, int times, const QString &separator = QStringLiteral(" "))
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << text;
    return parts.join(separator);
}

QString mixedParagraphs()
{
    QStringList paragraphs;
    for (int i = 0; i < 300; ++i) {
        switch (i % 4) {
        case 0: paragraphs << QStringLiteral("Line %1").arg(i); break;
        case 1: paragraphs << repeated(persianPhrase, 1 + i % 9); break;
        case 2: paragraphs << repeated(QStringLiteral("mixed %1 ").arg(i) + persianWord, 1 + i % 13); break;
        default: paragraphs << QString(); break;
        }
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QString overlongWords()
{
    const QString url = QStringLiteral("https://example.org/") + QString(160, QLatin1Char('x'));
    const QString persian = repeated(persianWord, 25, QString());
    return QStringList{QStringLiteral("before"), url + QStringLiteral(" tail"), persian, QStringLiteral("a ") + persian + QStringLiteral(" b"),
                       url, QStringLiteral("after")}
        .join(QLatin1Char('\n'));
}

// Short Latin lines first, long Persian paragraphs after: estimates taken from
// the first screen are far off further down.
QString misleadingStart()
{
    QStringList paragraphs;
    for (int i = 0; i < 150; ++i)
        paragraphs << QStringLiteral("ab %1").arg(i);
    for (int i = 0; i < 400; ++i)
        paragraphs << repeated(persianPhrase, 12);
    return paragraphs.join(QLatin1Char('\n'));
}

// Paragraphs of many screens each, more than is laid out whole.
QString longLines()
{
    QStringList paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs << repeated(i % 2 ? persianPhrase : QStringLiteral("long line %1").arg(i), 30000 / 40);
    return paragraphs.join(QLatin1Char('\n'));
}

// Paragraphs from one character to many screens long, in no order: the
// heights estimated below the view are far from what they turn out to be.
QString skewed()
{
    QStringList paragraphs;
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const quint32 draw = (seed >> 8) % 100;
        const int words = draw < 50 ? 0 : draw < 80 ? int(draw % 7) : draw < 97 ? int(draw * 3) : 1500;
        paragraphs << (words == 0 ? QStringLiteral("x") : repeated(i % 2 ? persianWord : QStringLiteral("word"), words));
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// Lines that fit the view, then, far down, lines much wider than it: the
// widest line is not known until they are reached.
QString wideLinesFarDown()
{
    QStringList paragraphs;
    for (int i = 0; i < 12000; ++i)
        paragraphs << QStringLiteral("short %1").arg(i);
    for (int i = 0; i < 300; ++i)
        paragraphs << repeated(i % 2 ? persianPhrase : QStringLiteral("wide line %1").arg(i), 12);
    return paragraphs.join(QLatin1Char('\n'));
}

QString megabyte()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString sample = QString::fromUtf8(file.readAll());
    QString text;
    while (text.size() < 1000 * 1000)
        text += sample;
    return text;
}

struct Mode
{
    QTextOption::WrapMode wrap;
    Qt::LayoutDirection direction;
    Qt::Alignment alignment;
};

const Mode modes[] = {{QTextOption::WordWrap, Qt::LayoutDirectionAuto, {}},
                      {QTextOption::NoWrap, Qt::LeftToRight, Qt::AlignLeft},
                      {QTextOption::NoWrap, Qt::RightToLeft, Qt::AlignRight}};

// The toolkit's layout works through a long document in steps; the views are
// compared with it laid out in full.
void settle(QTextEdit *stock)
{
    stock->document()->documentLayout()->documentSize();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the window shows of the view, as its backing store holds it.
QImage shown(QTextEdit &edit)
{
    const QPoint origin = edit.viewport()->mapTo(edit.window(), QPoint(0, 0));
    const QSize size = edit.viewport()->size();
    return QGuiApplication::primaryScreen()
        ->grabWindow(edit.window()->winId(), origin.x(), origin.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Turns the mouse wheel over the view by `steps` notches, up for positive ones.
void turnWheel(QTextEdit *edit, int steps)
{
    const QPoint at(50, 50);
    QWheelEvent wheel(at, edit->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit->viewport(), &wheel);
}

// Over the part both views show: where the widest line is still estimated, one
// view may lack the horizontal scroll bar that the other has.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.width() != b.width())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        const QRgb *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += lineA[x] != lineB[x];
    }
    return count;
}

} // namespace

// Stops the test function at the first step whose views differ.
#define COMPARE_VIEWS(step, exactScroll)                                                                  \
    do {                                                                                                  \
        compare(step, exactScroll);                                                                       \
        if (QTest::currentTestFailed())                                                                   \
            return;                                                                                       \
    } while (false)

class LayoutParityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameView_data();
    void sameView();
    void scrollingShowsWhatAFreshPaintShows_data();
    void scrollingShowsWhatAFreshPaintShows();
    void caretLineStaysInViewAfterJumps_data();
    void caretLineStaysInViewAfterJumps();
    void hitsOnParagraphBoundaries_data();
    void hitsOnParagraphBoundaries();

private:
    void setUp(const QString &text, const Mode &mode, const QString &fontFamily);
    // Sets the views up as the current row of addEstimatedContentRows() has
    // them; returns the row's text.
    QString setUpFromRow();
    // Whether the two views agree; the scroll position only where both layouts
    // know all heights.
    void compare(const char *step, bool exactScroll);
    void bothKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void bothWheel(int steps);

    QTextEdit *stock = nullptr;
    QTextEdit *own = nullptr;
};

void LayoutParityTest::initTestCase()
{
    QApplication::setCursorFlashTime(0);
}

void LayoutParityTest::setUp(const QString &text, const Mode &mode, const QString &fontFamily)
{
    delete stock;
    delete own;
    stock = new QTextEdit;
    own = new QTextEdit;
    EditorLayout::install(own);
    QTextOption option;
    option.setWrapMode(mode.wrap);
    option.setTextDirection(mode.direction);
    if (mode.alignment)
        option.setAlignment(mode.alignment);
    int x = 0;
    for (QTextEdit *edit : {stock, own}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        edit->setPalette(palette);
        edit->setCursorWidth(0);
        edit->resize(360, 240);
        edit->move(x, 0);
        x += 400;
        edit->document()->setDefaultTextOption(option);
        if (!fontFamily.isEmpty())
            edit->document()->setDefaultFont(QFont(fontFamily, 11));
        edit->setPlainText(text);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
    }
}

QString LayoutParityTest::setUpFromRow()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, fontFamily);
    setUp(text, modes[mode], fontFamily);
    return text;
}

void LayoutParityTest::compare(const char *step, bool exactScroll)
{
    settle(stock);
    const QString where = QString::fromLatin1(step);
    QVERIFY2(own->textCursor().position() == stock->textCursor().position(),
             qPrintable(where + QStringLiteral(": cursor at %1 vs %2")
                            .arg(own->textCursor().position()).arg(stock->textCursor().position())));
    QVERIFY2(own->cursorRect() == stock->cursorRect(),
             qPrintable(where + QStringLiteral(": caret %1,%2 vs %3,%4")
                            .arg(own->cursorRect().x()).arg(own->cursorRect().y())
                            .arg(stock->cursorRect().x()).arg(stock->cursorRect().y())));
    QScrollBar *ownBar = own->verticalScrollBar();
    QScrollBar *stockBar = stock->verticalScrollBar();
    QVERIFY2((ownBar->value() == ownBar->maximum()) == (stockBar->value() == stockBar->maximum())
                 && (ownBar->value() == 0) == (stockBar->value() == 0),
             qPrintable(where + QStringLiteral(": scroll bar at an end in one view only")));
    const auto scroll = [](QScrollBar *bar) { return QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum()); };
    if (exactScroll)
        QVERIFY2(scroll(ownBar) == scroll(stockBar),
                 qPrintable(where + QStringLiteral(": scrolled to %1 vs %2").arg(scroll(ownBar), scroll(stockBar))));
    QScrollBar *ownAcross = own->horizontalScrollBar();
    QScrollBar *stockAcross = stock->horizontalScrollBar();
    // Unwrapped, the widest line is known only once every line is laid out.
    QVERIFY2(exactScroll ? scroll(ownAcross) == scroll(stockAcross) : ownAcross->value() == stockAcross->value(),
             qPrintable(where + QStringLiteral(": scrolled across to %1 vs %2").arg(scroll(ownAcross), scroll(stockAcross))));
    settle(stock);
    const QImage ownImage = shown(*own);
    const QImage stockImage = shown(*stock);
    const int differing = differingPixels(ownImage, stockImage);
    QVERIFY2(differing <= ownImage.width() * ownImage.height() / 500,
             qPrintable(where + QStringLiteral(": %1 pixels differ").arg(differing)));
}

void LayoutParityTest::bothKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(stock, key, modifiers);
    QTest::keyClick(own, key, modifiers);
}

void LayoutParityTest::bothWheel(int steps)
{
    for (QTextEdit *edit : {stock, own})
        turnWheel(edit, steps);
}

// A font whose lines of Latin letters and of Arabic ones differ in height, so
// that every paragraph's height differs from the estimate; the default font's
// lines are all of one height.
const QString unevenFont = QStringLiteral("Noto Naskh Arabic");

void LayoutParityTest::sameView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("estimated");
    QTest::addColumn<QString>("fontFamily");
    const struct {
        const char *name;
        QString text;
        bool estimated;
        QString fontFamily;
    } contents[] = {{"mixed", mixedParagraphs(), false, {}},
                    {"over-long words", overlongWords(), false, {}},
                    {"misleading start", misleadingStart(), true, {}},
                    {"long lines", longLines(), true, {}},
                    {"1 MB", megabyte(), true, {}},
                    {"wide lines far down", wideLinesFarDown(), true, {}},
                    {"misleading start, uneven lines", misleadingStart(), true, unevenFont},
                    {"1 MB, uneven lines", megabyte(), true, unevenFont}};
    const char *modeNames[] = {"wrapped", "left-to-right", "right-to-left"};
    for (const auto &content : contents) {
        for (int mode = 0; mode < 3; ++mode)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(content.name, modeNames[mode])))
                << content.text << mode << content.estimated << content.fontFamily;
    }
}

void LayoutParityTest::sameView()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, fontFamily);
    QFETCH(bool, estimated);
    QVERIFY(!text.isEmpty());
    setUp(text, modes[mode], fontFamily);
    COMPARE_VIEWS("shown", !estimated);

    bothKey(Qt::Key_End, Qt::ControlModifier);
    COMPARE_VIEWS("Ctrl+End", !estimated);
    bothWheel(3);
    COMPARE_VIEWS("wheel up", !estimated);
    for (int i = 0; i < 12; ++i)
        bothKey(Qt::Key_Up);
    COMPARE_VIEWS("Up", !estimated);
    bothKey(Qt::Key_PageUp);
    COMPARE_VIEWS("Page Up", !estimated);
    bothKey(Qt::Key_End);
    COMPARE_VIEWS("End", !estimated);
    bothKey(Qt::Key_A, Qt::ControlModifier);
    COMPARE_VIEWS("all selected", !estimated);

    bothKey(Qt::Key_Home, Qt::ControlModifier);
    COMPARE_VIEWS("Ctrl+Home", !estimated);
    bothWheel(-4);
    COMPARE_VIEWS("wheel down", !estimated);
    for (int i = 0; i < 3; ++i)
        bothKey(Qt::Key_Down, Qt::ShiftModifier);
    COMPARE_VIEWS("selected lines", !estimated);

    // A found word near the end, selected from the top.
    bothKey(Qt::Key_Home, Qt::ControlModifier);
    const int target = text.size() - text.size() / 20;
    for (QTextEdit *edit : {stock, own}) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(target);
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
    COMPARE_VIEWS("find", !estimated);

    for (QTextEdit *edit : {stock, own}) {
        edit->textCursor().insertText(QStringLiteral("new "));
        QTextCursor cursor = edit->textCursor();
        cursor.insertText(QStringLiteral("\n") + persianPhrase);
        edit->setTextCursor(cursor);
    }
    COMPARE_VIEWS("typing", !estimated);
    bothKey(Qt::Key_Backspace);
    bothKey(Qt::Key_Home);
    bothKey(Qt::Key_Backspace);
    COMPARE_VIEWS("joining paragraphs", !estimated);

    if (!estimated) {
        for (int percent : {30, 100, 60}) {
            for (QTextEdit *edit : {stock, own})
                edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() * percent / 100);
            COMPARE_VIEWS("scroll bar", true);
        }
        for (int width : {270, 360}) {
            for (QTextEdit *edit : {stock, own})
                edit->resize(width, 240);
            COMPARE_VIEWS("resize", true);
        }
    }

    // Narrowed and widened again in the middle, the view shows what it showed,
    // however many heights were still estimated.
    own->verticalScrollBar()->setValue(own->verticalScrollBar()->maximum() / 2);
    settle(stock);
    const int shownAtTop = own->cursorForPosition(QPoint(0, 0)).position();
    for (int width : {270, 360}) {
        own->resize(width, 240);
        settle(stock);
    }
    QCOMPARE(own->cursorForPosition(QPoint(0, 0)).position(), shownAtTop);

    // Clicks on a grid over the view, margins and the space below the text included.
    bothKey(Qt::Key_Home, Qt::ControlModifier);
    const QSize view = own->viewport()->size();
    for (int y : {1, 3, view.height() / 3, view.height() - 2}) {
        for (int x : {1, 3, view.width() / 2, view.width() - 3}) {
            for (QTextEdit *edit : {stock, own})
                QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            QCOMPARE(own->textCursor().position(), stock->textCursor().position());
        }
    }
    bothKey(Qt::Key_End, Qt::ControlModifier);
    for (QTextEdit *edit : {stock, own})
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(view.width() / 2, view.height() - 2));
    QCOMPARE(own->textCursor().position(), stock->textCursor().position());
    delete stock;
    delete own;
    stock = own = nullptr;
}

namespace {

// Each content whose heights below the view are estimated, in each mode.
void addEstimatedContentRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fontFamily");
    const struct {
        const char *name;
        QString text;
        QString fontFamily;
    } contents[] = {{"skewed", skewed(), {}},
                    {"misleading start", misleadingStart(), {}},
                    {"long lines", longLines(), {}},
                    {"1 MB", megabyte(), {}},
                    {"wide lines far down", wideLinesFarDown(), {}},
                    {"1 MB, uneven lines", megabyte(), unevenFont}};
    const char *modeNames[] = {"wrapped", "left-to-right", "right-to-left"};
    for (const auto &content : contents) {
        for (int mode = 0; mode < 3; ++mode)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(content.name, modeNames[mode])))
                << content.text << mode << content.fontFamily;
    }
}

} // namespace

void LayoutParityTest::scrollingShowsWhatAFreshPaintShows_data()
{
    addEstimatedContentRows();
}

// After a jump into paragraphs whose heights were estimated, each wheel step
// up moves the text by the lines a step scrolls, whatever the scroll bar does
// to make up for heights found to differ, and leaves on screen only what a
// fresh paint of the same view draws.
void LayoutParityTest::scrollingShowsWhatAFreshPaintShows()
{
    setUpFromRow();
    if (QTest::currentTestFailed())
        return;
    QScrollBar *bar = own->verticalScrollBar();
    for (int percent : {100, 60}) {
        if (percent == 100)
            QTest::keyClick(own, Qt::Key_End, Qt::ControlModifier);
        else
            bar->setValue(bar->maximum() * percent / 100);
        settle(stock);
        for (int step = 0; step < 6 && bar->value() > bar->singleStep() * QApplication::wheelScrollLines(); ++step) {
            const int before = bar->value();
            const int topBefore = own->cursorForPosition(QPoint(0, 40)).position();
            QTextCursor marker(own->document());
            marker.setPosition(topBefore);
            const int yBefore = own->cursorRect(marker).y();
            turnWheel(own, 1);
            settle(stock);
            const QImage scrolled = shown(*own);
            own->viewport()->repaint();
            const QImage fresh = shown(*own);
            const QString where = QStringLiteral("at %1%, step %2 from %3 to %4 (top character %5)")
                                      .arg(percent).arg(step).arg(before).arg(bar->value()).arg(topBefore);
            QVERIFY2(own->cursorRect(marker).y() - yBefore == bar->singleStep() * QApplication::wheelScrollLines(),
                     qPrintable(where + QStringLiteral(": the text moved by %1")
                                    .arg(own->cursorRect(marker).y() - yBefore)));
            QVERIFY2(differingPixels(scrolled, fresh) == 0,
                     qPrintable(where + QStringLiteral(": %1 pixels differ from a fresh paint")
                                    .arg(differingPixels(scrolled, fresh))));
        }
    }
}

void LayoutParityTest::caretLineStaysInViewAfterJumps_data()
{
    addEstimatedContentRows();
}

// The whole line of the caret is in view after each jump, as the toolkit's
// layout keeps it, in views of several heights and with lines whose height
// does not divide the view's.
void LayoutParityTest::caretLineStaysInViewAfterJumps()
{
    const QString text = setUpFromRow();
    if (QTest::currentTestFailed())
        return;
    for (int height : {240, 424, 437}) {
        for (QTextEdit *edit : {stock, own}) {
            edit->resize(480, height);
            QFont font = edit->font();
            font.setPointSizeF(height == 240 ? font.pointSizeF() : 13.5);
            edit->document()->setDefaultFont(font);
        }
        settle(stock);
        const auto inView = [this](const char *step) {
            settle(stock);
            for (QTextEdit *edit : {stock, own}) {
                const QRect caret = edit->cursorRect();
                QVERIFY2(caret.top() >= 0 && caret.bottom() < edit->viewport()->height(),
                         qPrintable(QStringLiteral("%1 in a view of %2: the caret of %3 at %4 to %5")
                                        .arg(QLatin1String(step)).arg(edit->viewport()->height())
                                        .arg(edit == own ? QStringLiteral("Kivo") : QStringLiteral("stock"))
                                        .arg(caret.top()).arg(caret.bottom())));
            }
        };
        bothKey(Qt::Key_End, Qt::ControlModifier);
        inView("Ctrl+End");
        if (QTest::currentTestFailed())
            return;
        bothKey(Qt::Key_Home, Qt::ControlModifier);
        bothKey(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        bothKey(Qt::Key_PageUp, Qt::ShiftModifier);
        inView("Ctrl+Shift+End, Shift+Page Up");
        if (QTest::currentTestFailed())
            return;
        bothKey(Qt::Key_Home, Qt::ControlModifier);
        for (QTextEdit *edit : {stock, own}) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(text.size() - text.size() / 3);
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        inView("a word found far down");
        if (QTest::currentTestFailed())
            return;
    }
}

void LayoutParityTest::hitsOnParagraphBoundaries_data()
{
    addEstimatedContentRows();
}

// A point exactly on a paragraph's foot, which is the next one's top, and a
// pixel either side of it, hit what the toolkit's layout hits there: at the
// foot, the end of the upper paragraph. At the document's start, with the
// heights below the view estimated, and after a jump to its end.
void LayoutParityTest::hitsOnParagraphBoundaries()
{
    setUpFromRow();
    if (QTest::currentTestFailed())
        return;
    for (const char *where : {"at the start", "after Ctrl+End"}) {
        if (qstrcmp(where, "after Ctrl+End") == 0)
            bothKey(Qt::Key_End, Qt::ControlModifier);
        settle(stock);
        QAbstractTextDocumentLayout *stockLayout = stock->document()->documentLayout();
        QAbstractTextDocumentLayout *ownLayout = own->document()->documentLayout();
        // Right to left, lines lie against the document's right edge, which is
        // the same in both only where both know the widest line.
        const bool sameWidth = stockLayout->documentSize().width() == ownLayout->documentSize().width();
        const int viewBottom = own->verticalScrollBar()->value() + own->viewport()->height();
        for (QTextBlock block = own->cursorForPosition(QPoint(0, 1)).block();
             block.isValid() && ownLayout->blockBoundingRect(block).bottom() < viewBottom; block = block.next()) {
            const QTextBlock stockBlock = stock->document()->findBlockByNumber(block.blockNumber());
            for (int dy : {0, -1, 1}) {
                if (dy != 0 && !sameWidth)
                    continue;
                for (Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                    const qreal x = 3;
                    const int stockHit = stockLayout->hitTest(
                        QPointF(x, stockLayout->blockBoundingRect(stockBlock).bottom() + dy), accuracy);
                    const int ownHit =
                        ownLayout->hitTest(QPointF(x, ownLayout->blockBoundingRect(block).bottom() + dy), accuracy);
                    QVERIFY2(ownHit == stockHit,
                             qPrintable(QStringLiteral("%1, %2 px from the foot of paragraph %3, %4 hit: %5, stock %6")
                                            .arg(QLatin1String(where)).arg(dy).arg(block.blockNumber())
                                            .arg(accuracy == Qt::ExactHit ? QStringLiteral("an exact")
                                                                          : QStringLiteral("a fuzzy"))
                                            .arg(ownHit).arg(stockHit)));
                }
            }
        }
    }
}

KIVO_TEST_MAIN(LayoutParityTest)
#include "tst_layoutparity.moc"
