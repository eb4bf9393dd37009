#include "document/textfile.h"
#include "testsupport.h"

#include <QBuffer>
#include <QTextDocument>

#include <sys/stat.h>

namespace {

// A device that accepts `capacity` bytes and then fails, and records every write.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 capacity) : capacity(capacity) { open(QIODevice::WriteOnly); }
    QByteArray data;
    QList<qint64> writes;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        writes << size;
        const qint64 accepted = qMin(size, capacity - data.size());
        if (accepted <= 0)
            return -1;
        data.append(bytes, int(accepted));
        return accepted;
    }

private:
    qint64 capacity;
};

QByteArray encoded(const QString &text, const QByteArray &lineEnd = "\n")
{
    QTextDocument document;
    document.setPlainText(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeDocumentText(&buffer, document, lineEnd))
        return "<failed>";
    return buffer.data();
}

} // namespace

class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void encodeWritesLongLinesInChunks();
    void encodeStopsAtFailingWrite();
    void readRefusesWhatCannotBeText();
    void saveReplacesExistingFile();
    void saveFailureKeepsOriginal_data();
    void saveFailureKeepsOriginal();
    void saveOnFullDiskKeepsOriginal();
};

void TextFileTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("utf-8") << QByteArray("ab \xD8\xA7\xDB\x8C") << QString::fromUtf8("ab \u0627\u06CC");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF" "ab") << QStringLiteral("ab");
    QTest::newRow("second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a")
                                        << QString(QChar(0xFEFF)) + QLatin1Char('a');
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE" "a\0\x27\x06", 6) << QString::fromUtf8("a\u0627");
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0a\x06\x27", 6) << QString::fromUtf8("a\u0627");
    QTest::newRow("utf-16 odd length") << QByteArray("\xFF\xFE" "a\0b", 5)
                                       << QStringLiteral("a") + QChar(QChar::ReplacementCharacter);
    QTest::newRow("utf-16 crlf") << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10) << QStringLiteral("a\nb");
    QTest::newRow("utf-32 le") << QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8) << QStringLiteral("a");
    QTest::newRow("utf-32 be") << QByteArray("\0\0\xFE\xFF\0\0\0a", 8) << QStringLiteral("a");
    QTest::newRow("utf-32 supplementary") << QByteArray("\xFF\xFE\0\0\x00\xF6\x01\0", 8)
                                          << QString::fromUtf8("\U0001F600");
    QTest::newRow("utf-16 unpaired high surrogate") << QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8)
                                                    << QStringLiteral("a\uFFFDb");
    QTest::newRow("utf-16 unpaired low surrogate") << QByteArray("\xFE\xFF\xDC\x00\0a", 6)
                                                   << QStringLiteral("\uFFFDa");
    QTest::newRow("utf-16 high surrogate at end") << QByteArray("\xFF\xFE" "a\0\x3D\xD8", 6)
                                                  << QStringLiteral("a\uFFFD");
    QTest::newRow("utf-32 above U+10FFFF") << QByteArray("\xFF\xFE\0\0" "\0\0\x11\0" "a\0\0\0", 12)
                                            << QStringLiteral("\uFFFDa");
    QTest::newRow("utf-32 surrogate") << QByteArray("\0\0\xFE\xFF" "\0\0\xD8\0" "\0\0\0a", 12)
                                      << QStringLiteral("\uFFFDa");
    QTest::newRow("utf-32 incomplete unit") << QByteArray("\xFF\xFE\0\0" "a\0\0\0" "b\0", 10)
                                            << QStringLiteral("a\uFFFD");
    // Invalid UTF-8 costs one U+FFFD for each byte of it, or one for an
    // incomplete sequence at the very end; the text around it stays.
    QTest::newRow("invalid byte") << QByteArray("a\xFF" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("lone continuation bytes") << QByteArray("a\x80\xBF" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    QTest::newRow("overlong three bytes") << QByteArray("a\xE0\x80\xAF" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80" "b") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80") << QString(5, QChar::ReplacementCharacter);
    QTest::newRow("truncated before text") << QByteArray("a\xF0\x9F\x98" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("truncated at end") << QByteArray("a\xE2\x80") << QStringLiteral("a\uFFFD");
    QTest::newRow("truncated four bytes at end") << QByteArray("\xF0\x9F\x98") << QStringLiteral("\uFFFD");
    QTest::newRow("noncharacters") << QByteArray("\xEF\xB7\x90\xEF\xBF\xBE\xF4\x8F\xBF\xBF")
                                   << QString::fromUcs4(U"\uFDD0\uFFFE\U0010FFFF");
    QTest::newRow("nul bytes") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("lone cr") << QByteArray("a\rb\r\nc\n\r") << QStringLiteral("a\nb\nc\n\n");
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
}

void TextFileTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

void TextFileTest::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray("\n") << QByteArray();
    QTest::newRow("no final line end") << QStringLiteral("a\nb") << QByteArray("\n") << QByteArray("a\nb");
    QTest::newRow("final line end") << QStringLiteral("a\n") << QByteArray("\n") << QByteArray("a\n");
    QTest::newRow("empty lines") << QStringLiteral("\n\n") << QByteArray("\n") << QByteArray("\n\n");
    QTest::newRow("windows line end") << QStringLiteral("a\nb") << QByteArray("\r\n") << QByteArray("a\r\nb");
    QTest::newRow("no-break space kept") << QString::fromUtf8("a\u00A0b") << QByteArray("\n")
                                         << QByteArray("a\xC2\xA0" "b");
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

void TextFileTest::encodeWritesLongLinesInChunks()
{
    // Surrogate pairs at every odd offset, so that some pair straddles each chunk edge.
    QString line;
    for (int i = 0; i < 150000; ++i)
        line += (i % 3 == 0) ? QString::fromUtf8("\U0001F600") : QString::fromUtf8("\u06A9");
    const QString text = line + QLatin1Char('\n') + line;
    QTextDocument document;
    document.setPlainText(text);

    LimitedDevice device(1 << 30);
    QVERIFY(writeDocumentText(&device, document, "\n"));
    QCOMPARE(device.data, text.toUtf8());
    QVERIFY(device.writes.size() > 4);
    for (qint64 size : device.writes)
        QVERIFY(size < 1 << 20);
}

void TextFileTest::encodeStopsAtFailingWrite()
{
    QTextDocument document;
    document.setPlainText(QString(300000, QLatin1Char('x')));
    LimitedDevice device(100000);
    QVERIFY(!writeDocumentText(&device, document, "\n"));
    QVERIFY(device.writes.size() < 5);
}

void TextFileTest::readRefusesWhatCannotBeText()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString text = QStringLiteral("unchanged");
    QVERIFY(!readTextFile(dir.filePath("missing.txt"), &text));
    QVERIFY(!readTextFile(dir.path(), &text));
    QVERIFY(!readTextFile(fifo, &text)); // must not block waiting for a writer
    QVERIFY(!readTextFile(QStringLiteral("/dev/zero"), &text));
    QFile huge(dir.filePath("huge.txt")); // sparse: takes no room on the disk
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(1000 * 1000 * 1000 + 1));
    huge.close();
    QVERIFY(!readTextFile(huge.fileName(), &text)); // more than a string can hold
    QCOMPARE(text, QStringLiteral("unchanged"));

    QVERIFY(writeBytes(dir.filePath("a.txt"), "x\r\ny"));
    QVERIFY(readTextFile(dir.filePath("a.txt"), &text));
    QCOMPARE(text, QStringLiteral("x\ny"));
}

void TextFileTest::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QVERIFY(writeBytes(path, QByteArray(10000, 'o')));
    QTextDocument document;
    document.setPlainText(QString::fromUtf8("new \u0645\u062A\u0646"));
    QString error;
    QVERIFY(saveDocument(path, document, &error));
    QCOMPARE(readBytes(path), QByteArray("new \xD9\x85\xD8\xAA\xD9\x86"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
}

void TextFileTest::saveFailureKeepsOriginal_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing directory") << "missing/notes.txt";
    QTest::newRow("path is a directory") << "folder";
}

void TextFileTest::saveFailureKeepsOriginal()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("text"));
    QString error;
    QVERIFY(!saveDocument(dir.filePath(target), document, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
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
        FileSizeLimit limit(100000);
        saved = saveDocument(path, document, &error);
    }
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(path), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
}

KIVO_TEST_MAIN(TextFileTest)
#include "tst_textfile.moc"
