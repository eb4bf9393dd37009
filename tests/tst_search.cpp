// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/qmatch.h"
#include "search/searchcache.h"
#include "search/searchkey.h"
#include "document/bulkdocument.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <random>

// Exercises text search at three levels. The key functions are called directly, on the fastest and
// the portable path, and compared with Unicode's data file, with written-out results and with each
// other. Next, a key patched from recorded document changes must equal one built afresh, and a
// search that reads the document piece by piece must agree with a plain search of the whole key.
// The remaining tests drive the real window through its find panel and a probe into its state,
// checking selections, replacements, messages and whether the cached key is current. Rows that
// compare positions rely on a key being as long as its text, so an index in one is an index in the
// other.
Q_DECLARE_METATYPE(KeyCodePath)

namespace {

// The letters the key folds unless Match Alef Hamza YehKeh, each over what it
// becomes: Yeh, Yeh with Hamza above and Alef Maksura become Farsi Yeh; Kaf
// becomes Keheh; Alef with Hamza above or below, with Madda and Wasla, and Hamza
// become Alef; Waw with Hamza above becomes Waw, Teh Marbuta Heh.
const QString variantLetters = QStringLiteral("\u064A\u0626\u0649\u0643\u0623\u0625\u0622\u0671\u0624\u0621\u0629");
const QString foldedVariantLetters = QStringLiteral("\u06CC\u06CC\u06CC\u06A9\u0627\u0627\u0627\u0627\u0648\u0627\u0647");

// `text` with each variant letter in its folded form.
QString withVariantsFolded(QString text)
{
    // The replacements run one after another over the same string. That gives the right result
    // because no folded letter is itself a variant letter, so what one pass writes is not changed
    // by a later one. The two strings are read in step and must keep the same order and length.
    for (int i = 0; i < variantLetters.size(); ++i)
        text.replace(variantLetters.at(i), foldedVariantLetters.at(i));
    return text;
}

QString fromCodePoint(uint codePoint)
{
    // The result is one UTF-16 unit up to U+FFFF and a surrogate pair above it, so a caller that
    // counts units must allow for two.
    return QString::fromUcs4(&codePoint, 1);
}

// The simple lowercase mapping of every code point, as Unicode's own data file
// gives it (field 13 of UnicodeData.txt); a code point without one maps to
// itself. Empty when the file cannot be read.
QHash<uint, uint> unicodeLowercase()
{
    QFile file(QStringLiteral(KIVO_UNICODE_DATA));
    QHash<uint, uint> lower;
    if (!file.open(QIODevice::ReadOnly))
        return lower;
    while (!file.atEnd()) {
        // Counting from zero, field 0 is the code point and field 13 its lowercase mapping, both
        // in hexadecimal without a prefix, hence base 16. The line for 0041 has 0061 there and
        // puts 0x61 under 0x41. The size is checked first because at() may not be called past the
        // end of a list.
        const QList<QByteArray> fields = file.readLine().split(';');
        if (fields.size() > 13 && !fields.at(13).isEmpty())
            lower.insert(fields.at(0).toUInt(nullptr, 16), fields.at(13).toUInt(nullptr, 16));
    }
    return lower;
}

// Whether the toolkit's Unicode tables hold `codePoint`: those of a later
// Unicode version than the toolkit's carry no case for it.
bool knownToTheToolkit(uint codePoint)
{
    // Unassigned has to be ruled out by itself: its enum value is 0, below that of every real
    // version, so the comparison alone would let it through.
    const QChar::UnicodeVersion version = QChar::unicodeVersion(codePoint);
    return version != QChar::Unicode_Unassigned && version <= QChar::currentUnicodeVersion();
}

const char *pathName(KeyCodePath path)
{
    return path == KeyCodePath::Portable ? "portable" : "fastest";
}

// Non-ASCII characters as \uXXXX, so that a failing case can be read and pasted.
QString visible(const QString &text)
{
    QString shown;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

QString firstDifference(const QString &actual, const QString &expected)
{
    // Stops at the end of the shorter string when one is the beginning of the other; mid() then
    // gives an empty string for the shorter one, and the sizes in the message tell the rest.
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // For "abc" against "abd" this reads "sizes 3 and 3, first difference at 2: c instead of d".
    // Two units are shown so that a surrogate pair starting there is seen whole. The last two
    // texts go into a single arg() call, which fills both places at once; chained calls would also
    // replace a "%5" that came in with the first text.
    return QStringLiteral("sizes %1 and %2, first difference at %3: %4 instead of %5")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(visible(actual.mid(i, 2)), visible(expected.mid(i, 2)));
}

// What the plain text of an editor gives for text put into it.
QString asPlainText(QString text)
{
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// A search with no time for more than one piece per thread in each turn.
int findInShortestTurns(const QTextDocument &document, const QString &pattern, int from, bool forward,
                        bool matchCase, bool matchVariants, int pieceUnits)
{
    DocumentFinder finder(document, pattern, from, forward, matchCase, matchVariants, pieceUnits);
    // The finder keeps its place between calls, so asking again goes on with the same search. The
    // result is read once searchFor() has returned true.
    while (!finder.searchFor(std::chrono::nanoseconds(0))) {
    }
    return finder.result();
}

const QString finishedSearching = QStringLiteral("Kivo has finished searching the document.");

} // namespace

// The fixture supplies the window, its ui and the temporary directory that the tests share. Qt
// Test calls the private slots by name and takes the rows of a test from the slot with the same
// name and _data at the end, so the two must be renamed together.
class SearchTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row, not just once per test, so each row
    // starts with a new window: its own options, empty boxes and no cached key left from the row
    // before.
    void init();
    void cleanup();

    void keyOfVariantLetter_data();
    void keyOfVariantLetter();
    void keyOfText_data();
    void keyOfText();
    void keyLowersEveryCodePointAsUnicodeSays_data();
    void keyLowersEveryCodePointAsUnicodeSays();
    void keyIsTheSameOnBothCodePaths();
    void keyFoldsAtEveryOffset_data();
    void keyFoldsAtEveryOffset();
    void splicedKeyEqualsRebuiltKey_data();
    void splicedKeyEqualsRebuiltKey();

    void randomFindsAndReplacesKeepTheKeyCurrent();
    void stepsThroughDocument_data();
    void stepsThroughDocument();
    void searchInPiecesFindsWhatTheWholeKeyFinds_data();
    void searchInPiecesFindsWhatTheWholeKeyFinds();
    void notFoundMessage();
    void searchInTurnsHoldsInputBack_data();
    void searchInTurnsHoldsInputBack();

    void panelSeedsFindBox_data();
    void panelSeedsFindBox();
    void buttonsFollowFindBox_data();
    void buttonsFollowFindBox();
    void matchDialog_data();
    void matchDialog();

private:
    void setSelection(int anchor, int position);
    void loadDocument(const QString &text);
};

void SearchTest::init()
{
    createWindow();
}

void SearchTest::cleanup()
{
    destroyWindow();
}

void SearchTest::setSelection(int anchor, int position)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    // The first setPosition() moves both ends and the second moves only the position, so an anchor
    // behind the position gives a selection made backwards, and equal numbers give a bare caret.
    // The cursor is a copy and has no effect on the editor until it is set again.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(cursor);
}

// Loads `text` from a file, which leaves the document unmodified.
void SearchTest::loadDocument(const QString &text)
{
    const QString path = dir->filePath(QStringLiteral("document.txt"));
    // A failing QVERIFY or QCOMPARE returns from this helper alone, and the test that called it
    // runs on. Callers therefore ask QTest::currentTestFailed() right after loading.
    QVERIFY(writeBytes(path, text.toUtf8()));
    window->loadFile(path);
    QCOMPARE(ui->textEdit->toPlainText(), text);
    QVERIFY(!MainWindowProbe::modified(*window));
}

