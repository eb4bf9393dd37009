// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/textfile.h"
#include "document/windows1256.h"
#include "testsupport.h"

#include <QBuffer>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A device that accepts `capacity` bytes and then fails, and records every write.
class LimitedDevice : public QIODevice
{
public:
    // Opened at once, as QIODevice::write() refuses a device that is not open before writeData()
    // is reached.
    explicit LimitedDevice(qint64 capacity) : capacity(capacity) { open(QIODevice::WriteOnly); }
    QByteArray data;
    // Sizes as they were asked for, not as they were accepted.
    QList<qint64> writes;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        // Recorded before the room is looked at, so refused writes are counted too.
        // encodeStopsAtFailingWrite() relies on this.
        writes << size;
        // The write that crosses the limit is cut short and the next one fails. With a capacity of
        // 100000 and 70000 bytes held, a write of 50000 takes 30000, and the one after it returns
        // -1.
        const qint64 accepted = qMin(size, capacity - data.size());
        if (accepted <= 0)
            return -1;
        data.append(bytes, int(accepted));
        return accepted;
    }

private:
    qint64 capacity;
};

// Puts the text through a QTextDocument and writes that to memory. A refused write gives the
// marker "<failed>", which keeps it apart from an empty document, whose output is empty.
QByteArray encoded(const QString &text, const QByteArray &lineEnd = "\n",
                   TextEncoding encoding = TextEncoding::Utf8)
{
    QTextDocument document;
    document.setPlainText(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeDocumentText(&buffer, document, lineEnd, encoding))
        return "<failed>";
    return buffer.data();
}

QString documentText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Test columns are kept by meta type, so the enums used with addColumn() and QFETCH are declared
// here, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineEnds)
Q_DECLARE_METATYPE(ByteOrderMark)

class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void decode_data();
    void decode();
    void detectEncoding_data();
    void detectEncoding();
    void decodeFindsTheForm_data();
    void decodeFindsTheForm();
    void decodeLargeFileInParts_data();
    void decodeLargeFileInParts();
    void windows1256EveryByte();
    void encode_data();
    void encode();
    void encodeWindows1256_data();
    void encodeWindows1256();
    void encodeWritesLongLinesInChunks();
    void encodeStopsAtFailingWrite();
    void readRefusesWhatCannotBeText_data();
    void readRefusesWhatCannotBeText();
    void saveReplacesExistingFile_data();
    void saveReplacesExistingFile();
    void saveWritesTheFormatsLineEnd_data();
    void saveWritesTheFormatsLineEnd();
    void saveFailureKeepsOriginal_data();
    void saveFailureKeepsOriginal();
    void saveOnFullDiskKeepsOriginal();
    void saveRefusesWhatIsNotAFile_data();
    void saveRefusesWhatIsNotAFile();
    void saveUnderLongestPath();
};

void TextFileTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("utf-8") << QByteArray("ab \xD8\xA7\xDB\x8C") << QString::fromUtf8("ab \u0627\u06CC");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xBFab"
    // would be read as one escape.
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF" "ab") << QStringLiteral("ab");
    // One mark at the very start is dropped. The same three bytes again are U+FEFF, a character of
    // the text.
    QTest::newRow("second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a")
                                        << QString(QChar(0xFEFF)) + QLatin1Char('a');
    // The length is given because the bytes contain zeros, at which the constructor would
    // otherwise stop. The low byte comes first, so 27 06 is U+0627.
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE" "a\0\x27\x06", 6) << QString::fromUtf8("a\u0627");
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0a\x06\x27", 6) << QString::fromUtf8("a\u0627");
    // After the mark, three bytes make one whole unit and a half. The half becomes a single U+FFFD
    // instead of being dropped.
    QTest::newRow("utf-16 odd length") << QByteArray("\xFF\xFE" "a\0b", 5)
                                       << QStringLiteral("a") + QChar(QChar::ReplacementCharacter);
    // Line ends are folded by character, not by byte, as zero bytes stand between the CR and the
    // LF here.
    QTest::newRow("utf-16 crlf") << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10) << QStringLiteral("a\nb");
    // This mark begins with the UTF-16 one, so the longer must be tried first. Read as UTF-16, the
    // same bytes would give a NUL, an "a" and another NUL.
    QTest::newRow("utf-32 le") << QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8) << QStringLiteral("a");
    QTest::newRow("utf-32 be") << QByteArray("\0\0\xFE\xFF\0\0\0a", 8) << QStringLiteral("a");
    // The bytes 00 F6 01 00 make 0x0001F600, which takes two UTF-16 units in the string.
    QTest::newRow("utf-32 supplementary") << QByteArray("\xFF\xFE\0\0\x00\xF6\x01\0", 8)
                                          << QString::fromUtf8("\U0001F600");
    // The unit 0xD800 needs a low surrogate after it. The "b" that comes instead must survive, not
    // be swallowed as the second half.
    QTest::newRow("utf-16 unpaired high surrogate") << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8)
                                                    << QStringLiteral("a\uFFFDb");
    QTest::newRow("utf-16 unpaired low surrogate") << QByteArray("\xFE\xFF\xDC\x00\0a", 6)
                                                   << QStringLiteral("\uFFFDa");
    // 0xD83D is a valid first half, but the input ends before its second.
    QTest::newRow("utf-16 high surrogate at end") << QByteArray("\xFF\xFE" "a\0\x3D\xD8", 6)
                                                  << QStringLiteral("a\uFFFD");
    // 00 00 11 00 is 0x110000, the first value past the end of Unicode. Decoding goes on with the
    // next unit.
    QTest::newRow("utf-32 above U+10FFFF") << QByteArray("\xFF\xFE\0\0" "\0\0\x11\0" "a\0\0\0", 12)
                                            << QStringLiteral("\uFFFDa");
    // 0xD800 is no character by itself, and UTF-32 has no pairs that could give it a meaning.
    QTest::newRow("utf-32 surrogate") << QByteArray("\0\0\xFE\xFF" "\0\0\xD8\0" "\0\0\0a", 12)
                                      << QStringLiteral("\uFFFDa");
    // Two bytes are left over after the "a". Together they give one U+FFFD, not one each.
    QTest::newRow("utf-32 incomplete unit") << QByteArray("\xFF\xFE\0\0" "a\0\0\0" "b\0", 10)
                                            << QStringLiteral("a\uFFFD");
    // After a UTF-8 mark, invalid UTF-8 costs one U+FFFD for each byte of it,
    // or one for an incomplete sequence at the very end; the text around it stays.
    QTest::newRow("invalid byte") << QByteArray("\xEF\xBB\xBF" "a\xFF" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("lone continuation bytes") << QByteArray("\xEF\xBB\xBF" "a\x80\xBF" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    // ED A0 80 would be U+D800, which UTF-8 may not encode, so its three bytes give three
    // replacements.
    QTest::newRow("encoded surrogate") << QByteArray("\xEF\xBB\xBF" "a\xED\xA0\x80" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    // C0 AF would work out as 0x2F, the slash. Only the shortest form of a character is valid, so
    // it must not turn into one.
    QTest::newRow("overlong slash") << QByteArray("\xEF\xBB\xBF" "a\xC0\xAF" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    QTest::newRow("overlong three bytes") << QByteArray("\xEF\xBB\xBF" "a\xE0\x80\xAF" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    // These bytes work out as U+FFFF, which fits in three bytes, so the form with four is
    // overlong.
    QTest::newRow("overlong four bytes") << QByteArray("\xEF\xBB\xBF" "\xF0\x8F\xBF\xBF") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // 0x100000 from the first byte and 0x10000 from the second make 0x110000, just past the last
    // character.
    QTest::newRow("above U+10FFFF") << QByteArray("\xEF\xBB\xBF" "\xF4\x90\x80\x80" "b") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("five-byte form") << QByteArray("\xEF\xBB\xBF" "\xF8\x88\x80\x80\x80") << QString(5, QChar::ReplacementCharacter);
    // The sequence is broken off by a "b", so it costs three replacements. The same three bytes at
    // the very end cost one, as two rows below.
    QTest::newRow("truncated before text") << QByteArray("\xEF\xBB\xBF" "a\xF0\x9F\x98" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("truncated at end") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80") << QStringLiteral("a\uFFFD");
    QTest::newRow("truncated four bytes at end") << QByteArray("\xEF\xBB\xBF" "\xF0\x9F\x98") << QStringLiteral("\uFFFD");
    // Noncharacters are valid UTF-8 and are kept, unlike the malformed sequences above.
    QTest::newRow("noncharacters") << QByteArray("\xEF\xB7\x90\xEF\xBF\xBE\xF4\x8F\xBF\xBF")
                                   << QString::fromUcs4(U"\uFDD0\uFFFE\U0010FFFF");
    QTest::newRow("nul bytes") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    // A lone CR ends a line, and CR LF ends one line. LF CR in that order are two line ends, hence
    // the empty line at the end.
    QTest::newRow("lone cr") << QByteArray("a\rb\r\nc\n\r") << QStringLiteral("a\nb\nc\n\n");
    // The first CR stands alone and the second belongs to the LF, so there are two line ends and
    // not three.
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
}

void TextFileTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // decodeText() hands back the text alone. The encoding and the form are tested through
    // decodeFile() further down.
    QCOMPARE(decodeText(bytes), text);
}

void TextFileTest::detectEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("binaryLike");

    // Without a mark, input that is valid UTF-8 throughout counts as UTF-8, and one fault makes
    // the whole of it Windows-1256. binaryLike is told separately, and goes with either encoding.
    const TextEncoding utf8 = TextEncoding::Utf8;
    const TextEncoding legacy = TextEncoding::Windows1256;
    QTest::newRow("ascii") << QByteArray("plain text\n") << "plain text\n" << utf8 << false;
    QTest::newRow("utf-8") << QByteArray("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85") << documentText("\u0633\u0644\u0627\u0645")
                           << utf8 << false;
    QTest::newRow("windows-1256") << QByteArray("\xD3\xE1\xC7\xE3 \x98\xED\x81")
                                  << documentText("\u0633\u0644\u0627\u0645 \u06A9\u064A\u067E") << legacy << false;
    // Windows-1256 has these two accented letters at the same bytes as Latin-1, so such text still
    // reads correctly.
    QTest::newRow("latin-1") << QByteArray("caf\xE9 na\xEFve") << documentText("caf\u00E9 na\u00EFve") << legacy
                             << false;
    // The first two bytes are a valid letter, yet the FF makes all three be read as Windows-1256,
    // where D8 and B3 are two characters. No U+FFFD appears, unlike after a UTF-8 mark.
    QTest::newRow("utf-8 with a bad byte") << QByteArray("\xD8\xB3\xFF") << documentText("\u0637\u00B3\u06D2")
                                           << legacy << false;
    // A sequence cut off at the end is a fault too: D8 becomes U+0637, not a replacement
    // character.
    QTest::newRow("utf-8 cut at the end") << QByteArray("ab\xD8") << documentText("ab\u0637") << legacy << false;
    QTest::newRow("windows-1256 crlf") << QByteArray("\xC7\r\n\xC8\r") << documentText("\u0627\n\u0628\n") << legacy
                                       << false;
    // The control characters found in ordinary text files do not make a file look binary.
    QTest::newRow("tab, form feed, line ends") << QByteArray("a\tb\fc\r\nd") << "a\tb\fc\nd" << utf8 << false;
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3) << utf8 << true;
    QTest::newRow("escape sequence") << QByteArray("a\x1B[0m") << "a\x1B[0m" << utf8 << true;
    QTest::newRow("delete") << QByteArray("a\x7F") << "a\x7F" << utf8 << true;
    // 90 and FF are not valid UTF-8 here, so the text is Windows-1256, while the control
    // characters make it look binary as well.
    QTest::newRow("executable") << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\x90\xFF", 12)
                                << QString::fromUtf16(u"\x7F" "ELF\x02\x01\x01\0\0\0\u06AF\u06D2", 12) << legacy << true;
    // Two units follow the mark, an "a" and a NUL. UTF-16 input is reported as Utf8.
    QTest::newRow("utf-16 with nul") << QByteArray("\xFF\xFE" "a\0\0\0", 6) << QString::fromUtf16(u"a\0", 2) << utf8
                                     << true;
}

void TextFileTest::detectEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, binaryLike);
    const DecodedText decoded = decodeFile(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.binaryLike, binaryLike);
}

