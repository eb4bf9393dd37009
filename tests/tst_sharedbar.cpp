// SPDX-License-Identifier: GPL-3.0-or-later
// What the load, a save, the recovery journal and the disk watch each have to
// say shares one message bar: none of them may take away what another says.
#include "app/messagebar.h"
#include "app/startup.h"
#include "document/checksum.h"
#include "document/diskwatch.h"
#include "document/documentloader.h"
#include "document/recoveryjournal.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

namespace {

MessageBar *barOf(MainWindow &window)
{
    return window.findChild<MessageBar *>();
}

QStringList barButtons(MainWindow &window)
{
    QStringList texts;
    MessageBar *bar = barOf(window);
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("messageAction"))) {
        if (button->isVisibleTo(bar))
            texts << button->text();
    }
    return texts;
}

void clickBarButton(MainWindow &window, const QString &text)
{
    MessageBar *bar = barOf(window);
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("messageAction"))) {
        if (button->isVisibleTo(bar) && button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button %1 beside: %2").arg(text, bar->message())));
}

const QString journalStem = QStringLiteral("edits-00000000000000aa");

// The journal a Kivo that was killed leaves of the file at `path` as it is
// now, with `typed` typed at its start, and the copy of the file beside it.
bool leaveJournal(const QString &path, const QString &typed)
{
    JournalBase base;
    base.path = QFileInfo(path).absoluteFilePath();
    base.identity = identifyFile(path);
    const QByteArray bytes = readBytes(path);
    base.checksumKnown = true;
    base.checksum = Checksum::of(bytes.constData(), bytes.size());
    const QString copy = journalStem + QStringLiteral(".base");
    return QDir().mkpath(journalFolder()) && writeBytes(QDir(journalFolder()).filePath(copy), bytes)
           && writeBytes(QDir(journalFolder()).filePath(journalStem + QStringLiteral(".journal")),
                         journalHeader(base, copy) + journalRecord(0, 0, typed));
}

QByteArray windows1256Lines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "\xD3\xE1\xC7\xE3 line " + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

class SharedBarTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recoveryOfferLeavesWhatTheLoadSaid_data();
    void recoveryOfferLeavesWhatTheLoadSaid();
    void saveLeavesTheOfferOfABackup();
    void saveAsNamesTheNewFileAboveTheOffer();
    void refusedEditLeavesTheOffer();
    void editsRecoveredOnAChangedFileAreNotTakenForANewChange();

private:
    QTemporaryDir *dir = nullptr;
};

void SharedBarTest::init()
{
    QDir(journalFolder()).removeRecursively();
    dir = new QTemporaryDir;
}

void SharedBarTest::cleanup()
{
    delete dir;
    dir = nullptr;
    QDir(journalFolder()).removeRecursively();
}

void SharedBarTest::recoveryOfferLeavesWhatTheLoadSaid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("how"); // "", "backup", "background" or "start-up"
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("buttons");

    const QStringList offer{QStringLiteral("Recover"), QStringLiteral("Discard")};
    QTest::newRow("not text") << QByteArray("a\0b\n", 4) << QString() << QStringLiteral("is not a text file")
                              << QStringList{QStringLiteral("Edit Anyway")} + offer;
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\n") << QString() << QStringLiteral("has mixed line ends")
                                     << offer;
    QTest::newRow("backup of a save") << QByteArray("text\n") << QStringLiteral("backup")
                                      << QStringLiteral("did not finish")
                                      << QStringList{QStringLiteral("Restore"), QStringLiteral("Discard")} + offer;
    QTest::newRow("not text, with the backup of a save")
        << QByteArray("a\0b\n", 4) << QStringLiteral("backup") << QStringLiteral("is not a text file")
        << QStringList{QStringLiteral("Edit Anyway"), QStringLiteral("Restore"), QStringLiteral("Discard")} + offer;
    QTest::newRow("in the background") << windows1256Lines(200) << QStringLiteral("background")
                                       << QStringLiteral("read as Windows-1256") << offer;
    QTest::newRow("another file's, at start-up")
        << QByteArray("a\0b\n", 4) << QStringLiteral("start-up") << QStringLiteral("is not a text file")
        << QStringList{QStringLiteral("Edit Anyway")} + offer;
}