void SearchTest::keyOfVariantLetter_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matchYK");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<KeyCodePath>("path");

    // Each call adds 2 x 2 x 2 = 8 rows: both options off and on, on both code paths. The expected
    // letter depends on matchYK alone, since Match Case must have no influence on how these
    // letters fold.
    const auto rows = [](const char *name, const QString &letter, const QString &folded) {
        for (bool matchCase : {false, true}) {
            for (bool matchYK : {false, true}) {
                for (KeyCodePath path : {KeyCodePath::Fastest, KeyCodePath::Portable}) {
                    QTest::addRow("%s case=%d yk=%d %s", name, matchCase, matchYK, pathName(path))
                        << letter << matchCase << matchYK << (matchYK ? letter : folded) << path;
                }
            }
        }
    };
    rows("Yeh", QStringLiteral("\u064A"), QStringLiteral("\u06CC"));
    rows("Yeh with Hamza above", QStringLiteral("\u0626"), QStringLiteral("\u06CC"));
    rows("Alef Maksura", QStringLiteral("\u0649"), QStringLiteral("\u06CC"));
    rows("Kaf", QStringLiteral("\u0643"), QStringLiteral("\u06A9"));
    rows("Alef with Hamza above", QStringLiteral("\u0623"), QStringLiteral("\u0627"));
    rows("Alef with Hamza below", QStringLiteral("\u0625"), QStringLiteral("\u0627"));
    rows("Alef with Madda above", QStringLiteral("\u0622"), QStringLiteral("\u0627"));
    rows("Alef Wasla", QStringLiteral("\u0671"), QStringLiteral("\u0627"));
    rows("Waw with Hamza above", QStringLiteral("\u0624"), QStringLiteral("\u0648"));
    rows("Hamza", QStringLiteral("\u0621"), QStringLiteral("\u0627"));
    rows("Teh Marbuta", QStringLiteral("\u0629"), QStringLiteral("\u0647"));
    // The folded forms, and letters near the variants, stay as they are.
    for (const char *name : {"Farsi Yeh", "Keheh", "Alef", "Waw", "Heh", "Arabic Yeh Barree", "Heh Doachashmee"}) {
        // The names in the loop have to be keys of this table. value() gives an empty string for a
        // name it does not hold, and the rows would then compare empty with empty.
        static const QHash<QString, QString> letters{
            {"Farsi Yeh", "\u06CC"}, {"Keheh", "\u06A9"}, {"Alef", "\u0627"}, {"Waw", "\u0648"},
            {"Heh", "\u0647"}, {"Arabic Yeh Barree", "\u06D2"}, {"Heh Doachashmee", "\u06BE"}};
        rows(name, letters.value(QString::fromLatin1(name)), letters.value(QString::fromLatin1(name)));
    }
    // Words as they are written either way.
    QTest::newRow("a word with Kaf and Yeh") << QStringLiteral("\u0643\u062A\u0627\u0628\u064A") << false << false
                                             << QStringLiteral("\u06A9\u062A\u0627\u0628\u06CC") << KeyCodePath::Fastest;
    // Two different variants inside one word, with letters between them that must not change:
    // U+0623 becomes U+0627 and U+0629 becomes U+0647, while U+0645, U+0633 and U+0644 come
    // through as they are.
    QTest::newRow("a word with Alef with Hamza and Teh Marbuta")
        << QStringLiteral("\u0645\u0633\u0623\u0644\u0629") << false << false
        << QStringLiteral("\u0645\u0633\u0627\u0644\u0647") << KeyCodePath::Portable;
    QTest::newRow("a word with Waw with Hamza and Alef Maksura")
        << QStringLiteral("\u0645\u0624\u0645\u0646 \u0639\u0644\u0649") << false << false
        << QStringLiteral("\u0645\u0648\u0645\u0646 \u0639\u0644\u06CC") << KeyCodePath::Fastest;
}

void SearchTest::keyOfVariantLetter()
{
    QFETCH(QString, letter);
    QFETCH(bool, matchCase);
    QFETCH(bool, matchYK);
    QFETCH(QString, expected);
    QFETCH(KeyCodePath, path);

    QCOMPARE(searchKeyOf(letter, matchCase, matchYK, path), expected);
    // Inside a longer text too, whose letters around it stay as they are.
    const QString beh(16, QChar(0x0628));
    // The "A" and sixteen Behs put the letter at index 17, in the second block of sixteen units,
    // and make the text 34 units long for a single letter: two full blocks and a rest of two. The
    // "A" also shows that Match Case and the folding of variants act independently in the same
    // text.
    QCOMPARE(searchKeyOf(QStringLiteral("A") + beh + letter + beh, matchCase, matchYK, path),
             (matchCase ? QStringLiteral("A") : QStringLiteral("a")) + beh + expected + beh);
}

void SearchTest::keyOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matchYK");
    QTest::addColumn<QString>("expected");

    // Diacritics, tatweel, zero-width non-joiner, directional marks, digits,
    // space and line feed.
    const QString marks = QStringLiteral("\u064B\u064C\u064D\u064E\u064F\u0650\u0651\u0652\u0640\u200C\u200E\u200F"
                                         "\u06F1\u0662 3\n");
    for (bool matchCase : {false, true}) {
        for (bool matchYK : {false, true}) {
            QTest::addRow("Latin case=%d yk=%d", matchCase, matchYK)
                << QStringLiteral("KiVo Editor") << matchCase << matchYK
                << (matchCase ? QStringLiteral("KiVo Editor") : QStringLiteral("kivo editor"));
            // The expected key is the text itself under all four combinations. Since the key keeps
            // these marks, a word written with them is not found by the same word without them.
            QTest::addRow("marks case=%d yk=%d", matchCase, matchYK) << marks << matchCase << matchYK << marks;
        }
    }
    // The expected value is taken from QChar::toLower(), which returns a single unit. The row thus
    // demands a key of two units for a text of two, whatever that one unit is.
    QTest::newRow("capital I with dot keeps the length")
        << QStringLiteral("\u0130A") << false << false << QString(QChar(0x0130).toLower()) + QStringLiteral("a");
    // U+10400 is D801 DC00 in UTF-16 and its small form U+10428 is D801 DC28, so only the low half
    // changes, and only the high half before it tells that it must. The "A" behind the pair shows
    // that folding goes on at the right unit afterwards.
    QTest::newRow("supplementary capital folds")
        << QStringLiteral("x\U00010400A") << false << false << QStringLiteral("x\U00010428a");
    QTest::newRow("supplementary capital with Match Case")
        << QStringLiteral("\U00010400") << true << false << QStringLiteral("\U00010400");
    // A high half without its low half must be copied as it is and must not swallow the unit after
    // it: the "A" that follows still has to become "a". The next row is the same for a low half
    // with nothing before it to pair with.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD801)) + QStringLiteral("A") << false << false
                                         << QString(QChar(0xD801)) + QStringLiteral("a");
    QTest::newRow("lone low surrogate") << QStringLiteral("A") + QString(QChar(0xDC00)) << false << false
                                        << QStringLiteral("a") + QString(QChar(0xDC00));
    QTest::newRow("empty") << QString() << false << false << QString();
}

void SearchTest::keyOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, matchYK);
    QFETCH(QString, expected);

    // Both paths are run inside the test instead of as rows of their own, so the message has to
    // name the path that failed.
    for (KeyCodePath path : {KeyCodePath::Fastest, KeyCodePath::Portable}) {
        const QString key = searchKeyOf(text, matchCase, matchYK, path);
        QVERIFY2(key == expected, qPrintable(QString::fromLatin1(pathName(path)) + QStringLiteral(": ")
                                             + firstDifference(key, expected)));
    }
}

void SearchTest::keyLowersEveryCodePointAsUnicodeSays_data()
{
    QTest::addColumn<KeyCodePath>("path");
    // One row per code path. keyFoldsAtEveryOffset takes its rows from here too, so a column added
    // here must also be fetched, or at least tolerated, there.
    for (KeyCodePath path : {KeyCodePath::Fastest, KeyCodePath::Portable})
        QTest::newRow(pathName(path)) << path;
}