void TextFileTest::decodeFindsTheForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LineEnds>("lineEnds");
    QTest::addColumn<ByteOrderMark>("mark");
    QTest::addColumn<bool>("savedExactly");

    // A form can be saved exactly when its line ends are of one kind, it has no byte order mark,
    // and no character in it becomes a paragraph break without being a line end.
    const ByteOrderMark none = ByteOrderMark::None;
    QTest::newRow("empty") << QByteArray() << LineEnds::None << none << true;
    QTest::newRow("one line") << QByteArray("abc") << LineEnds::None << none << true;
    QTest::newRow("lf") << QByteArray("a\nb\n") << LineEnds::Lf << none << true;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << LineEnds::CrLf << none << true;
    QTest::newRow("cr") << QByteArray("a\rb\r") << LineEnds::Cr << none << true;
    // The mixed rows vary which kind comes first and where it stands, so that looking at just the
    // first or the last line end is not enough.
    QTest::newRow("lf before the first cr") << QByteArray("a\nb\r\nc") << LineEnds::Mixed << none << false;
    QTest::newRow("lf after crlf") << QByteArray("a\r\nb\nc") << LineEnds::Mixed << none << false;
    QTest::newRow("cr and crlf") << QByteArray("a\r\r\nb") << LineEnds::Mixed << none << false;
    // The last CR has no byte after it to compare with, and must still count as a line end of its
    // own.
    QTest::newRow("cr at the end") << QByteArray("a\r\nb\r") << LineEnds::Mixed << none << false;
    // A CR and an LF with text between them are two kinds of line end, not one CR LF.
    QTest::newRow("cr then lf apart") << QByteArray("a\rb\n") << LineEnds::Mixed << none << false;
    // The line ends are uniform, but the mark is not written back, so the saved bytes are three
    // fewer.
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF" "a\r\n") << LineEnds::CrLf << ByteOrderMark::Utf8 << false;
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8) << LineEnds::CrLf << ByteOrderMark::Utf16LE
                               << false;
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0a\0\r", 6) << LineEnds::Cr << ByteOrderMark::Utf16BE << false;
    QTest::newRow("utf-32 le") << QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8) << LineEnds::None << ByteOrderMark::Utf32LE
                               << false;
    QTest::newRow("utf-32 be") << QByteArray("\0\0\xFE\xFF\0\0\0\n", 8) << LineEnds::Lf << ByteOrderMark::Utf32BE
                               << false;
    // Windows-1256 is written back as Windows-1256, so the encoding alone does not prevent an
    // exact save.
    QTest::newRow("windows-1256 crlf") << QByteArray("\xC7\r\n\xC8\r\n") << LineEnds::CrLf << none << true;
    QTest::newRow("windows-1256 mixed") << QByteArray("\xC7\r\n\xC8\r") << LineEnds::Mixed << none << false;
    // NUL characters go through the document and come back unchanged, so even such a file is saved
    // exactly.
    QTest::newRow("nul and lf") << QByteArray("a\0\nb\0", 5) << LineEnds::Lf << none << true;
    QTest::newRow("invalid utf-8 with nul") << QByteArray("\x90\0\xFF\r", 4) << LineEnds::Cr << none << true;
    // The text document's own marks become paragraph breaks.
    QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9" "b\n") << LineEnds::Lf << none << false;
    // EF B7 91 is U+FDD1, which QTextDocument uses to mark the end of a frame. It would be written
    // back as a line end.
    QTest::newRow("frame mark") << QByteArray("a\xEF\xB7\x91") << LineEnds::None << none << false;
    // U+2028 breaks a line within a paragraph and stays a character of the text, unlike U+2029.
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8" "b") << LineEnds::None << none << true;
}