// The offer of recovered edits comes below what the bar says of the file, and
// its buttons after those there are.
void SharedBarTest::recoveryOfferLeavesWhatTheLoadSaid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, how);
    QFETCH(QString, notice);
    QFETCH(QStringList, buttons);
    const QString path = dir->filePath(QStringLiteral("file.txt"));
    QVERIFY(writeBytes(path, bytes));
    const QString journalled = how == QLatin1String("start-up") ? dir->filePath(QStringLiteral("other.txt")) : path;
    if (journalled != path)
        QVERIFY(writeBytes(journalled, "other\n"));
    QVERIFY(leaveJournal(journalled, QStringLiteral("typed ")));
    if (how == QLatin1String("backup"))
        QVERIFY(writeBytes(dir->filePath(QStringLiteral(".file.txt.kivo-backup-a1B2c3")), "old text\n"));

    MainWindow window;
    auto *loader = window.findChild<DocumentLoader *>();
    if (how == QLatin1String("background"))
        loader->setSizes(1024, 512);
    if (how == QLatin1String("start-up"))
        prepareMainWindow(window, {QStringLiteral("kivo"), path});
    else
        window.loadFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(!loader->isLoading(), 30000);

    const QString message = barOf(window)->message();
    QVERIFY2(message.contains(notice), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Kivo stopped without saving the edits to %1")
                                  .arg(isolatedPath(journalled))),
             qPrintable(message));
    QCOMPARE(barButtons(window), buttons);
    clickBarButton(window, QStringLiteral("Recover"));
    QVERIFY(MainWindowProbe::currentFile(window) == journalled);
    QVERIFY(MainWindowProbe::ui(window)->textEdit->toPlainText().startsWith(QStringLiteral("typed ")));
}

// A save that changes the file's form takes the notice of it away, and leaves
// what the bar says below: here the backup an earlier save left, which the
// file, now written whole, no longer stands for.
void SharedBarTest::saveLeavesTheOfferOfABackup()
{
    const QString path = dir->filePath(QStringLiteral("marked.txt"));
    QVERIFY(writeBytes(path, "\xEF\xBB\xBFtext\n"));
    const QString backup = dir->filePath(QStringLiteral(".marked.txt.kivo-backup-a1B2c3"));
    QVERIFY(writeBytes(backup, "old text\n"));
    MainWindow window;
    window.loadFile(path);
    const QString before = barOf(window)->message();
    QVERIFY2(before.contains(QStringLiteral("byte-order mark")), qPrintable(before));

    ModalAnswerer modals;
    MainWindowProbe::ui(window)->actionSave->trigger();
    QCOMPARE(readBytes(path), QByteArray("text\n"));
    const QString message = barOf(window)->message();
    QVERIFY2(!message.contains(QStringLiteral("byte-order mark")), qPrintable(message));
    QCOMPARE(message, QStringLiteral("An earlier save of %1 did not finish; a backup of the text it was replacing "
                                     "is kept.")
                          .arg(isolatedPath(path)));
    QCOMPARE(barButtons(window), (QStringList{QStringLiteral("Restore"), QStringLiteral("Discard")}));
    clickBarButton(window, QStringLiteral("Restore"));
    QCOMPARE(readBytes(path), QByteArray("old text\n"));
    QCOMPARE(modals.titles(), QStringList());
}