void SearchTest::splicedKeyEqualsRebuiltKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    // The edit selects `length` units from `from` on and puts `inserted` in their place: zero
    // length is plain typing, and an empty `inserted` is a deletion.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");

    const QString high(QChar(0xD801));
    const QString low(QChar(0xDC00));
    QTest::newRow("a letter typed") << QStringLiteral("Ab\nCd") << 1 << 0 << QStringLiteral("X");
    QTest::newRow("paragraphs joined") << QStringLiteral("Ab\nCd\nEf") << 2 << 1 << QString();
    QTest::newRow("lines pasted over a selection") << QStringLiteral("Ab\nCd") << 1 << 3 << QStringLiteral("K\n\u0643\nL");
    QTest::newRow("separators and no-break space")
        << QStringLiteral("a\u2028b\u00A0c") << 2 << 0 << QStringLiteral("\u00A0\u2028\u2029Q");
    // The low half replaces the "y" behind a high half that the edit does not touch. The two now
    // form U+10400, whose key ends in DC28, so the key of the new unit can't be worked out from
    // the inserted text alone: the unit before it counts as well.
    QTest::newRow("low half typed after a high half") << QStringLiteral("x") + high + QStringLiteral("y") << 2 << 1 << low;
    QTest::newRow("high half typed before a low half") << QStringLiteral("x") + low << 1 << 0 << high;
    // Nothing is inserted, yet the key of a unit outside the deleted stretch changes: once the
    // dashes are gone, the low half stands behind the high half and DC00 has to become DC28.
    QTest::newRow("pair joined by a deletion") << high + QStringLiteral("--") + low << 1 << 2 << QString();
    // The opposite case: the "A" parts a pair, so the low half behind the edit, DC28 in the old
    // key, must go back to DC00.
    QTest::newRow("pair split by a letter") << high + low << 1 << 0 << QStringLiteral("A");
    QTest::newRow("everything replaced") << QStringLiteral("Ab\nCd") << 0 << 5 << QStringLiteral("\u0130");
    QTest::newRow("at the very end") << QStringLiteral("Ab\n") << 3 << 0 << QStringLiteral("Z\n");
}

void SearchTest::splicedKeyEqualsRebuiltKey()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, inserted);

    QTextDocument document;
    document.setPlainText(text);
    document.documentLayout(); // without a layout the document reports no changes
    KeyChanges changes;
    // Connected after the text was put in, so the changes recorded are those of the one edit below
    // and not of the initial filling. The character count is read while the signal is being
    // handled and is therefore that of the document just after the change.
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int at, int removed, int added) {
        changes.record(at, removed, added, document.characterCount());
    });
    QString key = searchKeyOfDocument(document, false, false);
    // Makes sure that the starting key is right, so that a difference at the end can be blamed on
    // the splice.
    QCOMPARE(key, searchKeyOf(document.toPlainText(), false, false));

    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    // apply() has to report success here: the comparison below is meant for a key that was patched
    // from the recorded changes.
    QVERIFY(changes.apply(key, document, false, false));
    QCOMPARE(key, searchKeyOf(document.toPlainText(), false, false));
}

// Every code point lowered on its own as Unicode's data file says, which a
// mistake in the key's table or in the toolkit's case tables would not pass.
// The key differs from the file's mapping by design in two places. The variant
// letters have no case, and the key folds them so that one search finds a word
// whichever of their forms it is written with. And LATIN CAPITAL LETTER I WITH
// DOT ABOVE stays as it is: the toolkit lowers it only to two characters (i
// and a combining dot above), and a key is as long as its text.
void SearchTest::keyLowersEveryCodePointAsUnicodeSays()
{
    QFETCH(KeyCodePath, path);
    QHash<uint, uint> lowercase = unicodeLowercase();
    // Without this check a missing or cut-off data file would show up as a puzzling difference at
    // the first capital letter instead of as a missing file.
    QVERIFY2(lowercase.size() > 1000, "no case mappings in " KIVO_UNICODE_DATA " (Debian package unicode-data)");
    QCOMPARE(lowercase.value(0x0130), 0x0069u);
    // Once removed, value(c, c) gives U+0130 back as itself, which is what the key must hold. The
    // line before checks that the file does map it to "i", so that the exception is known to be
    // needed.
    lowercase.remove(0x0130);

    QString text;
    QString lowered;
    for (uint c = 0; c <= QChar::LastValidCodePoint; ++c) {
        // Surrogates are left out because two of them side by side would form a character that was
        // not meant. Letters that are newer than the toolkit are left out only if the file gives
        // them a small form; other unknown code points stay in and have to come through unchanged.
        if (QChar::isSurrogate(c) || (lowercase.contains(c) && !knownToTheToolkit(c)))
            continue;
        text += fromCodePoint(c);
        lowered += fromCodePoint(lowercase.value(c, c));
    }
    // The two flags are matchCase and matchYK, and a set flag turns the folding of its kind off.
    // Here case is folded and the variants stay, which compares the case tables alone with the
    // file.
    const QString caseFolded = searchKeyOf(text, false, true, path);
    QVERIFY2(caseFolded == lowered, qPrintable(firstDifference(caseFolded, lowered)));
    // Lowering and variant folding touch different letters, so the expected key can be made by
    // applying one after the other.
    const QString bothFolded = searchKeyOf(text, false, false, path);
    QVERIFY2(bothFolded == withVariantsFolded(lowered), qPrintable(firstDifference(bothFolded, withVariantsFolded(lowered))));
    const QString onlyVariants = searchKeyOf(text, true, false, path);
    QVERIFY2(onlyVariants == withVariantsFolded(text), qPrintable(firstDifference(onlyVariants, withVariantsFolded(text))));
    // With both options on nothing is folded, and the key of the whole of Unicode has to be the
    // text itself.
    QCOMPARE(searchKeyOf(text, true, true, path), text);
}

void SearchTest::keyFoldsAtEveryOffset_data()
{
    keyLowersEveryCodePointAsUnicodeSays_data();
}

// Every supplementary letter with a small form, and every letter the key folds,
// one unit apart and behind each number of plain letters up to the sixteen
// units the key is made of at once: each falls at every place in a block.
void SearchTest::keyFoldsAtEveryOffset()
{
    QFETCH(KeyCodePath, path);
    const QHash<uint, uint> lowercase = unicodeLowercase();
    QString pairs;
    QString loweredPairs;
    for (uint c = 0x10000; c <= QChar::LastValidCodePoint; ++c) {
        if (!lowercase.contains(c) || !knownToTheToolkit(c))
            continue;
        // Each letter and its "b" take three units, so letter k starts at offset + 3k. Without an
        // offset, letter 5 starts at 15: its high half is the last unit of the first block and its
        // low half the first of the next. The sixteen offsets bring every letter into that
        // position once.
        pairs += fromCodePoint(c) + QLatin1Char('b');
        loweredPairs += fromCodePoint(lowercase.value(c)) + QLatin1Char('b');
    }
    // If the data file could not be read, `pairs` would be empty and the comparisons below would
    // pass without testing a single letter.
    QVERIFY(pairs.size() > 16);
    QString variants;
    QString foldedVariants;
    for (int i = 0; i < variantLetters.size(); ++i) {
        variants += variantLetters.at(i) + QStringLiteral("b");
        foldedVariants += foldedVariantLetters.at(i) + QStringLiteral("b");
    }
    for (int offset = 0; offset < 16; ++offset) {
        // The "a" in front and the "b" between are small Latin letters, which neither kind of
        // folding changes, so they can move the letters about and appear unaltered in the expected
        // key.
        const QString before(offset, QLatin1Char('a'));
        const QString loweredKey = searchKeyOf(before + pairs, false, true, path);
        QVERIFY2(loweredKey == before + loweredPairs,
                 qPrintable(QStringLiteral("after %1: ").arg(offset) + firstDifference(loweredKey, before + loweredPairs)));
        const QString foldedKey = searchKeyOf(before + variants, true, false, path);
        QVERIFY2(foldedKey == before + foldedVariants,
                 qPrintable(QStringLiteral("after %1: ").arg(offset) + firstDifference(foldedKey, before + foldedVariants)));
    }
}

