// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "document/textfile.h"
#include "testsupport.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A generated file and the bytes that loading and saving it must give back.
struct GeneratedFile
{
    QByteArray bytes;
    QByteArray expected;
};

enum class Content { CorpusLines, EveryPlane, SpecialCharacters, Mixed, LongLine };

// Characters that text handling tends to get wrong.
const char32_t specialCharacters[] = {
    0x00A0, 0x2028, 0x2029, 0x200C, 0x200F, 0x200E, 0x0000, 0xFDD0, 0xFDD1, 0xFFFE, 0xFFFF,
    0xFEFF, 0x0009, 0x000B, 0x000C, 0x0085, 0xFFFC, 0xFFFD, 0x10FFFF, 0x1F600, 0x06CC, 0x0643,
    '\r', '\n', 'a',
};

QStringList corpusLines()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds files piece by piece and, beside each, what the editor must write back:
// a byte-order mark is dropped; line ends all of one kind (LF, CR LF or a lone
// CR) stay that kind, unless there was a mark, and mixed ones become the
// platform's line end; U+2029
// PARAGRAPH SEPARATOR and the noncharacters U+FDD0 and U+FDD1, which the text
// document uses as its paragraph and frame marks, become paragraph breaks and so
// line ends too. Every other character comes back as it was.
class FileGenerator
{
public:
    FileGenerator(quint32 seed, const QStringList &corpus) : random(seed), corpus(corpus) {}

    GeneratedFile next(Content content)
    {
        text.clear();
        expected.clear();
        afterCr = false;
        lineFeeds = 0;
        crLfs = 0;
        carriageReturns = 0;
        switch (content) {
        case Content::CorpusLines:
            addCorpusLines();
            break;
        case Content::EveryPlane:
            for (int n = bounded(300); n > 0; --n)
                addCharacter(anyCodePoint());
            break;
        case Content::SpecialCharacters:
            for (int n = bounded(200); n > 0; --n)
                addCharacter(specialCharacters[bounded(std::size(specialCharacters))]);
            break;
        case Content::Mixed:
            addMixed();
            break;
        case Content::LongLine:
            addLongLine();
            break;
        }
        return encoded();
    }

private:
    int bounded(int limit) { return int(random.bounded(quint32(limit))); }

    char32_t anyCodePoint()
    {
        for (;;) {
            const char32_t c = char32_t(bounded(17) << 16 | bounded(0x10000));
            if (!QChar::isSurrogate(c))
                return c;
        }
    }

    char32_t specialCharacterWithinLine()
    {
        for (;;) {
            const char32_t c = specialCharacters[bounded(std::size(specialCharacters))];
            if (c != '\r' && c != '\n' && c != QChar::ParagraphSeparator && c != 0xFDD0 && c != 0xFDD1)
                return c;
        }
    }