// What the bytes were besides their text; an exact save is one that writes
// the same bytes again.
void TextFileTest::decodeFindsTheForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(LineEnds, lineEnds);
    QFETCH(ByteOrderMark, mark);
    QFETCH(bool, savedExactly);
    const DecodedText decoded = decodeFile(bytes);
    QCOMPARE(decoded.form.lineEnds, lineEnds);
    QCOMPARE(decoded.form.mark, mark);
    QCOMPARE(decoded.form.savedExactly, savedExactly);

    const SaveFormat format = saveFormatFor(decoded.encoding, decoded.form);
    const QByteArray saved = encoded(decoded.text, format.lineEnd, format.encoding);
    // Tested both ways: where savedExactly is false, the saved bytes must really differ.
    QCOMPARE(saved == bytes, savedExactly);
    // One save settles the form, so a file written by the editor can be opened and saved again
    // without a change.
    QCOMPARE(decodeFile(saved).form.savedExactly, true);
}

// Every byte has a character of its own, and comes back from it.
void TextFileTest::decodeLargeFileInParts_data()
{
    // The tail follows some 60 MiB of valid text, so it comes after all the bytes that could be
    // decoded without knowing of it.
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("valid") << QByteArray("\xD8\xA7\r\n") << true;
    // Parts begin after a line feed, just where these three bytes stand. They must stay U+FEFF and
    // not be dropped as a mark at the start of a part.
    QTest::newRow("mark after a line feed") << QByteArray("\n\xEF\xBB\xBFz") << true;
    // D8 opens a sequence of two bytes, which the line feed does not complete.
    QTest::newRow("invalid near the end") << QByteArray("a\xD8\n") << false;
}

