// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorlayout.h"
#include "editing/invisiblecharacters.h"
#include "editing/plaintexteditor.h"
#include "testsupport.h"

#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Checks pixel by pixel and position by position that turning on marks for invisible characters
// draws them where they belong and moves nothing else. A test builds a Shown from an entry of
// modes, which lays text out in a visible editor, then grabs the viewport before and after the
// marks are switched on through the layout. Shown also works out, from caret rectangles and text
// lines, where marks may be drawn, and the pixel differences are held against those places. Text
// positions taken from sample() are used as document positions, so the text must be loaded
// unchanged.
QString text(std::initializer_list<char16_t> units)
{
    QString result;
    for (char16_t unit : units)
        result += QChar(unit);
    return result;
}

// Every character that gets a mark, between letters of both scripts, spaces at
// a line's end, and an empty paragraph.
QString sample()
{
    // setPlainText turns each newline into a paragraph break, so the six entries give six blocks.
    // The line separator stays inside the fourth block and only starts a new line there. The data
    // rows of namesTheCharacterUnderTheMouse search this string for their characters, so keep
    // those present when editing it.
    return QStringList{
        QStringLiteral("\u0645\u06CC") + text({0x200C}) + QStringLiteral("\u062E\u0648\u0627\u0647\u0645") + text({0x200F})
            + QStringLiteral(" and ") + text({0x200E}) + QStringLiteral("ok") + text({0x061C}) + QStringLiteral("x")
            + text({0x200D}) + QStringLiteral("y"),
        QStringLiteral("tab\there") + text({0x00A0}) + QStringLiteral("a") + text({0x202F}) + QStringLiteral("b   "),
        text({0x202A}) + QStringLiteral("e") + text({0x202C, ' ', 0x202B}) + QStringLiteral("f") + text({0x202C, ' ', 0x202D})
            + QStringLiteral("g") + text({0x202C, ' ', 0x202E}) + QStringLiteral("h") + text({0x202C, ' ', 0x2066})
            + QStringLiteral("i") + text({0x2069, ' ', 0x2067}) + QStringLiteral("j") + text({0x2069, ' ', 0x2068})
            + QStringLiteral("k") + text({0x2069}),
        QStringLiteral("line") + QChar(QChar::LineSeparator) + QStringLiteral("separated"),
        QString(),
        QStringLiteral("nothing to mark but the end")}
        .join(QLatin1Char('\n'));
}

struct Mode
{
    QTextOption::WrapMode wrap;
    Qt::LayoutDirection direction;
};

// The editor, its text laid out in `mode`, shown.
struct Shown
{
    PlainTextEditor edit;
    // Set by install in the constructor; the tests switch the marks on and off through it, and
    // nothing here deletes it.
    EditorLayout *layout;