// Random texts mostly of the characters the vector code takes sixteen units at a
// time (ASCII, Arabic without its variant letters, general punctuation), with
// what it must leave to the table (variant letters, other scripts, surrogates
// lone and paired) falling now and then at any offset.
void SearchTest::keyIsTheSameOnBothCodePaths()
{
    const auto units = [](std::initializer_list<ushort> list) {
        QVector<QChar> chars;
        for (ushort c : list)
            chars.append(QChar(c));
        return chars;
    };
    // Picked for the edges. 0x40 and 0x5B lie just outside the capitals 0x41 to 0x5A, and 0x7F,
    // 0x600, 0x6FF, 0x2000 and 0x207F are the last or first units of the ranges used here, where a
    // comparison that is off by one would show.
    const QVector<QChar> common = units({0x20, 0x40, 0x41, 0x4D, 0x5A, 0x5B, 0x60, 0x61, 0x7A, 0x7F, 0x600, 0x620,
                                         0x62A, 0x642, 0x644, 0x648, 0x64B, 0x66F, 0x670, 0x672, 0x6A9, 0x6CC,
                                         0x6FF, 0x2000, 0x200C, 0x200F, 0x207F});
    // Holds the neighbours just outside those ranges: 0x80, 0x5FF, 0x700, 0x1FFF and 0x2080.
    // 0xD801 and 0xDC00 are lone surrogates, but they form a capital letter whenever one happens
    // to be drawn right after the other.
    QVector<QChar> rare = units({0x80, 0xC0, 0x130, 0x5FF, 0x700, 0x1FFF, 0x2080, 0xD801, 0xDC00, 0xFFFF});
    for (QChar letter : variantLetters)
        rare.append(letter);

    // A fixed seed, so that a failure comes back on the next run with the same standard library.
    // The generator's numbers are set by the C++ standard, but what the distributions make of them
    // is not, so another library may draw other texts.
    std::mt19937 random(20261218);
    const auto pick = [&random](const QVector<QChar> &from) {
        return from.at(std::uniform_int_distribution<int>(0, from.size() - 1)(random));
    };
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // From an empty text up to 100 units, which is six blocks of sixteen and four units over,
        // so texts shorter than a block and every length of remainder can occur.
        const int size = std::uniform_int_distribution<int>(0, 100)(random);
        // One unit in 31 on average is a rare one, so many blocks hold nothing but common units
        // while others have a single odd one in their midst.
        for (int i = 0; i < size; ++i)
            text += std::uniform_int_distribution<int>(0, 30)(random) == 0 ? pick(rare) : pick(common);
        // Counts through the four combinations: bit 0 is Match Case and bit 1 is Match Alef Hamza
        // YehKeh.
        for (int options = 0; options < 4; ++options) {
            const QString fastest = searchKeyOf(text, options & 1, options & 2, KeyCodePath::Fastest);
            const QString portable = searchKeyOf(text, options & 1, options & 2, KeyCodePath::Portable);
            QVERIFY2(fastest == portable, qPrintable(visible(text) + QStringLiteral(": ")
                                                     + firstDifference(fastest, portable)));
        }
    }
}

// Random documents, selections, find texts, options and edits of every kind
// between Find and Replace steps. Which occurrence a step selects is for the
// rows of stepsThroughDocument to say; whatever the steps, the cached key of the
// document is the key of its text (spliced in by a replacement, rebuilt after
// any other edit), what a step selects is an occurrence, the box that tells of
// none comes only when there is none, and Replace changes the text only where
// the selection was an occurrence.
void SearchTest::randomFindsAndReplacesKeepTheKeyCurrent()
{
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    // Gives 0 to bound - 1, so the bound must be at least 1. That is why callers pass a size plus
    // one, or check for an empty document first.
    auto below = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };

    // The two halves of a capital letter beyond the Basic Multilingual Plane
    // come apart and together by the edits.
    const QString symbols = QStringLiteral("aAbB \n\u2028\u00A0\u0130\U00010400\u06CC\u06A9\u0627\u0648\u0647")
                            + variantLetters;

    ModalAnswerer modals;
    bool matchCase = false;
    bool matchYK = false;
    const auto keyOf = [&](const QString &text) { return searchKeyOf(text, matchCase, matchYK); };
    bool staleDuringEdit = false;
    bool keyCurrentDuringEdit = false;
    // Records the state of the cached key at the moment the change is announced, which can't be
    // seen any more once the step has returned. It fires for every edit in this test, but the
    // values are read only after a Replace, which sets both of them anew beforehand.
    connect(ui->textEdit, &QTextEdit::textChanged, this, [&] {
        staleDuringEdit = MainWindowProbe::searchTextStale(*window);
        keyCurrentDuringEdit = MainWindowProbe::searchText(*window) == keyOf(ui->textEdit->toPlainText());
    });

    const int episodes = 250;
    const int stepsPerEpisode = 16;
    int found = 0;
    for (int episode = 0; episode < episodes; ++episode) {
        // A few symbols per document, so that occurrences are common.
        QString alphabet;
        // The draws may repeat, so a document can consist of fewer than five different symbols. A
        // surrogate half is drawn like any other unit and may come without its partner.
        for (int i = 0; i < 5; ++i)
            alphabet += symbols.at(below(symbols.size()));
        auto randomText = [&](int maxLength) {
            QString text;
            for (int n = below(maxLength + 1); n > 0; --n)
                text += alphabet.at(below(alphabet.size()));
            return text;
        };

        const QString document = randomText(24);
        ui->textEdit->setPlainText(document);
        matchCase = chance(50);
        matchYK = chance(50);
        MainWindowProbe::setMatchOptions(*window, matchCase, matchYK);
        // What the test itself knows about the cache: true once a step with a non-empty pattern
        // has run, false again after an edit or a change of options. A replacement is required to
        // patch the key only while this holds.
        bool cacheCurrent = false;

        QString findText;
        QString replacement;
        for (int step = 0; step < stepsPerEpisode; ++step) {
            if (step == 0 || chance(30)) {
                if (chance(60) && !document.isEmpty()) {
                    // Cut from the text the episode began with, not from the present one, so the
                    // find text may have disappeared through edits since. mid() shortens a piece
                    // that would reach past the end.
                    const int from = below(document.size());
                    findText = document.mid(from, 1 + below(3));
                } else {
                    findText = randomText(3);
                }
                // In a fifth of the cases the replacement begins with the find text itself, so
                // each replacement leaves a new occurrence behind. This tries the rule that the
                // search goes on beyond the inserted text.
                replacement = chance(20) ? findText + randomText(1) : randomText(3);
                ui->plainFind->setPlainText(findText);
                ui->plainReplace->setPlainText(replacement);
            }
            const int size = ui->textEdit->toPlainText().size();
            if (chance(30)) {
                // Both ends may be the document's end, hence size + 1. In the other 70 percent of
                // steps the selection left by the step before is kept, so that runs of Find and
                // Replace build on one another.
                const int anchor = below(size + 1);
                setSelection(anchor, chance(30) ? anchor : below(size + 1));
            }
            if (chance(5)) {
                matchCase = chance(50);
                matchYK = chance(50);
                MainWindowProbe::setMatchOptions(*window, matchCase, matchYK);
                cacheCurrent = false;
            }
            // Edits of every kind between searches: typing, deleting a stretch
            // (joining paragraphs, splitting surrogate pairs), pasting several
            // lines over a selection, undoing; the next search splices their key.
            for (int edits = chance(20) ? 1 + below(3) : 0; edits > 0; --edits) {
                const int length = ui->textEdit->toPlainText().size();
                const int at = below(length + 1);
                // At most what is left behind `at`; removing all of it when `at` is 0 empties the
                // document. Half of the edits remove nothing and are plain typing.
                const int removed = chance(50) ? 0 : below(length - at + 1);
                const QString typed = chance(30) ? randomText(4) : QString(alphabet.at(below(alphabet.size())));
                if (chance(10) && ui->textEdit->document()->isUndoAvailable()) {
                    ui->textEdit->undo();
                } else {
                    QTextCursor cursor(ui->textEdit->document());
                    cursor.setPosition(at);
                    cursor.setPosition(at + removed, QTextCursor::KeepAnchor);
                    cursor.insertText(typed);
                    ui->textEdit->setTextCursor(cursor);
                }
                cacheCurrent = false;
            }

            const bool replace = chance(60);
            const bool forward = chance(50);
            const QString before = ui->textEdit->toPlainText();
            const QTextCursor selection = ui->textEdit->textCursor();
            const QString context =
                QStringLiteral("seed %1, episode %2, step %3: %4 %5 in \"%6\" with selection %7-%8, find \"%9\", "
                               "replace \"%10\", matchCase %11, matchYK %12")
                    .arg(seed)
                    .arg(episode)
                    .arg(step)
                    .arg(replace ? QStringLiteral("Replace") : QStringLiteral("Find"),
                         forward ? QStringLiteral("forward") : QStringLiteral("backward"), visible(before))
                    .arg(selection.anchor())
                    .arg(selection.position())
                    .arg(visible(asPlainText(findText)), visible(asPlainText(replacement)))
                    .arg(matchCase)
                    .arg(matchYK);

            // Read back from the box rather than taken from findText, because the box turns a
            // no-break space into a space and a line separator into a line feed. The search sees
            // the converted text, and so must the expectation.
            const QString pattern = keyOf(ui->plainFind->toPlainText());
            // The selection as the plain text has it: a paragraph break in it is a line feed.
            const QString selected =
                before.mid(selection.selectionStart(), selection.selectionEnd() - selection.selectionStart());
            QString expectedText = before;
            // The text may change only if the selection as a whole has the key of the pattern.
            // With case ignored, a selected "AB" is replaced when "ab" is sought, while "AB " is
            // not. An empty pattern changes nothing.
            if (replace && !pattern.isEmpty() && !selected.isEmpty() && keyOf(selected) == pattern)
                expectedText.replace(selection.selectionStart(), selected.size(), ui->plainReplace->toPlainText());
            const int messagesBefore = modals.seen.size();
            if (replace) {
                // Both are set to the failing value first, so a replacement that altered the text
                // without announcing it could not pass on values from an earlier step.
                staleDuringEdit = true;
                keyCurrentDuringEdit = false;
                MainWindowProbe::replaceMatch(*window, forward);
            } else {
                MainWindowProbe::findMatch(*window, forward);
            }

            const QString after = ui->textEdit->toPlainText();
            QVERIFY2(after == expectedText, qPrintable(context + QStringLiteral(": \"%1\"").arg(visible(after))));
            // Judged on the text after the step, since a replacement can remove the last
            // occurrence or bring in a new one. The whole text counts, wherever the cursor is,
            // because a search wraps around.
            const bool occurs = !pattern.isEmpty() && keyOf(after).contains(pattern);
            const bool message = modals.seen.size() > messagesBefore;
            // The box has to come exactly when something was sought and nothing is there. For an
            // empty pattern neither a box nor an occurrence is expected.
            QVERIFY2(message == (!pattern.isEmpty() && !occurs), qPrintable(context));
            if (occurs) {
                const QTextCursor cursor = ui->textEdit->textCursor();
                // The anchor must come before the position whichever way the search went. The
                // length of the pattern can be added to the anchor because a key has as many units
                // as the text it stands for.
                QVERIFY2(cursor.anchor() + pattern.size() == cursor.position()
                             && keyOf(after.mid(cursor.anchor(), pattern.size())) == pattern,
                         qPrintable(context + QStringLiteral(": selection %1-%2").arg(cursor.anchor()).arg(cursor.position())));
                ++found;
            }
            // Only a replacement that began with a current key is held to this: the key must have
            // been patched by the time the change is announced, not marked stale and rebuilt by
            // the search that follows.
            if (after != before && cacheCurrent) {
                QVERIFY2(!staleDuringEdit, qPrintable(context + QStringLiteral(": the replacement marked the key stale")));
                QVERIFY2(keyCurrentDuringEdit, qPrintable(context + QStringLiteral(": the patched key is wrong")));
            }
            // A step with an empty pattern has no reason to bring the key up to date, so it says
            // nothing about the cache and leaves cacheCurrent as it was.
            if (!pattern.isEmpty()) {
                QVERIFY2(!MainWindowProbe::searchTextStale(*window), qPrintable(context));
                cacheCurrent = true;
                // The spliced key against the key of the whole text.
                QVERIFY2(MainWindowProbe::searchText(*window) == keyOf(after),
                         qPrintable(context + QStringLiteral(": cached key \"%1\"")
                                              .arg(visible(MainWindowProbe::searchText(*window)))));
            }
        }
    }
    // Guards against a run that proves little: of the 250 x 16 = 4000 steps, more than 250 must
    // have ended on an occurrence, and at least one must have shown the box.
    QVERIFY(found > episodes);
    QVERIFY(modals.seen.size() > 0);
    QCOMPARE(modals.seen.last().title, QStringLiteral("Kivo"));
    QCOMPARE(modals.seen.last().text, finishedSearching);
}

