// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "document/diskwatch.h"
#include "document/documentloader.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The watch tells within a few hundred milliseconds; CI may be slow.
constexpr int noticeTimeoutMs = 10000;

const QByteArray originalText = "first line\nsecond line\n";
const QByteArray appendedLine = "another program's line\n";
const QByteArray replacementText = "another program's text\n";

bool writeAll(int fd, const QByteArray &bytes)
{
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Changes the file at `path` as another program would, with the system's own
// calls: "append", "truncate", "replace" (renames a new file over it),
// "delete", "create" (one that is not there), or "touch" (sets its
// modification time only). Returns what the
// file holds afterwards, or a null array if the change failed.
QByteArray changeOnDisk(const QString &path, const QString &change)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray before = readBytes(path);
    if (change == QLatin1String("append"))
        return writeAll(::open(name.constData(), O_WRONLY | O_APPEND), appendedLine) ? before + appendedLine
                                                                                     : QByteArray();
    if (change == QLatin1String("truncate"))
        return ::truncate(name.constData(), 5) == 0 ? before.left(5) : QByteArray();
    if (change == QLatin1String("replace")) {
        const QByteArray other = name + ".new";
        const bool replaced = writeAll(::open(other.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644), replacementText)
                              && ::rename(other.constData(), name.constData()) == 0;
        return replaced ? replacementText : QByteArray();
    }
    if (change == QLatin1String("create"))
        return writeAll(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644), replacementText)
                   ? replacementText
                   : QByteArray();
    if (change == QLatin1String("delete"))
        return ::unlink(name.constData()) == 0 ? QByteArray("") : QByteArray();
    if (change == QLatin1String("touch")) {
        struct stat info;
        if (::stat(name.constData(), &info) != 0)
            return QByteArray();
        // A second on: a time taken now may fall in the same clock tick as the last write.
        const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 ? before : QByteArray();
    }
    return QByteArray();
}

QString changedNotice(const QString &path)
{
    return QStringLiteral("%1 was changed by another program.").arg(isolatedPath(path));
}

QString removedNotice(const QString &path)
{
    return QStringLiteral("%1 was removed by another program; Save writes it again.").arg(isolatedPath(path));
}

QStringList buttonTexts(const MessageBar *bar)
{
    QStringList texts;
    for (const MessageAction &action : bar->messageActions())
        texts << action.text;
    return texts;
}

bool clickBarButton(MessageBar *bar, const QString &text)
{
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("messageAction"))) {
        if (button->text() == text && !button->isHidden()) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace

class DiskChangesTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noticeNamesTheChange_data();
    void noticeNamesTheChange();
    void reloadWithoutUnsavedChanges_data();
    void reloadWithoutUnsavedChanges();
    void reloadWithUnsavedChangesAsks_data();
    void reloadWithUnsavedChangesAsks();
    void keepLetsSaveWriteUnasked_data();
    void keepLetsSaveWriteUnasked();
    void saveOverAChangeAsks_data();
    void saveOverAChangeAsks();
    void ownSavesAreNotNoticed_data();
    void ownSavesAreNotNoticed();
    void ownFailedSaveIsNotNoticed();
    void noticeGoesBelowOtherMessages();
    void backgroundLoadIsWatchedOnceComplete();
    void saveAsWatchesTheNewFile();

private:
    void openFile(const QByteArray &bytes = originalText);
    void typeAtEnd(const QString &text);
    QByteArray changeAndWaitForNotice(const QString &change);

    QString path;
    MessageBar *bar = nullptr;
    std::unique_ptr<ModalAnswerer> modals;
};

void DiskChangesTest::init()
{
    createWindow();
    path = dir->filePath(QStringLiteral("notes.txt"));
    bar = window->findChild<MessageBar *>();
    modals = std::make_unique<ModalAnswerer>();
}

void DiskChangesTest::cleanup()
{
    modals.reset();
    destroyWindow();
}

void DiskChangesTest::openFile(const QByteArray &bytes)
{
    QVERIFY(writeBytes(path, bytes));
    window->loadFile(path);
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
}

void DiskChangesTest::typeAtEnd(const QString &text)
{
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText(text);
}

// Returns what the file holds after the change, once the bar has told of it.
QByteArray DiskChangesTest::changeAndWaitForNotice(const QString &change)
{
    const QByteArray now = changeOnDisk(path, change);
    if (now.isNull())
        return now;
    const QString notice = change == QLatin1String("delete") ? removedNotice(path) : changedNotice(path);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(bar->message(), notice, noticeTimeoutMs); }();
    return QTest::currentTestFailed() ? QByteArray() : now;
}