// A file of megabytes is decoded in parts, cut after line feeds: the text, its
// line ends and its longest paragraph are those of the whole, however the
// parts fall, and one invalid byte anywhere makes it all Windows-1256.
void TextFileTest::decodeLargeFileInParts()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, utf8);
    QByteArray bytes;
    QString expected;
    int longest = 0;
    for (int line = 0; bytes.size() < 60 * 1024 * 1024; ++line) {
        // One piece is 13 bytes but 9 characters, and a line holds 1 to 13 pieces. Sizes in bytes
        // and in characters thus differ, and line ends fall at uneven distances. The longest line
        // has 117 characters.
        const QByteArray text = QByteArray("\xD9\x85\xDB\x8C\xE2\x80\x8C line ").repeated(1 + line % 13);
        const QByteArray end = line % 5 == 0 ? "\r\n" : line % 7 == 0 ? "\r" : line % 11 == 0 ? "\xE2\x80\xA9" : "\n";
        bytes += text + end;
        const QString decodedLine = QString::fromUtf8(text);
        // Follows the same order as the choice above: U+2029 is expected only where neither 5 nor
        // 7 divides the line number. It stays as it is in the decoded text, while the other ends
        // become LF.
        expected += decodedLine + (line % 11 == 0 && line % 5 && line % 7 ? QChar(QChar::ParagraphSeparator) : QChar('\n'));
        // The paragraph separator ends a paragraph too, so each generated line counts by itself.
        longest = qMax(longest, decodedLine.size());
    }
    bytes += tail;
    const DecodedText decoded = decodeFile(bytes);
    if (!utf8) {
        QCOMPARE(decoded.encoding, TextEncoding::Windows1256);
        // In Windows-1256 one byte is one character, and only CR LF folds two into one. The length
        // therefore shows that the whole file was read this way, not just the faulty part.
        QCOMPARE(decoded.text.size(), bytes.size() - bytes.count("\r\n"));
        return;
    }
    // Decoded whole, the tail keeps its U+FEFF, because a line feed comes before it.
    QString decodedTail = QString::fromUtf8(tail);
    decodedTail.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    expected += decodedTail;
    QCOMPARE(decoded.encoding, TextEncoding::Utf8);
    QVERIFY(decoded.text == expected);
    // LF, CR and CR LF all occur in the generated lines, so the answer is Mixed whatever the tail
    // adds.
    QCOMPARE(decoded.form.lineEnds, LineEnds::Mixed);
    QVERIFY(!decoded.form.savedExactly);
    QVERIFY(!decoded.binaryLike);
    QCOMPARE(decoded.longestParagraph, longest);
}

void TextFileTest::windows1256EveryByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const QString text = decodeWindows1256(bytes.constData(), bytes.size());
    QCOMPARE(text.size(), 256);
    QSet<QChar> distinct;
    for (QChar c : text) {
        // Each byte must give one complete UTF-16 unit, or the positions in the text would no
        // longer be the byte values used below.
        QVERIFY(!c.isSurrogate() && c != QChar::ReplacementCharacter);
        distinct.insert(c);
    }
    // 256 different characters for 256 bytes: no two bytes share one, so each character leads back
    // to a single byte.
    QCOMPARE(distinct.size(), 256);
    // A table with two entries swapped would still pass the count above, so some pairs are pinned
    // to their values.
    const QPair<int, char16_t> samples[] = {{0x41, u'A'},    {0x80, 0x20AC}, {0x81, 0x067E}, {0x8D, 0x0686},
                                            {0x8E, 0x0698},  {0x90, 0x06AF}, {0x98, 0x06A9}, {0x9D, 0x200C},
                                            {0xA0, 0x00A0},  {0xC1, 0x0621}, {0xEC, 0x0649}, {0xED, 0x064A},
                                            {0xFD, 0x200E},  {0xFE, 0x200F}, {0xFF, 0x06D2}};
    for (const auto &sample : samples)
        QCOMPARE(text.at(sample.first), QChar(sample.second));

    QByteArray again;
    QVERIFY(appendWindows1256(text, &again));
    QCOMPARE(again, bytes);
    // U+06CC, the Persian yeh, has no byte here, though the similar U+0649 and U+064A have theirs
    // at EC and ED.
    QVERIFY(!fitsWindows1256(QChar(0x06CC)));
    again = "x";
    QVERIFY(!appendWindows1256(documentText("a\u06CCb"), &again));
    // The function appends to what is there and stops at the first character it cannot write,
    // leaving what came before it. After a false result the output is incomplete.
    QCOMPARE(again, QByteArray("xa"));
}