    void addText(const QString &piece)
    {
        for (int i = 0; i < piece.size(); ++i) {
            char32_t c = piece.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), piece.at(++i).unicode());
            addCharacter(c);
        }
    }

    static void append(QString &to, char32_t c)
    {
        if (QChar::requiresSurrogates(c)) {
            to += QChar(QChar::highSurrogate(c));
            to += QChar(QChar::lowSurrogate(c));
        } else {
            to += QChar(char16_t(c));
        }
    }

    void addCharacter(char32_t c)
    {
        append(text, c);
        if (c == '\n') {
            if (afterCr) {
                --carriageReturns;
                ++crLfs;
            } else {
                ++lineFeeds;
                expected += QLatin1Char('\n');
            }
        } else if (c == '\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1) {
            carriageReturns += int(c == '\r');
            expected += QLatin1Char('\n');
        } else {
            append(expected, c);
        }
        afterCr = c == '\r';
    }

    void addLineEnd()
    {
        static const char *const lineEnds[] = {"\n", "\n", "\n", "\r\n", "\r"};
        for (const char *c = lineEnds[bounded(5)]; *c; ++c)
            addCharacter(char32_t(*c));
    }

    void addCorpusLines()
    {
        for (int n = bounded(60); n > 0; --n) {
            addText(corpus.at(bounded(corpus.size())));
            if (n > 1 || bounded(2))
                addLineEnd();
        }
    }

    void addMixed()
    {
        for (int n = bounded(120); n > 0; --n) {
            switch (bounded(4)) {
            case 0:
                addText(corpus.at(bounded(corpus.size())).left(bounded(40)));
                break;
            case 1:
                addCharacter(anyCodePoint());
                break;
            case 2:
                addCharacter(specialCharacters[bounded(std::size(specialCharacters))]);
                break;
            default:
                addLineEnd();
            }
        }
    }

    void addLongLine()
    {
        while (text.size() < 1024 * 1024) {
            addText(corpus.at(bounded(corpus.size())));
            addCharacter(bounded(2) ? U' ' : specialCharacterWithinLine());
        }
    }

    QString savedLineEnd(bool marked) const
    {
        if (marked || int(lineFeeds > 0) + int(crLfs > 0) + int(carriageReturns > 0) != 1)
            return QString::fromLatin1(nativeLineEnd());
        return QLatin1String(lineFeeds > 0 ? "\n" : crLfs > 0 ? "\r\n" : "\r");
    }

    // The text as a UTF-8 file, with or without a byte-order mark, or with the
    // mark of UTF-16 or UTF-32.
    GeneratedFile encoded()
    {
        const QChar mark(QChar::ByteOrderMark);
        const int choice = bounded(20);
        // Without a mark of its own, a leading U+FEFF is taken for one.
        expected.replace(QLatin1Char('\n'), savedLineEnd(choice >= 14 || text.startsWith(mark)));
        if (choice < 14) {
            if (text.startsWith(mark))
                expected.remove(0, 1);
            return {text.toUtf8(), expected.toUtf8()};
        }
        if (choice < 16)
            return {(mark + text).toUtf8(), expected.toUtf8()};
        // FF FE 00 00 is the mark of UTF-32 LE: in UTF-16 LE no file can start with U+0000.
        const bool bigEndian = choice % 2 || text.startsWith(QChar(0));
        if (choice < 18)
            return {utf16(mark + text, bigEndian), expected.toUtf8()};
        return {utf32(mark + text, bigEndian), expected.toUtf8()};
    }

    static QByteArray utf16(const QString &text, bool bigEndian)
    {
        QByteArray bytes;
        for (QChar unit : text)
            appendUnit(bytes, unit.unicode(), 2, bigEndian);
        return bytes;
    }

    static QByteArray utf32(const QString &text, bool bigEndian)
    {
        QByteArray bytes;
        for (uint c : text.toUcs4())
            appendUnit(bytes, c, 4, bigEndian);
        return bytes;
    }

    static void appendUnit(QByteArray &bytes, uint unit, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i)
            bytes += char(unit >> (8 * (bigEndian ? size - 1 - i : i)));
    }

    QRandomGenerator random;
    const QStringList &corpus;
    QString text;
    QString expected; // what saving must write, still as text; LF for each line end until encoded()
    bool afterCr = false;
    int lineFeeds = 0; // lone ones
    int crLfs = 0;
    int carriageReturns = 0; // lone ones
};

// The line end of a file whose line ends are of one kind; the platform's
// where it has none.
QByteArray lineEndIn(const QByteArray &bytes)
{
    if (bytes.contains("\r\n"))
        return "\r\n";
    if (bytes.contains('\r'))
        return "\r";
    return bytes.contains('\n') ? QByteArray("\n") : nativeLineEnd();
}

QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    int at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    const int from = qMax(0, at - 8);
    return QStringLiteral("sizes %1 and %2, first difference at byte %3: %4 instead of %5")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(QString::fromLatin1(actual.mid(from, 24).toHex(' ')),
             QString::fromLatin1(expected.mid(from, 24).toHex(' ')));
}

} // namespace

Q_DECLARE_METATYPE(Content)

class RoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void throughTheDocument_data();
    void throughTheDocument();
    void throughTheMainWindow_data();
    void throughTheMainWindow();
    void fileKeepsItsForm_data();
    void fileKeepsItsForm();

private:
    void addContents(int files, int longLines);

    QStringList corpus;
};

void RoundTripTest::initTestCase()
{
    corpus = corpusLines();
    QVERIFY(!corpus.isEmpty());
}

void RoundTripTest::addContents(int files, int longLines)
{
    QTest::addColumn<Content>("content");
    QTest::addColumn<int>("count");

    QTest::newRow("corpus lines") << Content::CorpusLines << files;
    QTest::newRow("code points of every plane") << Content::EveryPlane << files;
    QTest::newRow("special characters") << Content::SpecialCharacters << files;
    QTest::newRow("all of them mixed") << Content::Mixed << files;
    if (longLines > 0)
        QTest::newRow("lines of 1 MB") << Content::LongLine << longLines;
}

void RoundTripTest::throughTheDocument_data()
{
    addContents(1000, 4);
}