    explicit Shown(const Mode &mode, const QString &text = sample())
    {
        edit.resize(520, 320);
        layout = EditorLayout::install(&edit);
        // The option becomes the document's default before the text is set, so the text is laid
        // out in this mode from the start.
        QTextOption option;
        option.setWrapMode(mode.wrap);
        option.setTextDirection(mode.direction);
        edit.document()->setDefaultTextOption(option);
        edit.setPlainText(text);
        edit.show();
        // A failed QVERIFY returns from this constructor only, not from the test that builds the
        // object. That is why each test looks at QTest::currentTestFailed() right after
        // constructing a Shown.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }
    QImage view()
    {
        // Pending layout and repaint events are handled first, so the grab shows the current
        // state. One fixed pixel format makes images from two calls comparable.
        QCoreApplication::processEvents();
        return edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect caretAt(int position) const
    {
        // A separate cursor is moved, so the editor's own caret and selection stay put. The
        // rectangle is in viewport coordinates, like the pixels of view().
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        return edit.cursorRect(cursor);
    }
    // What the marks must leave as it was: every caret place, every line, and
    // what a click anywhere hits.
    QString geometry() const
    {
        QStringList parts;
        // characterCount() includes the final paragraph separator, so the last position visited is
        // the one after the last letter: "ab" counts 3 and gives positions 0, 1 and 2.
        for (int position = 0; position < edit.document()->characterCount(); ++position) {
            const QRect caret = caretAt(position);
            parts << QStringLiteral("%1:%2,%3,%4").arg(position).arg(caret.x()).arg(caret.y()).arg(caret.height());
        }
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                parts << QStringLiteral("line %1").arg(block.layout()->lineAt(i).textStart());
        }
        // Hits are sampled on a grid of 7 by 11 pixels rather than at each pixel, which keeps the
        // number of lookups down.
        for (int y = 0; y < edit.viewport()->height(); y += 7) {
            for (int x = 0; x < edit.viewport()->width(); x += 11)
                parts << QString::number(edit.cursorForPosition(QPoint(x, y)).position());
        }
        return parts.join(QLatin1Char(' '));
    }
    // Where the mark of each character that gets one may be drawn: around the
    // character, a line's height either way.
    QVector<QRect> markPlaces() const
    {
        QVector<QRect> places;
        const QTextDocument *document = edit.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString line = block.text();
            // Ends up as the index where the spaces at the paragraph's end begin. For "b   " it
            // goes from 4 to 1, so indexes 1 to 3 count as trailing; for an empty paragraph it
            // stays 0.
            int trailing = line.size();
            while (trailing > 0 && line.at(trailing - 1) == QLatin1Char(' '))
                --trailing;
            for (int i = 0; i < line.size(); ++i) {
                // A plain space inside the text is skipped, but one at the paragraph's end gets a
                // place even if its kind is None.
                if (invisibleKindOf(line.at(i)) == InvisibleKind::None && i < trailing)
                    continue;
                const QRect before = caretAt(block.position() + i);
                const QRect after = caretAt(block.position() + i + 1);
                const int reach = before.height();
                // In a right-to-left run the caret after a character lies left of the one before,
                // hence the minimum and maximum. With carets at 40 and 30 and a height of 20, the
                // place runs from 10 to 60. Top and bottom come from the first caret alone, so the
                // place stays on the character's own row when the next one starts a new line.
                const QRect around(QPoint(qMin(before.left(), after.left()) - reach, before.top()),
                                   QPoint(qMax(before.left(), after.left()) + reach, before.bottom()));
                places.append(around);
            }
        }
        return places;
    }
    // Where a paragraph's end mark may be: beyond its last line's text, on the
    // side its direction ends lines.
    QVector<QRect> endPlaces() const
    {
        QVector<QRect> places;
        const int hOffset = edit.horizontalScrollBar()->value();
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            const QPointF origin(layout->position().x() - hOffset,
                                 edit.document()->documentLayout()->blockBoundingRect(block).top()
                                     - edit.verticalScrollBar()->value());
            const QRectF line = last.naturalTextRect().translated(origin);
            const int reach = 2 * int(last.height());
            const bool rightToLeft = layout->textOption().textDirection() == Qt::RightToLeft;
            // The extra pixel makes the place include the text's edge itself. With a line height
            // of 20 the reach is 40: text ending at 200 gives x from 200 to 240, and right-to-left
            // text whose left edge is 300 gives 260 to 300.
            places.append(rightToLeft ? QRect(int(line.left()) - reach, int(line.top()), reach + 1, int(line.height()))
                                      : QRect(int(line.right()), int(line.top()), reach + 1, int(line.height())));
        }
        return places;
    }
};

// Test rows carry indexes into this array, so its order must match the names in addModeRows and in
// modeNames. namesTheCharacterUnderTheMouse relies on entry 1 being unwrapped and left to right.
const Mode modes[] = {{QTextOption::WordWrap, Qt::LayoutDirectionAuto},
                      {QTextOption::NoWrap, Qt::LeftToRight},
                      {QTextOption::NoWrap, Qt::RightToLeft}};

void addModeRows()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("wrapped") << 0;
    QTest::newRow("left to right") << 1;
    QTest::newRow("right to left") << 2;
}

} // namespace

class InvisibleMarksTest : public QObject
{
    Q_OBJECT

private slots:
    // Stops the caret from blinking, which could otherwise make two grabs differ without any mark
    // being drawn.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void marksOnlyTheInvisibleCharacters_data() { addModeRows(); }
    void marksOnlyTheInvisibleCharacters();
    void tabMarkReachesAcrossTheTab_data();
    void tabMarkReachesAcrossTheTab();
    void namesTheCharacterUnderTheMouse_data();
    void namesTheCharacterUnderTheMouse();
};