// Saved under another name, a document open read-only for its long line says
// so by its new name, above what the bar said below of the old file.
void SharedBarTest::saveAsNamesTheNewFileAboveTheOffer()
{
    const QString path = dir->filePath(QStringLiteral("long.txt"));
    QVERIFY(writeBytes(path, QByteArray(slowParagraphLength + 1, 'a') + "\r\nb\n"));
    QVERIFY(writeBytes(dir->filePath(QStringLiteral(".long.txt.kivo-backup-a1B2c3")), "old text\n"));
    MainWindow window;
    window.loadFile(path);
    const QString before = barOf(window)->message();
    QVERIFY2(before.contains(QStringLiteral("has mixed line ends")), qPrintable(before));
    QCOMPARE(barButtons(window),
             (QStringList{QStringLiteral("Edit Anyway"), QStringLiteral("Restore"), QStringLiteral("Discard")}));

    const QString copy = dir->filePath(QStringLiteral("copy.txt"));
    ModalAnswerer modals;
    answerSaveAs(modals, copy);
    MainWindowProbe::ui(window)->actionSave_As->trigger();
    QCOMPARE(MainWindowProbe::currentFile(window), copy);
    const QString after = barOf(window)->message();
    const QString offer = QStringLiteral("An earlier save of %1 did not finish; the file may be incomplete.")
                              .arg(isolatedPath(path));
    QVERIFY2(after.startsWith(QStringLiteral("%1 is open read-only").arg(isolatedPath(copy))),
             qPrintable(after));
    QVERIFY2(after.endsWith(QLatin1Char('\n') + offer) && !after.contains(QStringLiteral("mixed")), qPrintable(after));
    QCOMPARE(barButtons(window),
             (QStringList{QStringLiteral("Edit Anyway"), QStringLiteral("Restore"), QStringLiteral("Discard")}));
}

// A command refused in a read-only document says why only when the bar no
// longer does, and then leaves the offer below.
void SharedBarTest::refusedEditLeavesTheOffer()
{
    const QString path = dir->filePath(QStringLiteral("data.bin"));
    QVERIFY(writeBytes(path, QByteArray("a\0b\n", 4)));
    QVERIFY(leaveJournal(path, QStringLiteral("typed ")));
    MainWindow window;
    window.loadFile(path);
    const QString offered = barOf(window)->message();
    const QStringList buttons{QStringLiteral("Edit Anyway"), QStringLiteral("Recover"), QStringLiteral("Discard")};
    QCOMPARE(barButtons(window), buttons);
    MainWindowProbe::ui(window)->actionRight_to_left_mark->trigger();
    QCOMPARE(barOf(window)->message(), offered);
    QCOMPARE(barButtons(window), buttons);

    barOf(window)->clearMessage();
    MainWindowProbe::ui(window)->actionRight_to_left_mark->trigger();
    const QString saidAgain = barOf(window)->message();
    QVERIFY2(saidAgain.contains(QStringLiteral("is not a text file")), qPrintable(saidAgain));
    QCOMPARE(barButtons(window), QStringList{QStringLiteral("Edit Anyway")});
    QCOMPARE(MainWindowProbe::ui(window)->textEdit->toPlainText(), QString::fromLatin1("a\0b\n", 4));
}

// Recovered on the copy of a file that has changed since, the edits come with
// the word that saving replaces what the file holds: the watch does not take
// that change for one just made, which Reload would answer by throwing the
// edits away. A Save still asks first.
void SharedBarTest::editsRecoveredOnAChangedFileAreNotTakenForANewChange()
{
    const QString path = dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(path, "as it was\n"));
    QVERIFY(leaveJournal(path, QStringLiteral("typed ")));
    QVERIFY(writeBytes(path, "another program's longer text\n"));
    MainWindow window;
    window.loadFile(path);
    clickBarButton(window, QStringLiteral("Recover"));
    QCOMPARE(MainWindowProbe::ui(window)->textEdit->toPlainText(), QStringLiteral("typed as it was\n"));
    const QString recovered = barOf(window)->message();
    QVERIFY2(recovered.contains(QStringLiteral("saving them replaces")), qPrintable(recovered));
    QTest::qWait(3 * FileWatch::settleMs);
    QCOMPARE(barOf(window)->message(), recovered);

    ModalAnswerer modals;
    modals.answer(QMessageBox::Cancel);
    MainWindowProbe::ui(window)->actionSave->trigger();
    QCOMPARE(modals.titles(), QStringList{QStringLiteral("Save")});
    QCOMPARE(readBytes(path), QByteArray("another program's longer text\n"));
    // A change made after it is told of.
    QVERIFY(writeBytes(path, "a later change\n"));
    QTRY_VERIFY_WITH_TIMEOUT(barOf(window)->message().contains(QStringLiteral("was changed by another program")),
                             10000);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    QApplication app(argc, argv);
    SharedBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedbar.moc"