void DiskChangesTest::noticeNamesTheChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("then"); // a change after the first, as yet unanswered
    QTest::newRow("append") << "append" << "append";
    QTest::newRow("truncate") << "truncate" << "append";
    QTest::newRow("replace by renaming over") << "replace" << "append";
    QTest::newRow("modification time only") << "touch" << "append";
    QTest::newRow("delete") << "delete" << "create";
}

// The watch goes on after the first change, on the file that has taken the
// old one's place or come back.
void DiskChangesTest::noticeNamesTheChange()
{
    QFETCH(QString, change);
    QFETCH(QString, then);
    openFile();
    QVERIFY(!changeAndWaitForNotice(change).isNull());
    const bool removed = change == QLatin1String("delete");
    QCOMPARE(buttonTexts(bar), removed ? QStringList() : QStringList({"Reload", "Keep"}));
    QCOMPARE(ui->textEdit->toPlainText().toUtf8(), originalText);

    QVERIFY(!changeOnDisk(path, then).isNull());
    auto *watch = window->findChild<FileWatch *>();
    QTRY_VERIFY_WITH_TIMEOUT(watch->reportedIdentity() == identifyFile(path), noticeTimeoutMs);
    QCOMPARE(bar->message(), changedNotice(path));
    QCOMPARE(modals->titles(), QStringList());
}

void DiskChangesTest::reloadWithoutUnsavedChanges_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"append", "truncate", "replace", "touch"})
        QTest::newRow(change) << change;
}

// Reload loses nothing and asks nothing; the watch then follows the file read
// anew, which a rename put in the old one's place.
void DiskChangesTest::reloadWithoutUnsavedChanges()
{
    QFETCH(QString, change);
    openFile();
    const QByteArray onDisk = changeAndWaitForNotice(change);
    QVERIFY(!onDisk.isNull());
    QVERIFY(clickBarButton(bar, QStringLiteral("Reload")));
    QCOMPARE(modals->titles(), QStringList());
    QCOMPARE(ui->textEdit->toPlainText().toUtf8(), onDisk);
    QVERIFY(!MainWindowProbe::modified(*window));
    QCOMPARE(bar->message(), QString());

    QVERIFY(!changeAndWaitForNotice(QStringLiteral("append")).isNull());
}

void DiskChangesTest::reloadWithUnsavedChangesAsks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    for (const char *change : {"append", "replace"}) {
        QTest::addRow("%s, Cancel", change) << change << int(QMessageBox::Cancel);
        QTest::addRow("%s, Ok", change) << change << int(QMessageBox::Ok);
    }
}

void DiskChangesTest::reloadWithUnsavedChangesAsks()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    openFile();
    typeAtEnd(QStringLiteral("my words"));
    const QString edited = ui->textEdit->toPlainText();
    const QByteArray onDisk = changeAndWaitForNotice(change);
    QVERIFY(!onDisk.isNull());

    modals->answer(answer);
    QVERIFY(clickBarButton(bar, QStringLiteral("Reload")));
    QCOMPARE(modals->titles(), QStringList{"Reload"});
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(ui->textEdit->toPlainText(), edited);
        QVERIFY(MainWindowProbe::modified(*window));
        QCOMPARE(readBytes(path), onDisk);
        QCOMPARE(bar->message(), changedNotice(path)); // still to be answered
    } else {
        QCOMPARE(ui->textEdit->toPlainText().toUtf8(), onDisk);
        QVERIFY(!MainWindowProbe::modified(*window));
    }
}

void DiskChangesTest::keepLetsSaveWriteUnasked_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"append", "replace", "touch"})
        QTest::newRow(change) << change;
}