// Turned on, marks are drawn at each character that gets one and at each
// paragraph's end, and nowhere else; caret places, lines and hits stay.
void InvisibleMarksTest::marksOnlyTheInvisibleCharacters()
{
    QFETCH(int, mode);
    Shown shown(modes[mode]);
    if (QTest::currentTestFailed())
        return;
    // Keeps the caret out of the images. It is set before the first geometry() so that both
    // recordings measure carets of the same width.
    shown.edit.setCursorWidth(0);
    const QString before = shown.geometry();
    const QImage plain = shown.view();
    shown.layout->setMarksInvisibleCharacters(true);
    const QImage marked = shown.view();
    QCOMPARE(shown.geometry(), before);
    // toRawText() is used because toPlainText() would turn no-break spaces into ordinary ones and
    // line separators into newlines. Only the paragraph separators need turning back to match the
    // sample.
    QCOMPARE(shown.edit.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), sample());

    const QVector<QRect> characters = shown.markPlaces();
    const QVector<QRect> ends = shown.endPlaces();
    // One counter for each place: the characters' places come first, then the paragraph ends, in
    // the same numbering as the loop below.
    QVector<int> drawnAt(characters.size() + ends.size());
    int stray = 0;
    QPoint firstStray;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == marked.pixel(x, y))
                continue;
            bool placed = false;
            // The search goes on after a hit because neighbouring places overlap; a changed pixel
            // counts for each place that contains it.
            for (int i = 0; i < characters.size() + ends.size(); ++i) {
                const QRect &place = i < characters.size() ? characters.at(i) : ends.at(i - characters.size());
                if (place.contains(x, y)) {
                    ++drawnAt[i];
                    placed = true;
                }
            }
            // The counter advances only for pixels outside all places, and the first of them is
            // kept for the failure message.
            if (!placed && stray++ == 0)
                firstStray = QPoint(x, y);
        }
    }
    QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels changed away from every mark's place, the first at %2,%3")
                                        .arg(stray).arg(firstStray.x()).arg(firstStray.y())));
    for (int i = 0; i < drawnAt.size(); ++i)
        QVERIFY2(drawnAt.at(i) > 0, qPrintable(QStringLiteral("no mark drawn at place %1 of %2").arg(i).arg(drawnAt.size())));

    // Switching the marks off must bring back exactly the first picture, with no pixel left over.
    shown.layout->setMarksInvisibleCharacters(false);
    QCOMPARE(shown.view(), plain);
}

void InvisibleMarksTest::tabMarkReachesAcrossTheTab_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");
    // Three lines in three modes give nine rows. In the last line the leading U+200F is the first
    // strong character, so under automatic direction the paragraph runs right to left while its
    // words run left to right.
    const struct {
        const char *name;
        QString line;
    } lines[] = {{"left to right", QStringLiteral("left\tright")},
                 {"right to left", QStringLiteral("\u0628\u0627\u0628\t\u067E\u062F\u0631")},
                 {"between runs of the other direction", text({0x200F}) + QStringLiteral("RLM then words\tand tab")}};
    const char *modeNames[] = {"wrapped", "left to right", "right to left"};
    for (const auto &line : lines) {
        for (int mode = 0; mode < 3; ++mode)
            QTest::addRow("%s, %s", line.name, modeNames[mode]) << mode << line.line;
    }
}

// A tab's mark reaches across the room the tab takes, however its line runs:
// the middle of the widest gap between the line's letters is marked.
void InvisibleMarksTest::tabMarkReachesAcrossTheTab()
{
    QFETCH(int, mode);
    QFETCH(QString, line);
    Shown shown(modes[mode], line);
    if (QTest::currentTestFailed())
        return;
    shown.edit.setCursorWidth(0);
    const QImage plain = shown.view();
    shown.layout->setMarksInvisibleCharacters(true);
    const QImage marked = shown.view();
    const QRect caret = shown.caretAt(0);
    // The bottom right corner lies below the single line of text, so it shows the bare background.
    const QRgb background = plain.pixel(plain.width() - 1, plain.height() - 1);
    // Tells whether a pixel column holds part of a letter, looking only at the rows of the first
    // line. The top is held at 0 because pixel() needs coordinates inside the image.
    const auto inked = [&](int x) {
        for (int y = qMax(0, caret.top()); y <= caret.bottom(); ++y) {
            if (plain.pixel(x, y) != background)
                return true;
        }
        return false;
    };
    int gapFrom = 0;
    int gapTo = 0;
    // Start of the blank run being scanned, or -1 while the scan is on ink.
    int blankFrom = -1;
    bool seenInk = false;
    for (int x = 0; x < plain.width(); ++x) {
        if (!inked(x)) {
            if (blankFrom < 0)
                blankFrom = x;
            continue;
        }
        // A blank run counts only when ink stands on both sides, which leaves out the margins.
        // With ink up to 9, at 13 and from 74 on, the run 10 to 13 is taken first, then 14 to 74
        // replaces it as wider. gapTo is the first inked column after the gap.
        if (seenInk && blankFrom >= 0 && x - blankFrom > gapTo - gapFrom) {
            gapFrom = blankFrom;
            gapTo = x;
        }
        seenInk = true;
        blankFrom = -1;
    }
    // Makes sure the gap found is the tab's and not one between letters: for a caret 18 high it
    // must be wider than 12 pixels.
    QVERIFY2(gapTo - gapFrom > 2 * caret.height() / 3, qPrintable(QStringLiteral("no tab's gap: %1 to %2").arg(gapFrom).arg(gapTo)));
    int markedInMiddle = 0;
    // Only the middle third is examined, so a mark drawn just at one end of the tab does not pass.
    // For a gap from 14 to 74 these are columns 34 to 53.
    for (int x = gapFrom + (gapTo - gapFrom) / 3; x < gapTo - (gapTo - gapFrom) / 3; ++x) {
        for (int y = qMax(0, caret.top()); y <= caret.bottom(); ++y)
            markedInMiddle += marked.pixel(x, y) != plain.pixel(x, y);
    }
    QVERIFY2(markedInMiddle > 0, qPrintable(QStringLiteral("nothing marked in the middle of the gap %1 to %2").arg(gapFrom).arg(gapTo)));
}