// Decoded, put in the editor the way loading does and written the way saving
// does: the file's bytes come back.
void RoundTripTest::throughTheDocument()
{
    QFETCH(Content, content);
    QFETCH(int, count);
    FileGenerator generator(quint32(content) + 1, corpus);
    QTextEdit edit;
    for (int i = 0; i < count; ++i) {
        const GeneratedFile file = generator.next(content);
        const DecodedText decoded = decodeFile(file.bytes);
        edit.setPlainText(decoded.text);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QVERIFY(writeDocumentText(&written, *edit.document(), saveFormatFor(decoded.encoding, decoded.form).lineEnd));
        QVERIFY2(written.data() == file.expected,
                 qPrintable(QStringLiteral("file %1: ").arg(i) + firstDifference(written.data(), file.expected)));
    }
}

// Lines of 1 MB cost the editor's layout seconds each, and only the decoding and
// writing that the other test covers can break them.
void RoundTripTest::throughTheMainWindow_data()
{
    addContents(8, 0);
}

// The whole way: loaded, the layout mode applied as at start-up, saved with
// the Save action over the file.
void RoundTripTest::throughTheMainWindow()
{
    QFETCH(Content, content);
    QFETCH(int, count);
    FileGenerator generator(quint32(content) + 100, corpus);
    QTemporaryDir dir;
    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    for (int i = 0; i < count; ++i) {
        const GeneratedFile file = generator.next(content);
        const QString path = dir.filePath(QStringLiteral("%1.txt").arg(i));
        QVERIFY(writeBytes(path, file.bytes));
        window.loadFile(path);
        QCOMPARE(MainWindowProbe::currentFile(window), path);
        window.setLayoutMode(1 + i % 3);
        ui->actionSave->trigger();
        QVERIFY(!MainWindowProbe::modified(window));
        const QByteArray saved = readBytes(path);
        QVERIFY2(saved == file.expected, qPrintable(QStringLiteral("file %1: ").arg(i) + firstDifference(saved, file.expected)));
    }
}

void RoundTripTest::fileKeepsItsForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("unedited"); // what a save writes before and after an edit at the start
    QTest::addColumn<QStringList>("notice"); // what the bar says at open
    QTest::addColumn<QStringList>("stale"); // and no longer says after the first save
    QTest::addColumn<bool>("binaryLike");

    const auto row = [](const char *name, const QByteArray &bytes, const QByteArray &unedited,
                        const QStringList &notice = {}, const QStringList &stale = {}, bool binaryLike = false) {
        QTest::newRow(name) << bytes << unedited << notice << stale << binaryLike;
    };
    const QByteArray native = nativeLineEnd();
    const QString nativeName = native == "\n" ? QStringLiteral("LF") : QStringLiteral("CR LF");
    const QByteArray nul(1, '\0');
    const QStringList mixed{"mixed"};

    row("utf-8 lf", "a\nb\n", "a\nb\n");
    row("utf-8 crlf", "a\r\nb\r\n", "a\r\nb\r\n");
    row("utf-8 cr", "a\rb\r", "a\rb\r");
    row("no line end", "abc", "abc");
    row("utf-8 mixed", "a\r\nb\nc\rd", "a" + native + "b" + native + "c" + native + "d",
        {"has mixed line ends", "saving writes " + nativeName}, mixed);
    row("utf-8 with bom", "\xEF\xBB\xBF" "a\nb", "a\nb", {"starts with a byte-order mark; saving writes none."},
        {"byte-order mark"});
    row("utf-8 with bom, crlf", "\xEF\xBB\xBF" "a\r\nb", "a" + native + "b",
        {"byte-order mark and has CR LF line ends", "saving writes no mark, and LF line ends"}, {"byte-order mark"});
    row("utf-8 with bom, mixed", "\xEF\xBB\xBF" "a\r\nb\n", "a" + native + "b" + native,
        {"byte-order mark", "mixed line ends", "writes no mark"}, {"byte-order mark", "mixed"});
    row("utf-16 le, crlf", QByteArray("\xFF\xFE" "a\0\r\0\n\0\x27\x06", 10), "a" + native + "\xD8\xA7",
        {"is " + isolated("UTF-16") + " with CR LF line ends", "saving writes UTF-8 with LF line ends"}, {"UTF-16"});
    row("utf-16 be", QByteArray("\xFE\xFF\0a\0\n\x06\x27", 8), "a\n\xD8\xA7",
        {"is " + isolated("UTF-16") + "; saving writes UTF-8."}, {"UTF-16"});
    row("utf-32, mixed", QByteArray("\xFF\xFE\0\0" "a\0\0\0\r\0\0\0b\0\0\0\n\0\0\0", 20), "a" + native + "b" + native,
        {"is " + isolated("UTF-32") + " and has mixed line ends", "saving writes UTF-8 with"}, {"UTF-32", "mixed"});
    row("windows-1256 crlf", "\xD3\xE1\xC7\xE3\r\n\xC8\r\n", "\xD3\xE1\xC7\xE3\r\n\xC8\r\n",
        {"read as Windows-1256", "saved back in it, with its CR LF line ends"});
    row("windows-1256 lf", "\xD3\xE1\xC7\xE3\n", "\xD3\xE1\xC7\xE3\n",
        {"read as Windows-1256; it is saved back in it."});
    row("windows-1256 mixed", "\xC7\r\n\xC8\r", "\xC7" + native + "\xC8" + native,
        {"read as Windows-1256", "in place of its mixed ones"}, mixed);
    row("binary-like, lone cr among lf", "a" + nul + "b\rc\n", "a" + nul + "b" + native + "c" + native,
        {"not a text file", "read-only", "changes some of its bytes", "mixed line ends"}, {"mixed", "changes"}, true);
    row("binary-like, lone cr", "a" + nul + "b\rc\r", "a" + nul + "b\rc\r",
        {"not a text file", "read-only", "keeps it byte for byte"}, {}, true);
    row("binary-like, exact", nul + nul + "a\nb" + nul + "\n", nul + nul + "a\nb" + nul + "\n",
        {"not a text file", "read-only", "keeps it byte for byte"}, {}, true);
    row("binary-like windows-1256", "\x90" + nul + "\xFF\r\n", "\x90" + nul + "\xFF\r\n",
        {"not a text file", "keeps it byte for byte", "Windows-1256"}, {}, true);
    row("binary-like utf-16", QByteArray("\xFF\xFE" "a\0\0\0", 6), "a" + nul,
        {"not a text file", "changes some of its bytes", "UTF-16"}, {"UTF-16", "changes"}, true);
}