// Keep answers that change only: a later one is told of, and asked about, again.
void DiskChangesTest::keepLetsSaveWriteUnasked()
{
    QFETCH(QString, change);
    openFile();
    typeAtEnd(QStringLiteral("my words"));
    QVERIFY(!changeAndWaitForNotice(change).isNull());
    QVERIFY(clickBarButton(bar, QStringLiteral("Keep")));
    QCOMPARE(bar->message(), QString());
    QCOMPARE(ui->textEdit->toPlainText(), QString::fromUtf8(originalText) + QStringLiteral("my words"));

    ui->actionSave->trigger();
    QCOMPARE(modals->titles(), QStringList());
    QCOMPARE(readBytes(path), originalText + "my words");
    QVERIFY(!MainWindowProbe::modified(*window));

    typeAtEnd(QStringLiteral(" again"));
    QVERIFY(!changeAndWaitForNotice(QStringLiteral("append")).isNull());
    modals->answer(QMessageBox::Cancel);
    ui->actionSave->trigger();
    QCOMPARE(modals->titles(), QStringList{"Save"});
}

void DiskChangesTest::saveOverAChangeAsks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("waitForNotice"); // or save before the watch has looked
    QTest::addColumn<int>("answer"); // to the question, if one is asked
    for (const char *change : {"append", "truncate", "replace", "touch"}) {
        QTest::addRow("%s, Cancel", change) << change << true << int(QMessageBox::Cancel);
        QTest::addRow("%s, Overwrite", change) << change << true << int(QMessageBox::Save);
    }
    QTest::newRow("append, before the watch tells, Cancel") << "append" << false << int(QMessageBox::Cancel);
    QTest::newRow("replace, before the watch tells, Overwrite") << "replace" << false << int(QMessageBox::Save);
    // Nothing is lost by writing a removed file again.
    QTest::newRow("delete") << "delete" << true << -1;
    QTest::newRow("delete, before the watch tells") << "delete" << false << -1;
}

void DiskChangesTest::saveOverAChangeAsks()
{
    QFETCH(QString, change);
    QFETCH(bool, waitForNotice);
    QFETCH(int, answer);
    openFile();
    typeAtEnd(QStringLiteral("my words"));
    const QByteArray onDisk = waitForNotice ? changeAndWaitForNotice(change) : changeOnDisk(path, change);
    QVERIFY(!onDisk.isNull());

    if (answer >= 0)
        modals->answer(answer);
    ui->actionSave->trigger();
    if (answer < 0) {
        QCOMPARE(modals->titles(), QStringList());
        QCOMPARE(readBytes(path), originalText + "my words");
        return;
    }
    QCOMPARE(modals->titles(), QStringList{"Save"});
    const SeenModal &asked = modals->seen.first();
    QCOMPARE(asked.text, inInterfaceDirection(QStringLiteral("%1 was changed by another program since it was "
                                                             "opened. Overwrite it?")
                                                  .arg(isolatedPath(path))));
    QCOMPARE(asked.buttons, QMessageBox::Save | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(readBytes(path), onDisk);
        QVERIFY(MainWindowProbe::modified(*window));
        return;
    }
    QCOMPARE(readBytes(path), originalText + "my words");
    QVERIFY(!MainWindowProbe::modified(*window));
    QCOMPARE(bar->message(), QString());
}

void DiskChangesTest::ownSavesAreNotNoticed_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("replaced by a new file") << false;
    QTest::newRow("rewritten in place, second hard link") << true;
}

// The watch sees the editor's own writes too; they are neither told of nor
// asked about, and the watch goes on with the file as written.
void DiskChangesTest::ownSavesAreNotNoticed()
{
    QFETCH(bool, hardLink);
    openFile();
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()) == 0);
    const FileIdentity opened = identifyFile(path);
    bool first = true;
    for (const char *words : {"my words", " and more"}) {
        typeAtEnd(QString::fromLatin1(words));
        ui->actionSave->trigger();
        // A later save's new file may get the number the first one freed.
        if (first)
            QCOMPARE(identifyFile(path).inode == opened.inode, hardLink);
        first = false;
        QTest::qWait(FileWatch::settleMs * 4);
        QCOMPARE(bar->message(), QString());
    }
    QCOMPARE(modals->titles(), QStringList());
    QCOMPARE(readBytes(path), originalText + "my words and more");

    QVERIFY(!changeAndWaitForNotice(QStringLiteral("append")).isNull());
}