void TextFileTest::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray("\n") << QByteArray();
    QTest::newRow("no final line end") << QStringLiteral("a\nb") << QByteArray("\n") << QByteArray("a\nb");
    // The text makes two paragraphs, the second one empty. Line ends are written between
    // paragraphs and not after the last, which is why "a" and "a\n" stay different.
    QTest::newRow("final line end") << QStringLiteral("a\n") << QByteArray("\n") << QByteArray("a\n");
    // Three empty paragraphs have two line ends between them.
    QTest::newRow("empty lines") << QStringLiteral("\n\n") << QByteArray("\n") << QByteArray("\n\n");
    QTest::newRow("windows line end") << QStringLiteral("a\nb") << QByteArray("\r\n") << QByteArray("a\r\nb");
    // QTextDocument::toPlainText() turns U+00A0 into a plain space, so the writer cannot rely on
    // it to keep this character.
    QTest::newRow("no-break space kept") << QString::fromUtf8("a\u00A0b") << QByteArray("\n")
                                         << QByteArray("a\xC2\xA0" "b");
    // U+2028 must not be taken for a line end and replaced with the one asked for.
    QTest::newRow("line separator kept") << QString::fromUtf8("a\u2028b") << QByteArray("\n")
                                         << QByteArray("a\xE2\x80\xA8" "b");
    QTest::newRow("marks") << QString::fromUtf8("\u200C\u200F\u200E") << QByteArray("\n")
                           << QByteArray("\xE2\x80\x8C\xE2\x80\x8F\xE2\x80\x8E");
    QTest::newRow("supplementary") << QString::fromUtf8("\U0001F600") << QByteArray("\n")
                                   << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("no bom") << QString::fromUtf8("\u0633\u0644\u0627\u0645") << QByteArray("\n")
                            << QByteArray("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
}

void TextFileTest::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encoded(text, lineEnd), bytes);
}

void TextFileTest::encodeWindows1256_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // null: cannot be written
    // The first character that does not fit, as a code point; 0 when everything can be written.
    QTest::addColumn<uint>("unencodable");

    QTest::newRow("persian lines") << documentText("\u0633\u0644\u0627\u0645\n\u06A9\u064A") << QByteArray("\xD3\xE1\xC7\xE3\n\x98\xED") << 0u;
    QTest::newRow("marks and no-break space") << documentText("\u200C\u200F\u200E\u00A0") << QByteArray("\x9D\xFE\xFD\xA0") << 0u;
    // The first letter fits and the second does not, so the whole write fails.
    QTest::newRow("farsi yeh") << documentText("\u0633\u06CC") << QByteArray() << 0x06CCu;
    QTest::newRow("line separator") << documentText("a\u2028b") << QByteArray() << 0x2028u;
    // The full code point is reported, not 0xD83D, the first half of its pair.
    QTest::newRow("outside the basic plane") << documentText("a\U0001F600") << QByteArray() << 0x1F600u;
}

void TextFileTest::encodeWindows1256()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(uint, unencodable);
    // A null array stands for a refusal. It is tested with isNull(), as an empty array that is not
    // null would mean empty output.
    QCOMPARE(encoded(text, "\n", TextEncoding::Windows1256), bytes.isNull() ? QByteArray("<failed>") : bytes);
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(uint(firstUnencodableCharacter(document, TextEncoding::Windows1256)), unencodable);
    // UTF-8 has a form for each of these characters, so the same documents have nothing to report.
    QCOMPARE(uint(firstUnencodableCharacter(document, TextEncoding::Utf8)), 0u);
}

void TextFileTest::encodeWritesLongLinesInChunks()
{
    // Surrogate pairs at every odd offset, so that some pair straddles each chunk edge.
    QString line;
    // Three characters take 4 UTF-16 units and 8 bytes of UTF-8, so a line is 200000 units or
    // 400000 bytes, and the whole text 800001 bytes.
    for (int i = 0; i < 150000; ++i)
        line += (i % 3 == 0) ? QString::fromUtf8("\U0001F600") : QString::fromUtf8("\u06A9");
    const QString text = line + QLatin1Char('\n') + line;
    QTextDocument document;
    document.setPlainText(text);

    LimitedDevice device(1 << 30);
    QVERIFY(writeDocumentText(&device, document, "\n"));
    // A pair split between two chunks and encoded in halves would show here as replacement
    // characters.
    QCOMPARE(device.data, text.toUtf8());
    // Two paragraphs and the line end between them could be sent in three writes. More than four
    // shows that a long paragraph is itself divided.
    QVERIFY(device.writes.size() > 4);
    for (qint64 size : device.writes)
        QVERIFY(size < 1 << 20);
}

void TextFileTest::encodeStopsAtFailingWrite()
{
    QTextDocument document;
    // One paragraph three times the size the device accepts, so the failure comes in the middle of
    // it.
    document.setPlainText(QString(300000, QLatin1Char('x')));
    LimitedDevice device(100000);
    QVERIFY(!writeDocumentText(&device, document, "\n"));
    // The device also counts the writes it refuses, so a writer that carried on after the failure
    // would add to this number.
    QVERIFY(device.writes.size() < 5);
}