// Loaded, saved unedited, then given a line at the start and saved again: what
// the file was written in stays unless the bar said at open that saving changes
// it, and a file without line ends gets the platform's. What is not text opens
// read-only, and the bar says that it is kept byte for byte only where it is.
void RoundTripTest::fileKeepsItsForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, unedited);
    QFETCH(QStringList, notice);
    QFETCH(QStringList, stale);
    QFETCH(bool, binaryLike);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.txt"));
    QVERIFY(writeBytes(path, bytes));
    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    MessageBar *bar = window.findChild<MessageBar *>();
    window.show();
    window.loadFile(path);

    const QString said = bar->message();
    if (notice.isEmpty())
        QCOMPARE(said, QString());
    for (const QString &words : qAsConst(notice))
        QVERIFY2(said.contains(path) && said.contains(words), qPrintable(said));
    QCOMPARE(said.contains(QLatin1String("byte for byte")), binaryLike && unedited == bytes);
    QCOMPARE(ui->textEdit->isReadOnly(), binaryLike);
    if (binaryLike) {
        // A command that would change the text says again why it does not.
        bar->clearMessage();
        ui->actionRight_to_left_mark->trigger();
        QCOMPARE(bar->message(), said);
    }

    ui->actionSave->trigger();
    QVERIFY(!MainWindowProbe::modified(window));
    QCOMPARE(readBytes(path), unedited);
    for (const QString &words : qAsConst(stale))
        QVERIFY2(!bar->message().contains(words), qPrintable(bar->message()));
    if (binaryLike) {
        QVERIFY2(bar->message().contains(QLatin1String("keeps it byte for byte")), qPrintable(bar->message()));
        auto *editAnyway = bar->findChild<QToolButton *>(QStringLiteral("messageAction"));
        QVERIFY(editAnyway);
        QTRY_VERIFY(editAnyway->isVisible()); // shown from the event loop when the bar was shown already
        editAnyway->click();
        QVERIFY(!ui->textEdit->isReadOnly());
    }

    ui->textEdit->moveCursor(QTextCursor::Start);
    QTest::keyClick(ui->textEdit, Qt::Key_X);
    QTest::keyClick(ui->textEdit, Qt::Key_Return);
    ui->actionSave->trigger();
    QCOMPARE(readBytes(path), "x" + lineEndIn(unedited) + unedited);
}

KIVO_TEST_MAIN(RoundTripTest)
#include "tst_roundtrip.moc"