// A save rewriting the file in place that fails puts the old text back, which
// changes the file's time: that is the editor's doing, not another program's.
void DiskChangesTest::ownFailedSaveIsNotNoticed()
{
    openFile();
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()) == 0);
    const FileIdentity opened = identifyFile(path);
    QTest::qWait(20); // so that writing the file gives it another time
    typeAtEnd(QStringLiteral(" and more words than fit"));
    modals->answer(QMessageBox::Ok); // the box saying why the save failed
    {
        const FileSizeLimit limit(rlim_t(originalText.size()) + 4);
        ui->actionSave->trigger();
    }
    QCOMPARE(modals->titles(), QStringList({"Save"}));
    QCOMPARE(readBytes(path), originalText);
    QVERIFY(identifyFile(path) != opened);
    QTest::qWait(FileWatch::settleMs * 4);
    QCOMPARE(bar->message(), QString());

    modals->answer(QMessageBox::Ok);
    ui->actionSave->trigger();
    QCOMPARE(modals->titles(), QStringList({"Save"}));
    QCOMPARE(readBytes(path), originalText + " and more words than fit");
}

// The notice joins what the bar says already, buttons and all, and several
// changes in a row show it once. Only an earlier notice of a change on disk
// gives way to a later one, and Keep or a save takes the notice away, not what
// the bar said above it.
void DiskChangesTest::noticeGoesBelowOtherMessages()
{
    openFile(QByteArray(slowParagraphLength + 1, 'a'));
    const QString readOnlyNotice = bar->message();
    QCOMPARE(buttonTexts(bar), QStringList{"Edit Anyway"});

    auto *watch = window->findChild<FileWatch *>();
    for (int change = 0; change < 3; ++change) {
        QVERIFY(!changeOnDisk(path, QStringLiteral("append")).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(watch->reportedIdentity() == identifyFile(path), noticeTimeoutMs);
        QCOMPARE(bar->message(), readOnlyNotice + QLatin1Char('\n') + changedNotice(path));
    }
    QCOMPARE(buttonTexts(bar), QStringList({"Edit Anyway", "Reload", "Keep"}));
    // Keep answers the notice of the change, and leaves what the bar said above it.
    QVERIFY(clickBarButton(bar, QStringLiteral("Keep")));
    QCOMPARE(bar->message(), readOnlyNotice);
    QCOMPARE(buttonTexts(bar), QStringList{"Edit Anyway"});

    QVERIFY(!changeOnDisk(path, QStringLiteral("delete")).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(bar->message().endsWith(removedNotice(path)), noticeTimeoutMs);
    QCOMPARE(bar->message(), readOnlyNotice + QLatin1Char('\n') + removedNotice(path));
    QCOMPARE(buttonTexts(bar), QStringList{"Edit Anyway"});

    // A save answers the notice of the change, and leaves what the bar said above it.
    ui->actionSave->trigger();
    QCOMPARE(readBytes(path), QByteArray(slowParagraphLength + 1, 'a'));
    QCOMPARE(bar->message(), readOnlyNotice);
    QCOMPARE(buttonTexts(bar), QStringList{"Edit Anyway"});
    QCOMPARE(modals->titles(), QStringList());
}

// A large file is watched from the identity the background load read it with.
void DiskChangesTest::backgroundLoadIsWatchedOnceComplete()
{
    auto *loader = window->findChild<DocumentLoader *>();
    loader->setSizes(1024, 512);
    QByteArray text;
    while (text.size() < 8 * 1024)
        text += originalText;
    openFile(text);
    QVERIFY(loader->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!loader->isLoading(), noticeTimeoutMs);
    QCOMPARE(bar->message(), QString());

    typeAtEnd(QStringLiteral("my words"));
    QVERIFY(!changeAndWaitForNotice(QStringLiteral("append")).isNull());
    modals->answer(QMessageBox::Cancel);
    ui->actionSave->trigger();
    QCOMPARE(modals->titles(), QStringList{"Save"});
}

// After Save As the new file is the one watched and checked before a save.
void DiskChangesTest::saveAsWatchesTheNewFile()
{
    openFile();
    const QString oldPath = path;
    path = dir->filePath(QStringLiteral("renamed.txt"));
    answerSaveAs(*modals, path);
    ui->actionSave_As->trigger();
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
    QCOMPARE(readBytes(path), originalText);

    QVERIFY(!changeOnDisk(oldPath, QStringLiteral("append")).isNull());
    typeAtEnd(QStringLiteral("my words"));
    ui->actionSave->trigger();
    QCOMPARE(modals->seen.size(), 1);
    QCOMPARE(modals->seen.first().className, QStringLiteral("QFileDialog"));
    QVERIFY(!changeAndWaitForNotice(QStringLiteral("replace")).isNull());
}

KIVO_TEST_MAIN(DiskChangesTest)
#include "tst_diskchanges.moc"