void SearchTest::stepsThroughDocument_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    // n: Find down, p: Find up, r: Replace down, R: Replace up; C and Y tick
    // Match Case and Match Alef Hamza YehKeh before the clicks that follow.
    QTest::addColumn<QString>("clicks");
    // Two numbers for each click, the anchor and the position after it, so four clicks need eight
    // numbers. C and Y add none.
    QTest::addColumn<QVector<int>>("selections");
    QTest::addColumn<QString>("finalDocument");
    QTest::addColumn<int>("messages");

    // From caret 5 the next match is at 10. The second click finds nothing after 10 and wraps to
    // 0, and the way up from 0 wraps back to 10.
    QTest::newRow("wraps around between 0 and 10")
        << "ab--------ab" << "ab" << "" << 5 << 5 << "nnp" << QVector<int>{10, 12, 0, 2, 10, 12} << "ab--------ab" << 0;
    // A search down from a selection begins one unit after the start of the selection and not at
    // its end. That is how the overlapping matches at 1 and 2 are reached, and nothing follows 2,
    // so the last click wraps to 0.
    QTest::newRow("four equal letters overlap")
        << "aaaa" << "aa" << "" << 0 << 0 << "nnnn" << QVector<int>{0, 2, 1, 3, 2, 4, 0, 2} << "aaaa" << 0;
    // The first click only selects 0-2. The second makes the text "abab ab" and goes on from 4,
    // behind what it inserted, to 5-7. The third makes "abab abab", has nothing left after 9 and
    // wraps to 0-2, the start of the text inserted first.
    QTest::newRow("inserted text is reached only after wrapping")
        << "ab ab" << "ab" << "abab" << 0 << 0 << "rrr" << QVector<int>{0, 2, 5, 7, 0, 2} << "abab abab" << 0;
    QTest::newRow("Replace up with nothing deletes and goes back")
        << "ab-ab-ab" << "ab" << "" << 6 << 8 << "RR" << QVector<int>{3, 5, 0, 2} << "ab--" << 0;
    QTest::newRow("Kaf replaces Keheh, then nothing is left")
        << "\u06A9" << "\u0643" << "x" << 0 << 1 << "r" << QVector<int>{1, 1} << "x" << 1;

    // Where a step starts from.
    QTest::newRow("Find down from a caret at a match selects it")
        << "xab" << "ab" << "" << 1 << 1 << "n" << QVector<int>{1, 3} << "xab" << 0;
    QTest::newRow("Find down from a selection starts after its start")
        << "ab ab" << "ab" << "" << 0 << 4 << "n" << QVector<int>{3, 5} << "ab ab" << 0;
    // Searching up takes the last match that starts before the caret, wherever it ends. From 3
    // that is the one at 2, which ends at 4, and from there the one at 0.
    QTest::newRow("Find up takes a match that starts before the caret, though it overlaps it")
        << "abab" << "ab" << "" << 3 << 3 << "pp" << QVector<int>{2, 4, 0, 2} << "abab" << 0;
    QTest::newRow("Find up from the start wraps to the last match")
        << "ab ab ab" << "ab" << "" << 0 << 0 << "pp" << QVector<int>{6, 8, 3, 5} << "ab ab ab" << 0;
    QTest::newRow("the only match, selected, is selected again without a box")
        << "-ab-" << "ab" << "" << 1 << 3 << "np" << QVector<int>{1, 3, 1, 3} << "-ab-" << 0;
    QTest::newRow("none: a box, and the selection stays")
        << "abc" << "x" << "y" << 1 << 2 << "nR" << QVector<int>{1, 2, 1, 2} << "abc" << 2;
    QTest::newRow("a line feed finds each paragraph break")
        << "a\nb\nc" << "\n" << "" << 0 << 0 << "nnn" << QVector<int>{1, 2, 3, 4, 1, 2} << "a\nb\nc" << 0;
    QTest::newRow("two lines across a paragraph break")
        << "end\nstart end\nstart" << "END\nsta" << "" << 0 << 0 << "nn" << QVector<int>{0, 7, 10, 17}
        << "end\nstart end\nstart" << 0;

    // What Replace replaces.
    QTest::newRow("Replace with nothing selected only finds, then replaces each and tells of none")
        << "ab ab ab" << "ab" << "x" << 0 << 0 << "rrrr" << QVector<int>{0, 2, 2, 4, 4, 6, 5, 5} << "x x x" << 1;
    QTest::newRow("Replace down of a selection that is no match only finds")
        << "ab ab" << "ab" << "x" << 0 << 1 << "r" << QVector<int>{3, 5} << "ab ab" << 0;
    QTest::newRow("Replace up of a selection that is no match finds before its start")
        << "ab ab ab" << "ab" << "x" << 4 << 5 << "R" << QVector<int>{3, 5} << "ab ab ab" << 0;
    QTest::newRow("Replace up searches on before the replacement, which holds a match")
        << "ab ab" << "ab" << "abab" << 3 << 5 << "R" << QVector<int>{0, 2} << "ab abab" << 0;
    QTest::newRow("a selection of another case is a match")
        << "AB ab" << "ab" << "x" << 0 << 2 << "r" << QVector<int>{2, 4} << "x ab" << 0;
    // With C ticked the selected "AB" has another key than "ab", so Replace leaves it alone and
    // searches on from 1, which leads to 3-5.
    QTest::newRow("with Match Case, a selection of another case is no match")
        << "AB ab" << "ab" << "x" << 0 << 2 << "Cr" << QVector<int>{3, 5} << "AB ab" << 0;
    // The selected word has the same key as the find text although its first letter differs, so
    // both words are replaced. The third click replaces the second word, leaves the caret at 9 and
    // tells that none is left.
    QTest::newRow("Keheh replaced where Kaf is written")
        << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << "\u06A9\u062A\u0627\u0628" << "book" << 0 << 0
        << "rrr" << QVector<int>{0, 4, 5, 9, 9, 9} << "book book" << 1;

    // The options.
    QTest::newRow("case ignored")
        << "Ab ab AB" << "ab" << "" << 0 << 0 << "nnn" << QVector<int>{0, 2, 3, 5, 6, 8} << "Ab ab AB" << 0;
    QTest::newRow("Match Case")
        << "Ab ab AB" << "ab" << "" << 0 << 0 << "Cnn" << QVector<int>{3, 5, 3, 5} << "Ab ab AB" << 0;
    QTest::newRow("Match Case, a small letter sought") << "Ab" << "aB" << "" << 0 << 0 << "Cn" << QVector<int>{0, 0}
                                                       << "Ab" << 1;
    QTest::newRow("Kaf and Keheh")
        << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << "\u06A9\u062A\u0627\u0628" << "" << 0 << 0 << "nn"
        << QVector<int>{0, 4, 5, 9} << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << 0;
    QTest::newRow("Kaf and Keheh, with Match Case too")
        << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << "\u0643" << "" << 0 << 0 << "Cnn"
        << QVector<int>{0, 1, 5, 6} << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << 0;
    QTest::newRow("Match Alef Hamza YehKeh: Keheh finds only itself")
        << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << "\u06A9\u062A\u0627\u0628" << "" << 0 << 0 << "Ynn"
        << QVector<int>{5, 9, 5, 9} << "\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628" << 0;
    QTest::newRow("Alef finds every form of Alef and Hamza")
        << "\u0623\u0625\u0622\u0671\u0621\u0627" << "\u0627" << "" << 0 << 0 << "nnnnnn"
        << QVector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6} << "\u0623\u0625\u0622\u0671\u0621\u0627" << 0;
    QTest::newRow("Alef with Madda finds Alef")
        << "\u0627 \u0622" << "\u0622" << "" << 0 << 0 << "nn" << QVector<int>{0, 1, 2, 3} << "\u0627 \u0622" << 0;
    QTest::newRow("Yeh, Yeh with Hamza, Alef Maksura and Farsi Yeh")
        << "\u0639\u0644\u064A \u0639\u0644\u0626 \u0639\u0644\u0649 \u0639\u0644\u06CC" << "\u0639\u0644\u064A" << ""
        << 0 << 0 << "nnnn" << QVector<int>{0, 3, 4, 7, 8, 11, 12, 15}
        << "\u0639\u0644\u064A \u0639\u0644\u0626 \u0639\u0644\u0649 \u0639\u0644\u06CC" << 0;
    QTest::newRow("Teh Marbuta and Heh, Waw with Hamza and Waw")
        << "\u0645\u0624\u0633\u0633\u0629 \u0645\u0648\u0633\u0633\u0647" << "\u0645\u0648\u0633\u0633\u0629" << ""
        << 0 << 0 << "nn" << QVector<int>{0, 5, 6, 11} << "\u0645\u0624\u0633\u0633\u0629 \u0645\u0648\u0633\u0633\u0647"
        << 0;
    // Positions count UTF-16 units: the capital takes 1 and 2, the "y" is at 3 and the small
    // letter takes 4 and 5. A match therefore selects two units.
    QTest::newRow("a supplementary capital by its small letter")
        << "x\U00010400y\U00010428" << "\U00010428" << "" << 0 << 0 << "nn" << QVector<int>{1, 3, 4, 6}
        << "x\U00010400y\U00010428" << 0;
    QTest::newRow("a supplementary small letter, with Match Case")
        << "x\U00010400y\U00010428" << "\U00010428" << "" << 0 << 0 << "Cnn" << QVector<int>{4, 6, 4, 6}
        << "x\U00010400y\U00010428" << 0;
}