void TextFileTest::readRefusesWhatCannotBeText_data()
{
    // What unreadablePath() is asked to set up in the temporary folder.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing" << systemReason(ENOENT);
    QTest::newRow("folder") << "folder" << systemReason(EISDIR);
    QTest::newRow("fifo") << "fifo" << "Is a named pipe, not a file"; // must not block waiting for a writer
    QTest::newRow("device") << "device" << "Is a device, not a file";
    QTest::newRow("symbolic link loop") << "loop" << systemReason(ELOOP);
    QTest::newRow("more than a string can hold") << "huge" << "Is larger than 1 GB, more than the editor can hold";
    // Shown, it would break at the first edit, as the toolkit cannot make room
    // for another paragraph.
    QTest::newRow("more lines than a document can hold")
        << "many lines" << "Has more than 29 million lines, more than the editor can hold";
}

void TextFileTest::readRefusesWhatCannotBeText()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = unreadablePath(dir.path(), kind);
    // An empty path means that the case could not be set up, which must not pass for a refusal.
    QVERIFY(!path.isEmpty());

    DecodedText decoded;
    // Text put in beforehand shows that a refused file leaves the caller's result alone.
    decoded.text = QStringLiteral("unchanged");
    QString error;
    QVERIFY(!readTextFile(path, &decoded, &error));
    QCOMPARE(error, reason);
    QCOMPARE(decoded.text, QStringLiteral("unchanged"));

    const QString readable = dir.filePath("a.txt");
    // E9 at the end is not valid UTF-8. The same objects are used again, so a successful read must
    // replace both the old text and the encoding.
    QVERIFY(writeBytes(readable, "x\r\n\xE9"));
    QVERIFY(readTextFile(readable, &decoded, &error));
    QCOMPARE(decoded.text, documentText("x\n\u00E9"));
    QCOMPARE(decoded.encoding, TextEncoding::Windows1256);
}

void TextFileTest::saveReplacesExistingFile_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    // The same three letters in both rows, two bytes each in UTF-8 and one each in Windows-1256.
    QTest::newRow("utf-8") << TextEncoding::Utf8 << QByteArray("new \xD9\x85\xD8\xAA\xD9\x86");
    QTest::newRow("windows-1256") << TextEncoding::Windows1256 << QByteArray("new \xE3\xCA\xE4");
}

void TextFileTest::saveReplacesExistingFile()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    // Much longer than the new text, so that remains of the old content would show up.
    QVERIFY(writeBytes(path, QByteArray(10000, 'o')));
    QTextDocument document;
    document.setPlainText(documentText("new \u0645\u062A\u0646"));
    QString error;
    QVERIFY(saveDocument(path, document, encoding, &error));
    QCOMPARE(readBytes(path), bytes);
    // Hidden files are listed too, so that a temporary file left behind would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});

    // What the encoding cannot hold is not written at all.
    document.setPlainText(documentText("\u06CC"));
    // UTF-8 can hold this letter and the save succeeds. Windows-1256 cannot, and the file must
    // keep the bytes of the save before.
    QCOMPARE(saveDocument(path, document, encoding, &error), encoding == TextEncoding::Utf8);
    QCOMPARE(readBytes(path), encoding == TextEncoding::Utf8 ? QByteArray("\xDB\x8C") : bytes);
}

void TextFileTest::saveWritesTheFormatsLineEnd_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced") << false;
    QTest::newRow("rewritten in place") << true;
}

void TextFileTest::saveWritesTheFormatsLineEnd()
{
    QFETCH(bool, hardLinked);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QVERIFY(writeBytes(path, "old"));
    // A second name for the same file. Putting a new file in place of the first would leave the
    // old content under this one, so the content has to be rewritten in place.
    if (hardLinked)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("link")).constData()), 0);
    QTextDocument document;
    document.setPlainText(documentText("a\n\u0645\n"));
    QString error;
    QVERIFY(saveDocument(path, document, SaveFormat(TextEncoding::Windows1256, "\r\n"), &error));
    QCOMPARE(readBytes(path), QByteArray("a\r\n\xE3\r\n"));
    // The first save left 6 bytes and this one writes 5, so a rewrite in place must also shorten
    // the file.
    QVERIFY(saveDocument(path, document, SaveFormat(TextEncoding::Utf8, "\r"), &error));
    QCOMPARE(readBytes(path), QByteArray("a\r\xD9\x85\r"));
    if (hardLinked)
        QCOMPARE(readBytes(dir.filePath("link")), readBytes(path));
}

void TextFileTest::saveFailureKeepsOriginal_data()
{
    // A path within the temporary folder, where each row finds just an empty directory named
    // "folder".
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing directory") << "missing/notes.txt" << systemReason(ENOENT);
    QTest::newRow("path is a directory") << "folder" << systemReason(EISDIR);
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << systemReason(ENAMETOOLONG);
}