void InvisibleMarksTest::namesTheCharacterUnderTheMouse_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    // An index in this string is also a position in the document, since each newline becomes one
    // paragraph separator. indexOf takes the first occurrence of a character.
    const QString line = sample();
    QTest::newRow("non-joiner") << int(line.indexOf(QChar(0x200C))) << QStringLiteral("U+200C ZERO WIDTH NON-JOINER");
    QTest::newRow("right-to-left mark") << int(line.indexOf(QChar(0x200F))) << QStringLiteral("U+200F RIGHT-TO-LEFT MARK");
    QTest::newRow("no-break space") << int(line.indexOf(QChar(0x00A0))) << QStringLiteral("U+00A0 NO-BREAK SPACE");
    QTest::newRow("tab, in the middle of its room") << int(line.indexOf(QLatin1Char('\t')))
                                                    << QStringLiteral("U+0009 CHARACTER TABULATION");
    QTest::newRow("first strong isolate") << int(line.indexOf(QChar(0x2068)))
                                          << QStringLiteral("U+2068 FIRST STRONG ISOLATE");
    // Three past the start of "nothing" is its "h"; the empty name says that no character is to be
    // named there.
    QTest::newRow("a letter") << int(line.indexOf(QLatin1String("nothing")) + 3) << QString();
}

// The mouse over a mark names its character; over a letter, or with the
// marks off, nothing is named.
void InvisibleMarksTest::namesTheCharacterUnderTheMouse()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    Shown shown(modes[1]);
    if (QTest::currentTestFailed())
        return;
    // Where the character stands across its line: one with no width where the
    // next one begins.
    const QTextBlock block = shown.edit.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    // cursorToX() may move the position it is given to the nearest valid one, so it is set afresh
    // before each call.
    int at = position - block.position();
    const qreal leading = line.cursorToX(&at, QTextLine::Leading);
    at = position - block.position();
    const qreal trailing = line.cursorToX(&at, QTextLine::Trailing);
    // Told from the expected name: the no-break space and the letter are aimed at in their middle,
    // the zero-width characters at their leading edge.
    const bool hasWidth = name.contains(QLatin1String("SPACE")) || name.isEmpty();
    // A tab ends where the next character begins: the line is left to right.
    at = position - block.position() + 1;
    const qreal end = name.contains(QLatin1String("TABULATION")) ? line.cursorToX(&at, QTextLine::Leading) : trailing;
    // For the tab, a leading edge at 30 and a next character at 80 give 55, the middle of its
    // room. The scroll offset is taken off to reach viewport coordinates.
    const qreal x = block.layout()->position().x() + (hasWidth || end != trailing ? (leading + end) / 2 : leading)
                    - shown.edit.horizontalScrollBar()->value();
    const QRect caret = shown.caretAt(position);
    const QPoint over(int(x), caret.center().y());
    // Asked first with the marks still off, so the same point shows that naming depends on the
    // switch.
    QCOMPARE(shown.edit.invisibleCharacterAt(over), QString());
    shown.layout->setMarksInvisibleCharacters(true);
    QCOMPARE(shown.edit.invisibleCharacterAt(over), name);
    // The same column three caret heights lower must name nothing, so the row has to count as
    // well.
    QCOMPARE(shown.edit.invisibleCharacterAt(over + QPoint(0, 3 * caret.height())).isEmpty(), true);
}

KIVO_TEST_MAIN(InvisibleMarksTest)
#include "tst_invisiblemarks.moc"