void SearchTest::searchInPiecesFindsWhatTheWholeKeyFinds_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matchVariants");
    const QString capital = QString::fromUcs4(U"\U00010400"); // DESERET CAPITAL LETTER LONG I
    const QString small = QString::fromUcs4(U"\U00010428");
    QTest::newRow("matches everywhere") << QStringLiteral("ab ab-ab abab ba ab") << "ab" << false << false;
    QTest::newRow("one match, at the end") << QStringLiteral("xxxxxxxxxxxxxxxxxxxxyz") << "yz" << false << false;
    QTest::newRow("one match, at the start") << QStringLiteral("yzxxxxxxxxxxxxxxxxxx") << "yz" << false << false;
    QTest::newRow("none") << QStringLiteral("abcabcabc") << "cb" << false << false;
    QTest::newRow("longer than the document") << QStringLiteral("abc") << "abcd" << false << false;
    QTest::newRow("across paragraphs") << QStringLiteral("end\nstart end\u2029start\u2028end\nstart") << "end\nstart"
                                       << false << false;
    QTest::newRow("case ignored") << QStringLiteral("Word WORD word wOrD") << "word" << false << false;
    QTest::newRow("case matched") << QStringLiteral("Word WORD word wOrD") << "word" << true << false;
    QTest::newRow("supplementary capital by small") << capital + "a" + capital + capital + "b" + capital << small
                                                    << false << false;
    QTest::newRow("supplementary pairs") << "a" + capital + small + "a" + small + capital << small + capital
                                         << false << false;
    // The pattern is DC28 alone, the low half of the small letter. The key of the text is D801
    // DC28 D801 DC28 x, so matches are expected at 1 and 3, inside pairs. With pieces of one unit
    // this comes out right only if a piece takes account of the unit before it.
    QTest::newRow("the lowered half of a pair") << capital + capital + "x" << QString(small.at(1)) << false << false;
    // Each mark stands for one unit in the plain text too, so positions do not shift. The pattern
    // is expected at 0, written with a no-break space and a line separator, and again at 10, with
    // an ordinary space and line feed.
    QTest::newRow("marks read as line feeds and spaces")
        << QStringLiteral("a\u00A0b\u2028c\uFDD0d\uFDD1e\u2029a b\nc A\u00A0B") << QStringLiteral("a b\nc") << false << false;
    // With the variants matched nothing is folded, so Kaf and Keheh differ here and the second
    // word, at 5, is the only match.
    QTest::newRow("letter variants")
        << QStringLiteral("\u0643\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628 \u0643\u062A\u0623\u0628")
        << QStringLiteral("\u06A9\u062A\u0627\u0628") << false << true;
}

