// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "document/textfile.h"
#include "testsupport.h"
#include "textchecks.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Should a load open the FIFO it was given and wait there for a writer, this
// plays the writer, so that the test fails instead of hanging.
class FifoWriter
{
public:
    explicit FifoWriter(const QString &fifo)
        : thread([this, name = QFile::encodeName(fifo)]() {
              while (!stopping) {
                  const int fd = open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      readerSeen = true;
                      close(fd);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~FifoWriter()
    {
        stopping = true;
        thread.join();
    }
    std::atomic<bool> readerSeen{false};

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The document's characters with a line feed between paragraphs, no-break
// spaces and line separators kept: what saving writes.
QString documentText(const QTextDocument *document)
{
    return document->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

class BadInputTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathThatIsNoTextFileIsIgnored_data();
    void pathThatIsNoTextFileIsIgnored();
    void malformedFileLoadsAndSaves_data();
    void malformedFileLoadsAndSaves();
    void lineOfFiftyMegabytes();
};

void BadInputTest::init()
{
    createWindow();
}

void BadInputTest::cleanup()
{
    destroyWindow();
}

void BadInputTest::pathThatIsNoTextFileIsIgnored_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("directory") << "directory";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("symbolic link to a FIFO") << "link";
    QTest::newRow("character device") << "device";
    QTest::newRow("file of more than 1 GB") << "huge";
}

// Named on the command line, such a path leaves the editor as if none had been
// given, at once and without a word.
void BadInputTest::pathThatIsNoTextFileIsIgnored()
{
    QFETCH(QString, kind);
    const QString fifo = dir->filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, dir->filePath(QStringLiteral("link"))));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("directory")));
    QFile huge(dir->filePath(QStringLiteral("huge"))); // sparse: takes no room on the disk
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1100) * 1000 * 1000));
    huge.close();
    const QString path = kind == QLatin1String("device") ? QStringLiteral("/dev/zero") : dir->filePath(kind);

    FifoWriter writer(fifo);
    prepareMainWindow(*window, {QStringLiteral("kivo"), path});
    QVERIFY2(!writer.readerSeen, "the FIFO was opened");
    QCOMPARE(MainWindowProbe::currentFile(*window), QString());
    QCOMPARE(ui->textEdit->toPlainText(), QString());
    QCOMPARE(window->windowTitle(), QStringLiteral("Untitled - Kivo"));
    QVERIFY(!QApplication::activeModalWidget());
}

void BadInputTest::malformedFileLoadsAndSaves_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // null when only the checks common to all apply

    const QString fffd(QChar::ReplacementCharacter);
    QTest::newRow("invalid UTF-8 of every kind after a UTF-8 mark")
        << QByteArray("\xEF\xBB\xBF" "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF, surrogate \xED\xA0\x80, "
                      "beyond \xF4\x90\x80\x80, stray \x80\xBF\xFE\xFF, cut \xE2\x82 \xD9\x85\xD8\xAA\xD9\x86 \xF0\x9F\x98")
        << QStringLiteral("overlong %1 %2 %3, surrogate %4, beyond %3, stray %3, cut %5 \u0645\u062A\u0646 %6")
               .arg(fffd.repeated(2), fffd.repeated(3), fffd.repeated(4), fffd.repeated(3), fffd.repeated(2), fffd);
    QTest::newRow("nothing but NULs") << QByteArray(64 * 1024, '\0') << QString(64 * 1024, QChar(0));
    QTest::newRow("random bytes") << randomBytes(256 * 1024, 7) << QString();
    QTest::newRow("UTF-16 of an odd length") << QByteArray("\xFF\xFE" "a\0\x27\x06" "b", 7)
                                             << QStringLiteral("a\u0627") + fffd;
    QTest::newRow("UTF-16 with unpaired surrogates") << QByteArray("\xFE\xFF\xD8\x3D\0a\xDE\x00", 8)
                                                     << fffd + QStringLiteral("a") + fffd;
}

// Whatever the bytes, the file loads as text the editor can save; saving it
// and loading it again changes nothing more.
void BadInputTest::malformedFileLoadsAndSaves()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = dir->filePath(QStringLiteral("bad.txt"));
    QVERIFY(writeBytes(path, bytes));

    prepareMainWindow(*window, {QStringLiteral("kivo"), path});
    const QString loaded = documentText(ui->textEdit->document());
    if (!text.isNull())
        QCOMPARE(loaded, text);
    QVERIFY(!loaded.isEmpty());
    QVERIFY(!holdsUnpairedSurrogate(loaded));
    QCOMPARE(MainWindowProbe::currentFile(*window), path);

    ui->actionSave->trigger();
    QVERIFY(!MainWindowProbe::modified(*window));
    const QByteArray saved = readBytes(path);
    QCOMPARE(decodeText(saved), loaded);
    window->loadFile(path);
    QCOMPARE(documentText(ui->textEdit->document()), loaded);
}

// Read, put in a text document and written back whole, in chunks that never
// split a character.
void BadInputTest::lineOfFiftyMegabytes()
{
    QByteArray piece;
    for (int c = 0; piece.size() < 1024 * 1024; ++c)
        piece += QString(QChar(c % 3 ? 0x0627 + c % 20 : 'a' + c % 26)).toUtf8() + (c % 7 ? "" : "\xF0\x9F\x98\x80 ");
    const QByteArray bytes = piece.repeated(50);
    const QString path = dir->filePath(QStringLiteral("line.txt"));
    QVERIFY(writeBytes(path, bytes));

    QString text;
    QVERIFY(readTextFile(path, &text));
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(document.blockCount(), 1);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QVERIFY(writeDocumentText(&written, document, nativeLineEnd()));
    QVERIFY(written.data() == bytes);
}

KIVO_TEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