void TextFileTest::saveFailureKeepsOriginal()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("text"));
    QString error;
    QVERIFY(!saveDocument(dir.filePath(target), document, TextEncoding::Utf8, &error));
    QCOMPARE(error, reason);
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    // A failed save must leave no new file, no missing directory made on the way and no hidden
    // temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"folder"});
}

void TextFileTest::saveOnFullDiskKeepsOriginal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    const QByteArray original(5000, 'o');
    QVERIFY(writeBytes(path, original));
    QTextDocument document;
    document.setPlainText(QString(400000, QLatin1Char('n')));
    QString error;
    bool saved;
    {
        // A limit on file size takes the part of the full disk: 400000 bytes are to be written and
        // 100000 are allowed. The block ends the limit before the results are looked at.
        FileSizeLimit limit(100000);
        saved = saveDocument(path, document, TextEncoding::Utf8, &error);
    }
    QVERIFY(!saved);
    // The reason is the one the system gave for the failed write, passed on by the save.
    QCOMPARE(error, systemReason(EFBIG));
    QCOMPARE(readBytes(path), original);
    // The partly written temporary file must be gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
}

void TextFileTest::saveRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo" << "Is a named pipe, not a file";
    QTest::newRow("socket") << "socket" << "Is a socket, not a file";
    QTest::newRow("device") << "device" << "Is a device, not a file";
    QTest::newRow("symbolic link to a fifo") << "link" << "Is a named pipe, not a file";
}

// Nothing is written over them, nor put in their place.
void TextFileTest::saveRefusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(kind);
    const QByteArray name = QFile::encodeName(path);
    int listening = -1;
    if (kind == QLatin1String("fifo") || kind == QLatin1String("link")) {
        // Made for the link row too, which needs something to point to.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(QStringLiteral("fifo"), path));
    } else if (kind == QLatin1String("socket")) {
        // Binding a Unix domain socket to a path is what creates the socket's entry in the folder.
        listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must be shorter than the fixed array, so that at least one zero of the cleared
        // structure remains to end it.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (geteuid() != 0 || mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("only root can make a device node");
    }
    struct stat before;
    // lstat() looks at the link itself, so a link replaced by a regular file would be noticed.
    QCOMPARE(lstat(name.constData(), &before), 0);

    QTextDocument document;
    document.setPlainText(QStringLiteral("text"));
    QString error;
    QVERIFY(!saveDocument(path, document, TextEncoding::Utf8, &error));
    QCOMPARE(error, reason);
    struct stat after;
    QCOMPARE(lstat(name.constData(), &after), 0);
    // The same inode and mode before and after mean that the entry was neither replaced nor
    // changed in kind.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // QDir lists pipes, sockets and devices only when QDir::System is given. The link row has two
    // entries, the link and its pipe.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             kind == QLatin1String("link") ? 2 : 1);
    // Still -1 in the rows that opened no socket.
    if (listening >= 0)
        close(listening);
}

// A path of nearly the longest length the system takes still saves: the
// temporary file is made relative to its folder.
void TextFileTest::saveUnderLongestPath()
{
    QTemporaryDir dir;
    QString folder = dir.path();
    const QString name(100, QLatin1Char('n'));
    // Leaves room for a slash and the file name. With a PATH_MAX of 4096 the folder gets 3989
    // characters and the whole path 4090.
    const int folderSize = PATH_MAX - 6 - name.size() - 1;
    while (folder.size() < folderSize) {
        const int room = folderSize - folder.size() - 1;
        // Adds folders of 200 characters until the rest fits in one name. A room of 251 takes 200
        // and a slash, which leaves 50, so the last name has between 50 and 250 characters: never
        // empty and never too long.
        folder += QLatin1Char('/') + QString(room > 250 ? 200 : room, QLatin1Char('d'));
        QVERIFY(QDir().mkdir(folder));
    }
    const QString path = folder + QLatin1Char('/') + name;
    // PATH_MAX counts the closing NUL, so five more characters would still fit. A temporary name
    // longer than that, added to the full path, would not.
    QCOMPARE(path.size(), PATH_MAX - 6);
    QVERIFY(writeBytes(path, "old"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("new"));
    QString error;
    QVERIFY2(saveDocument(path, document, TextEncoding::Utf8, &error), qPrintable(error));
    QCOMPARE(readBytes(path), QByteArray("new"));
    // Just the saved file, with no temporary one beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

KIVO_TEST_MAIN(TextFileTest)
#include "tst_textfile.moc"