// Read a piece at a time, from every place and in both directions, a document
// gives the match a search of its whole key gives.
void SearchTest::searchInPiecesFindsWhatTheWholeKeyFinds()
{
    QFETCH(QString, document);
    QFETCH(QString, findText);
    QFETCH(bool, matchCase);
    QFETCH(bool, matchVariants);
    // Put in by the toolkit, and built at once as a file is loaded, when the
    // document's buffer is its raw text.
    QTextDocument typed;
    typed.setPlainText(document);
    QTextDocument built;
    built.setUndoRedoEnabled(false);
    // When the bulk builder does not take the text, the loop below uses the typed document twice
    // instead of the half-built one.
    const bool bulk = buildPlainDocument(&built, document);
    const QString key = searchKeyOf(typed.toPlainText(), matchCase, matchVariants);
    const QString pattern = searchKeyOf(findText, matchCase, matchVariants);
    // Goes one past the end of the key, so that a start behind the last unit is tried too.
    // Searching forward from there must act like a wrap to the beginning.
    for (int from = 0; from <= key.size() + 1; ++from) {
        int forward = from > key.size() ? -1 : key.indexOf(pattern, from);
        if (forward < 0)
            forward = key.indexOf(pattern, 0);
        // lastIndexOf() takes the last place where a match may start, so from - 1 means a start
        // before `from`. For 0 this becomes -1, which Qt reads as the last character, and the
        // search wraps by itself without the fallback below.
        int backward = key.lastIndexOf(pattern, from - 1);
        if (backward < 0)
            backward = key.lastIndexOf(pattern, -1);
        // One unit is the hardest case, since every match and every surrogate pair then crosses
        // the border between pieces. 1 << 20 is larger than each of these documents, which are
        // then read in one piece.
        for (int pieceUnits : {1, 2, 3, 5, 8, 1 << 20}) {
            for (const QTextDocument *text : {&typed, bulk ? &built : &typed}) {
                const QString where = QStringLiteral("from %1, pieces of %2, %3")
                                          .arg(from).arg(pieceUnits)
                                          .arg(text == &built ? QStringLiteral("built") : QStringLiteral("typed"));
                // The finders get the pattern as a finished key but the document as raw text, so
                // they have to fold what they read in the same way as the key did.
                QVERIFY2(findInDocument(*text, pattern, from, true, matchCase, matchVariants, pieceUnits) == forward,
                         qPrintable(where + QStringLiteral(", forward")));
                QVERIFY2(findInDocument(*text, pattern, from, false, matchCase, matchVariants, pieceUnits) == backward,
                         qPrintable(where + QStringLiteral(", backward")));
                QVERIFY2(findInShortestTurns(*text, pattern, from, true, matchCase, matchVariants, pieceUnits)
                             == forward,
                         qPrintable(where + QStringLiteral(", forward, in turns")));
                QVERIFY2(findInShortestTurns(*text, pattern, from, false, matchCase, matchVariants, pieceUnits)
                             == backward,
                         qPrintable(where + QStringLiteral(", backward, in turns")));
            }
        }
    }
}

// Through the panel's buttons, from a document that was loaded unmodified.
void SearchTest::stepsThroughDocument()
{
    QFETCH(QString, document);
    QFETCH(QString, findText);
    QFETCH(QString, replacement);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, clicks);
    QFETCH(QVector<int>, selections);
    QFETCH(QString, finalDocument);
    QFETCH(int, messages);

    loadDocument(document);
    if (QTest::currentTestFailed())
        return;
    ui->plainFind->setPlainText(findText);
    ui->plainReplace->setPlainText(replacement);
    setSelection(anchor, position);
    ModalAnswerer modals;

    bool matchCase = false;
    bool matchYK = false;
    int step = 0;
    for (QChar c : clicks) {
        const char click = c.toLatin1();
        // Ticks add up and stay for the rest of the row. They don't count as a step, so `step`
        // keeps pointing at the selection expected from the next button.
        if (click == 'C' || click == 'Y') {
            matchCase = matchCase || click == 'C';
            matchYK = matchYK || click == 'Y';
            MainWindowProbe::setMatchOptions(*window, matchCase, matchYK);
            continue;
        }
        QPushButton *button = click == 'n' ? ui->pushNext
                              : click == 'p' ? ui->pushPrev
                              : click == 'r' ? ui->pushReplace
                                             : ui->pushReplacePrev;
        button->click();
        const QTextCursor cursor = ui->textEdit->textCursor();
        // If the row lists too few numbers, mid() returns fewer than two and the comparison fails.
        // Too many are caught by the check of the size after the loop.
        QVERIFY2(QVector<int>({cursor.anchor(), cursor.position()}) == selections.mid(2 * step, 2),
                 qPrintable(QStringLiteral("click %1: %2-%3").arg(step + 1).arg(cursor.anchor()).arg(cursor.position())));
        ++step;
    }
    QCOMPARE(2 * step, selections.size());
    QCOMPARE(ui->textEdit->toPlainText(), finalDocument);
    QCOMPARE(modals.seen.size(), messages);
    // Searching alone must leave a loaded document unmodified, and a replacement must mark it. The
    // star at the start of the title has to follow the same rule.
    QCOMPARE(MainWindowProbe::modified(*window), finalDocument != document);
    QCOMPARE(window->windowTitle().startsWith(QLatin1Char('*')), finalDocument != document);
}

void SearchTest::notFoundMessage()
{
    ui->textEdit->setPlainText(QStringLiteral("abc"));
    ui->plainFind->setPlainText(QStringLiteral("x"));
    setSelection(1, 2);
    ModalAnswerer modals;

    ui->pushNext->click();
    QCOMPARE(modals.seen.size(), 1);
    QCOMPARE(modals.seen.first().title, QStringLiteral("Kivo"));
    QCOMPARE(modals.seen.first().text, finishedSearching);
    QCOMPARE(modals.seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(modals.seen.first().icon, QMessageBox::Information);
    QCOMPARE(ui->textEdit->textCursor().anchor(), 1);
    QCOMPARE(ui->textEdit->textCursor().position(), 2);
    // A search that finds nothing still leaves the key it built in the cache, so the next one need
    // not build it again.
    QVERIFY(!MainWindowProbe::searchTextStale(*window));
}

void SearchTest::searchInTurnsHoldsInputBack_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("editBetweenTurns");
    QTest::addColumn<bool>("saveAfterTyping");
    QTest::addColumn<QString>("finalStart"); // in place of "needle and"
    QTest::addColumn<int>("messages");
    // The only match is behind the cursor, the last piece a forward search reads.
    QTest::newRow("typing replaces the match found") << "needle" << false << false << "xy and" << 0;
    // Nothing is found, so the caret stays at 6 and the typing goes in between "needle" and "
    // and". In the row above, the match 0-6 is selected by then and the same typing takes its
    // place.
    QTest::newRow("typing follows the box that tells of none") << "absent" << false << false << "needlexy and" << 1;
    // The "!" goes in at 6 and moves the caret to 7. As the search stops without selecting
    // "needle", the held typing lands behind the "!" and replaces nothing.
    QTest::newRow("an edit between turns stops the search") << "needle" << true << false << "needle!xy and" << 0;
    QTest::newRow("a save waits for the match and the typing") << "needle" << false << true << "xy and" << 0;
}

// A large document's search that goes on between the window's turns holds back
// what is typed meanwhile until its result is shown; it stops, showing none,
// when the document changes under it.
void SearchTest::searchInTurnsHoldsInputBack()
{
    QFETCH(QString, findText);
    QFETCH(bool, editBetweenTurns);
    QFETCH(bool, saveAfterTyping);
    QFETCH(QString, finalStart);
    QFETCH(int, messages);

    // The first line has 16 units and the others 6290, so 6306 in all, enough for the search to be
    // still under way when the click returns, as the checks below require.
    QString text = QStringLiteral("needle and more\n");
    for (int line = 0; line < 400; ++line)
        text += QStringLiteral("line %1 of hay\n").arg(line);
    loadDocument(text);
    if (QTest::currentTestFailed())
        return;
    // A turn searches one piece in each thread.
    MainWindowProbe::searchInPieces(*window, 1000, 4, std::chrono::nanoseconds(0));
    ui->plainFind->setPlainText(findText);
    // The caret stands right behind "needle", so the search has to go through all the rest and
    // wrap before it can reach the match at 0.
    setSelection(6, 6);
    ModalAnswerer modals;

    ui->pushNext->click();
    // The click has returned with the search unfinished: nothing is selected yet, and the override
    // cursor is there to show that work is going on.
    QVERIFY(!ui->textEdit->textCursor().hasSelection());
    QVERIFY(QGuiApplication::overrideCursor());
    if (editBetweenTurns)
        ui->textEdit->textCursor().insertText(QStringLiteral("!"));
    QTest::keyClicks(ui->textEdit, QStringLiteral("xy"));
    // The letters are held, not lost: they must be missing now and present at the end. No line of
    // the text contains "xy" itself, so finding it could only mean that the typing went in too
    // early.
    QVERIFY(!ui->textEdit->toPlainText().contains(QStringLiteral("xy")));
    if (saveAfterTyping) {
        // The file is read straight after the trigger, with no event loop in between. Saving
        // therefore has to finish the search and put in the held typing before it writes, or the
        // file would lack both.
        ui->actionSave->trigger();
        QCOMPARE(QString::fromUtf8(readBytes(dir->filePath(QStringLiteral("document.txt")))),
                 finalStart + text.mid(10));
    }

    // Runs the event loop until the text is as expected or the time is up, which gives the search
    // its further turns. Units 0 to 9 are "needle and", so mid(10) is the unchanged rest.
    QTRY_COMPARE(ui->textEdit->toPlainText(), finalStart + text.mid(10));
    QCOMPARE(modals.seen.size(), messages);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void SearchTest::panelSeedsFindBox_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("previousFind");
    QTest::addColumn<QString>("expectedFind");
    QTest::addColumn<int>("lines");

    // Selected from right to left, 10 back to 6: the word must arrive in the box the same as if it
    // had been selected forwards.
    QTest::newRow("one word") << "alpha beta gamma" << 10 << 6 << "old" << "beta" << 1;
    // A selection holds its paragraph break as a separator character and not as a line feed, so
    // the count of two blocks shows that the box received a real break.
    QTest::newRow("two paragraphs") << "one\ntwo\nthree" << 0 << 7 << "" << "one\ntwo" << 2;
    QTest::newRow("nothing selected keeps the find text") << "alpha" << 2 << 2 << "old" << "old" << 1;
    QTest::newRow("nothing selected, empty find box") << "alpha" << 2 << 2 << "" << "" << 1;
}

void SearchTest::panelSeedsFindBox()
{
    QFETCH(QString, document);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, previousFind);
    QFETCH(QString, expectedFind);
    QFETCH(int, lines);

    // The window has to be shown first, since isVisible() is false for any widget whose window is
    // hidden. Hiding the dock after that makes sure that it is the action which brings it back.
    window->show();
    ui->dockWidget_2->hide();
    ui->textEdit->setPlainText(document);
    ui->plainFind->setPlainText(previousFind);
    setSelection(anchor, position);

    ui->actionFind->trigger();
    QVERIFY(ui->dockWidget_2->isVisible());
    QCOMPARE(ui->plainFind->toPlainText(), expectedFind);
    QCOMPARE(ui->plainFind->document()->blockCount(), lines);
    const QTextCursor findCursor = ui->plainFind->textCursor();
    // The whole find text must be selected, so that typing straight away replaces it.
    QCOMPARE(findCursor.selectionStart(), 0);
    QCOMPARE(findCursor.selectionEnd(), expectedFind.size());
    // Asks the window which of its widgets would have the focus. hasFocus() would also need the
    // window to be the active one, which a test run can't count on.
    QCOMPARE(ui->plainFind->window()->focusWidget(), ui->plainFind);
    const bool enabled = !expectedFind.isEmpty();
    for (QPushButton *button : {ui->pushNext, ui->pushPrev, ui->pushReplace, ui->pushReplacePrev})
        QCOMPARE(button->isEnabled(), enabled);
    QVERIFY(ui->pushMatch->isVisible());
    QVERIFY(ui->pushMatch->isEnabled());
    QVERIFY(!ui->pushFindAll->isVisible());
    QVERIFY(!ui->pushReplaceAll->isVisible());
}

void SearchTest::buttonsFollowFindBox_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("cleared") << "" << false;
    QTest::newRow("only a line break") << "\n" << true;
    QTest::newRow("a word") << "kivo" << true;
}

void SearchTest::buttonsFollowFindBox()
{
    QFETCH(QString, findText);
    QFETCH(bool, enabled);

    const QList<QPushButton *> buttons = {ui->pushNext, ui->pushPrev, ui->pushReplace, ui->pushReplacePrev};
    for (QPushButton *button : buttons)
        QVERIFY(!button->isEnabled());
    // Puts something in first, so that the buttons have been enabled once. The row that clears the
    // box then tests that they are disabled again and not merely that they began that way.
    ui->plainFind->setPlainText(QStringLiteral("x"));
    ui->plainFind->setPlainText(findText);
    for (QPushButton *button : buttons)
        QCOMPARE(button->isEnabled(), enabled);
    QVERIFY(ui->pushMatch->isEnabled());
}

void SearchTest::matchDialog_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matchYK");
    QTest::addColumn<bool>("clickCase");
    QTest::addColumn<bool>("clickYK");
    QTest::addColumn<QString>("closeWith");
    QTest::addColumn<bool>("expectedCase");
    QTest::addColumn<bool>("expectedYK");
    // The key goes stale exactly in the rows where OK or Return leaves an option different from
    // before. Confirming without a change, or dismissing the dialog after clicks, must keep it.
    QTest::addColumn<bool>("expectedStale");

    QTest::newRow("OK without changes") << false << false << false << false << "ok" << false << false << false;
    QTest::newRow("OK ticks Match Case") << false << false << true << false << "ok" << true << false << true;
    QTest::newRow("OK clears Match Alef Hamza YehKeh")
        << false << true << false << true << "ok" << false << false << true;
    QTest::newRow("OK toggles both") << true << true << true << true << "ok" << false << false << true;
    QTest::newRow("Cancel") << false << false << true << true << "cancel" << false << false << false;
    QTest::newRow("Escape") << true << false << true << false << "escape" << true << false << false;
    QTest::newRow("Return") << false << false << false << true << "return" << false << true << true;
}

void SearchTest::matchDialog()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, matchYK);
    QFETCH(bool, clickCase);
    QFETCH(bool, clickYK);
    QFETCH(QString, closeWith);
    QFETCH(bool, expectedCase);
    QFETCH(bool, expectedYK);
    QFETCH(bool, expectedStale);

    ui->textEdit->setPlainText(QStringLiteral("a"));
    ui->plainFind->setPlainText(QStringLiteral("a"));
    MainWindowProbe::setMatchOptions(*window, matchCase, matchYK);
    // The search builds the key, so that it is current before the dialog opens and a stale one
    // afterwards can only come from the dialog.
    MainWindowProbe::findMatch(*window, true);
    QVERIFY(!MainWindowProbe::searchTextStale(*window));

    // Observed while the dialog runs, checked once it has closed: a failed
    // check inside would leave the dialog open.
    struct Observed
    {
        // These starting values are ones the checks below reject, hasParent = true among them, so
        // a dialog that was not looked at can't pass for a correct one.
        bool isMatchDialog = false;
        QString title;
        Qt::WindowType type = Qt::Widget;
        bool modal = false;
        Qt::WindowModality modality = Qt::NonModal;
        bool hasParent = true;
        bool caseShown = false;
        bool ykShown = false;
    } seen;
    // Turns null by itself when the dialog is destroyed, which is how the check at the end sees
    // that the dialog did not outlive its use.
    QPointer<QWidget> dialog;
    bool answered = false;
    ModalAnswerer modals;
    modals.answerWith([&](QWidget *modal) {
        dialog = modal;
        // Sets the first six members in the order of their declaration and puts the last two back
        // to false, so caseShown and ykShown have to be filled in after this line.
        seen = {qobject_cast<qMatch *>(modal) != nullptr, modal->windowTitle(), modal->windowType(),
                modal->isModal(), modal->windowModality(), modal->parent() != nullptr};
        auto *chkCase = modal->findChild<QCheckBox *>(QStringLiteral("chkCase"));
        auto *chkYK = modal->findChild<QCheckBox *>(QStringLiteral("chkYK"));
        auto *buttonBox = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!chkCase || !chkYK || !buttonBox)
            return;
        // Read before the clicks below, because these must show the options as the window handed
        // them over.
        seen.caseShown = chkCase->isChecked();
        seen.ykShown = chkYK->isChecked();
        if (clickCase)
            chkCase->click();
        if (clickYK)
            chkYK->click();
        // Set before the dialog is closed, once the boxes were found and the clicks made. If a
        // widget is missing, it stays false and the first check after the dialog fails.
        answered = true;
        if (closeWith == QLatin1String("ok"))
            buttonBox->button(QDialogButtonBox::Ok)->click();
        else if (closeWith == QLatin1String("cancel"))
            buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (closeWith == QLatin1String("return"))
            QTest::keyClick(modal, Qt::Key_Return);
        else
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    ui->pushMatch->click();

    QVERIFY(answered);
    QVERIFY(seen.isMatchDialog);
    QCOMPARE(seen.title, QStringLiteral("Match"));
    QCOMPARE(seen.type, Qt::Tool);
    QVERIFY(seen.modal);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(!seen.hasParent);
    QCOMPARE(seen.caseShown, matchCase);
    QCOMPARE(seen.ykShown, matchYK);
    QVERIFY2(!dialog, "the dialog outlives its use");
    QCOMPARE(MainWindowProbe::matchCase(*window), expectedCase);
    QCOMPARE(MainWindowProbe::matchYK(*window), expectedYK);
    QCOMPARE(MainWindowProbe::searchTextStale(*window), expectedStale);
}

// The moc output is included below because SearchTest is declared in a .cpp file: its meta-object
// code needs the full class definition, which no header offers.
KIVO_TEST_MAIN(SearchTest)
#include "tst_search.moc"
