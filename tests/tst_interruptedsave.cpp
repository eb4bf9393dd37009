// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "app/startup.h"
#include "document/documentloader.h"
#include "document/interruptedsave.h"
#include "document/textfile.h"
#include "testsupport.h"

#include <QTextDocument>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where a saving child stops: past 1 MB, so that the incomplete file is read
// in the background, and in the middle of a two-byte character, so that the
// load finds it is not UTF-8 and has that to say too.
constexpr rlim_t stopAt = 1536002;
// Before the old text has all been copied to the backup.
constexpr rlim_t stopInBackup = 50000;
constexpr int exitCannotDropPrivileges = 77;

extern "C" void stopAtFileSizeLimit(int)
{
    raise(SIGSTOP);
}

// Lets a forked child of a root test run as the user nobody, who may not add
// files to a folder only root may write to. False when it may not switch.
bool becomeOrdinaryUser()
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}

void limitFileSize(rlim_t bytes)
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A forked copy of the test that saves a document with saveDocument, touching
// nothing of the interface, and reports why the save failed, if it did.
// Killed when it goes, should it still run.
class SavingChild
{
public:
    SavingChild(const QString &path, const QTextDocument &document, const std::function<void()> &prepare)
    {
        int channel[2];
        if (pipe(channel) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            ::close(channel[0]);
            prepare();
            QString reason;
            const bool saved = saveDocument(path, document, TextEncoding::Utf8, &reason);
            const QByteArray report = reason.toUtf8();
            (void)!::write(channel[1], report.constData(), size_t(report.size()));
            _exit(saved ? 0 : 1);
        }
        ::close(channel[1]);
        reportChannel = channel[0];
    }
    ~SavingChild()
    {
        if (pid > 0)
            kill();
        if (reportChannel >= 0)
            ::close(reportChannel);
    }
    SavingChild(const SavingChild &) = delete;
    SavingChild &operator=(const SavingChild &) = delete;

    bool started() const { return pid > 0; }

    // Waits until the child stops or ends; its wait status, or -1 after a minute.
    int wait()
    {
        for (int waited = 0; waited < 60000; waited += 5) {
            int status = 0;
            const pid_t result = waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (result == pid) {
                if (!WIFSTOPPED(status))
                    pid = -1;
                return status;
            }
            QTest::qSleep(5);
        }
        return -1;
    }

    void kill()
    {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    QString report()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(reportChannel, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        return QString::fromUtf8(bytes);
    }

private:
    pid_t pid = -1;
    int reportChannel = -1;
};

QString describe(int status)
{
    if (status == -1)
        return QStringLiteral("still running after a minute");
    if (WIFSIGNALED(status))
        return QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
    if (WIFEXITED(status))
        return QStringLiteral("exited with %1").arg(WEXITSTATUS(status));
    return QStringLiteral("stopped");
}

// The files of saves that a folder holds.
QStringList saveFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.kivo-*")}, QDir::Files | QDir::Hidden);
}

QString offerFor(const QString &path)
{
    return QStringLiteral("An earlier save of %1 did not finish; the file may be incomplete.").arg(isolatedPath(path));
}

QStringList barButtons(MessageBar *bar)
{
    QStringList texts;
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("messageAction")))
        texts << button->text();
    return texts;
}

void clickBarButton(MessageBar *bar, const QString &text)
{
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("messageAction"))) {
        if (button->text() == text)
            button->click();
    }
}

ino_t inodeOf(const QString &path)
{
    struct stat info;
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

bool setModified(const QString &path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class InterruptedSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void leftoversOfAFile();
    void killedSaveIsCleared_data();
    void killedSaveIsCleared();
    void olderBackupIsOfferedNext();
    void backupFoundBySaveIsOfferedAsTheReplacedText();
    void fileSizeLimitFailsTheSave_data();
    void fileSizeLimitFailsTheSave();
    void temporaryOfAPrivateFileIsPrivate();

private:
    void prepareFile(const QString &why);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModalAnswerer> modals;
    QString folder;
    QString cache;
    QString path;
    QString otherName;
    QByteArray oldBytes;
    QTextDocument newDocument;
};

void InterruptedSaveTest::initTestCase()
{
    oldBytes = readBytes(QStringLiteral(KIVO_CORPUS)).repeated(9);
    QVERIFY(oldBytes.size() > 100000 && oldBytes.size() < int(stopAt));
    // Two-byte letters from the first byte of every eight on.
    newDocument.setPlainText(QString::fromUtf8("\n\u06A9\u06CC\u0648 ").repeated(300000));
}

void InterruptedSaveTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(chmod(QFile::encodeName(dir->path()).constData(), 0755) == 0);
    folder = dir->filePath(QStringLiteral("folder"));
    cache = dir->filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(cache));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    path = folder + QStringLiteral("/notes.txt");
    otherName = dir->filePath(QStringLiteral("other name.txt"));
    QVERIFY(writeBytes(path, oldBytes));
    modals = std::make_unique<ModalAnswerer>();
}

void InterruptedSaveTest::cleanup()
{
    modals.reset();
    chmod(QFile::encodeName(folder).constData(), 0755);
    dir.reset();
}

// Makes the file one that a save rewrites in place, for having a second name or
// for being in a folder the saving user cannot add files to, whose backup then
// goes to the cache folder; or leaves it one that a save replaces.
void InterruptedSaveTest::prepareFile(const QString &why)
{
    if (why == QLatin1String("hard link"))
        QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
    if (why == QLatin1String("read-only folder")) {
        if (geteuid() == 0) {
            QCOMPARE(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            QCOMPARE(chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);
        }
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
}

// Which files are taken for a file's leftovers: those its saves name, beside it
// and in the cache folder, that no process holds locked; a backup in the cache
// folder only when its companion names that file, through symbolic links.
void InterruptedSaveTest::leftoversOfAFile()
{
    const QString kivoCache = cache + QStringLiteral("/kivo");
    QVERIFY(QDir().mkpath(kivoCache));
    const QString elsewhere = dir->filePath(QStringLiteral("elsewhere/notes.txt"));
    const QString link = dir->filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(path, link));
    const QStringList names{
        "folder/.notes.txt.kivo-save-a1B2c3", "folder/.kivo-save-d4E5f6", "folder/.notes.txt.kivo-backup-g7H8i9",
        "folder/.notes.txt.kivo-backup-locked", "folder/.other.txt.kivo-backup-g7H8i9", "folder/.notes.txt.kivo-backup-short",
        "folder/notes.txt.kivo-backup-noDot1", "cache/kivo/notes.txt.kivo-save-j0K1l2",
        "cache/kivo/notes.txt.kivo-backup-m3N4o5", "cache/kivo/notes.txt.kivo-backup-p6Q7r8",
        "cache/kivo/notes.txt.kivo-backup-s9T0u1",
    };
    for (int i = 0; i < names.size(); ++i) {
        const QString leftover = dir->filePath(names.at(i));
        QVERIFY(writeBytes(leftover, names.at(i).toUtf8()));
        QVERIFY(setModified(leftover, 1000000 + i));
    }
    QVERIFY(writeBytes(kivoCache + QStringLiteral("/notes.txt.kivo-backup-m3N4o5.origin"), QFile::encodeName(path)));
    QVERIFY(writeBytes(kivoCache + QStringLiteral("/notes.txt.kivo-backup-p6Q7r8.origin"), QFile::encodeName(elsewhere)));
    // Another user's, in a folder others may write to, is not offered to be put back.
    const bool root = geteuid() == 0;
    const QString stranger = dir->filePath(QStringLiteral("folder/.notes.txt.kivo-backup-other1"));
    if (root) {
        QVERIFY(writeBytes(stranger, "another user's text"));
        QCOMPARE(chown(QFile::encodeName(stranger).constData(), 65534, 65534), 0);
    }
    QFile locked(dir->filePath(QStringLiteral("folder/.notes.txt.kivo-backup-locked")));
    QVERIFY(locked.open(QIODevice::ReadOnly));
    QCOMPARE(flock(locked.handle(), LOCK_EX), 0);

    QStringList found;
    for (const Leftover &leftover : findLeftovers(link)) {
        QCOMPARE(leftover.file, path);
        found << QStringLiteral("%1 %2 %3")
                     .arg(leftover.kind == Leftover::Backup ? "backup" : "temporary",
                          QDir(dir->path()).relativeFilePath(leftover.path), QFileInfo(leftover.origin).fileName());
    }
    QCOMPARE(found, QStringList({
                        "temporary cache/kivo/notes.txt.kivo-backup-s9T0u1 ", // its companion is gone
                        "backup cache/kivo/notes.txt.kivo-backup-m3N4o5 notes.txt.kivo-backup-m3N4o5.origin",
                        "temporary cache/kivo/notes.txt.kivo-save-j0K1l2 ",
                        "backup folder/.notes.txt.kivo-backup-g7H8i9 ",
                        "temporary folder/.kivo-save-d4E5f6 ",
                        "temporary folder/.notes.txt.kivo-save-a1B2c3 ",
                    }));

    for (const Leftover &leftover : findLeftovers(path))
        QVERIFY(removeLeftover(leftover));
    QCOMPARE(findLeftovers(path).size(), 0);
    QStringList kept{".notes.txt.kivo-backup-locked", ".notes.txt.kivo-backup-short", ".other.txt.kivo-backup-g7H8i9",
                     "notes.txt.kivo-backup-noDot1"};
    if (root)
        kept.insert(1, ".notes.txt.kivo-backup-other1");
    QCOMPARE(saveFiles(folder), kept);
    QCOMPARE(saveFiles(kivoCache),
             QStringList({"notes.txt.kivo-backup-p6Q7r8", "notes.txt.kivo-backup-p6Q7r8.origin"}));
}

void InterruptedSaveTest::killedSaveIsCleared_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<qint64>("stop");
    QTest::addColumn<QString>("next"); // what the window does once the save was killed
    QTest::addColumn<QString>("answer"); // to the offer of the backup, if there is one

    const qint64 stop = stopAt;
    QTest::newRow("hard link, restored") << "hard link" << stop << "open" << "Restore";
    QTest::newRow("hard link, discarded") << "hard link" << stop << "open" << "Discard";
    QTest::newRow("hard link, killed making the backup") << "hard link" << qint64(stopInBackup) << "open" << "";
    QTest::newRow("read-only folder, restored") << "read-only folder" << stop << "open" << "Restore";
    QTest::newRow("read-only folder, discarded") << "read-only folder" << stop << "open" << "Discard";
    QTest::newRow("replaced, then opened") << "" << stop << "open" << "";
    QTest::newRow("replaced, then saved") << "" << stop << "save" << "";
}

// A save killed midway leaves its files behind. While the saving process lives
// they are left alone; once it is gone, the next open or save removes a
// temporary (a backup not yet whole is one), and offers to put the old text
// back from a backup: Restore does, in the same file, and opens it again;
// Discard deletes the backup.
void InterruptedSaveTest::killedSaveIsCleared()
{
    QFETCH(QString, why);
    QFETCH(qint64, stop);
    QFETCH(QString, next);
    QFETCH(QString, answer);
    const bool inPlace = !answer.isEmpty(); // and the file half written
    const bool inCache = why == QLatin1String("read-only folder");
    const QString kivoCache = cache + QStringLiteral("/kivo");
    prepareFile(why);
    const ino_t inode = inodeOf(path);

    SavingChild child(path, newDocument, [inCache, stop] {
        if (inCache && !becomeOrdinaryUser())
            _exit(exitCannotDropPrivileges);
        signal(SIGXFSZ, stopAtFileSizeLimit);
        limitFileSize(rlim_t(stop));
    });
    QVERIFY(child.started());
    const int status = child.wait();
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == exitCannotDropPrivileges)
        QSKIP("cannot run the save as the user nobody");
    QVERIFY2(status != -1 && WIFSTOPPED(status), qPrintable(describe(status)));

    // The save is under way: its backup is whole and the file half written, or
    // its temporary or backup half written.
    const QStringList expectedFiles{inPlace ? "*.kivo-backup-??????" : "*.kivo-save-??????"};
    QCOMPARE(QDir(inCache ? kivoCache : folder).entryList(expectedFiles, QDir::Files | QDir::Hidden).size(), 1);
    const QByteArray incomplete = readBytes(path);
    QCOMPARE(incomplete.size(), inPlace ? int(stopAt) : oldBytes.size());
    if (inPlace)
        QVERIFY(incomplete.startsWith("\n\xDA\xA9\xDB\x8C"));
    const QStringList whileSaving = saveFiles(folder) + saveFiles(kivoCache);

    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    auto *bar = window.findChild<MessageBar *>();
    window.loadFile(path);
    ui->actionSelect_All->trigger(); // reads the rest of the file
    QVERIFY2(!bar->message().contains(offerFor(path)), qPrintable(bar->message()));
    QCOMPARE(findLeftovers(path).size(), 0);
    QCOMPARE(saveFiles(folder) + saveFiles(kivoCache), whileSaving);

    child.kill();
    QCOMPARE(findLeftovers(path).size(), 1);
    if (next == QLatin1String("save")) {
        ui->textEdit->insertPlainText(QStringLiteral("new "));
        ui->actionSave->trigger();
        QCOMPARE(modals->titles(), QStringList());
        QCOMPARE(readBytes(path), ui->textEdit->toPlainText().toUtf8());
    } else {
        window.loadFile(path);
        ui->actionSelect_All->trigger();
        QTRY_VERIFY(!window.findChild<DocumentLoader *>()->isLoading());
    }
    if (!inPlace) {
        QCOMPARE(saveFiles(folder), QStringList());
        QCOMPARE(bar->message(), QString());
        if (next == QLatin1String("open"))
            QCOMPARE(readBytes(path), oldBytes);
        return;
    }

    // Below what the load found, once it has been read whole.
    QCOMPARE(bar->message(), QStringLiteral("%1 is not UTF-8 and was read as Windows-1256; it is saved back in it.\n")
                                     .arg(isolatedPath(path))
                                 + offerFor(path));
    QCOMPARE(barButtons(bar), QStringList({"Restore", "Discard"}));
    clickBarButton(bar, answer);
    const bool restored = answer == QLatin1String("Restore");
    QCOMPARE(readBytes(path), restored ? oldBytes : incomplete);
    QCOMPARE(inodeOf(path), inode);
    if (why == QLatin1String("hard link"))
        QCOMPARE(inodeOf(otherName), inode);
    QCOMPARE(saveFiles(folder) + saveFiles(kivoCache), QStringList());
    QCOMPARE(ui->textEdit->toPlainText().toUtf8() == oldBytes, restored);
    QVERIFY(!bar->message().contains(offerFor(path)));
    QCOMPARE(modals->titles(), QStringList());
}

// Of several backups, the newest is offered first; discarded, the next one is.
void InterruptedSaveTest::olderBackupIsOfferedNext()
{
    const QString older = folder + QStringLiteral("/.notes.txt.kivo-backup-older1");
    const QString newer = folder + QStringLiteral("/.notes.txt.kivo-backup-newer1");
    QVERIFY(writeBytes(older, "older text"));
    QVERIFY(writeBytes(newer, "newer text"));
    QVERIFY(setModified(older, 1000000) && setModified(newer, 2000000));

    MainWindow window;
    auto *bar = window.findChild<MessageBar *>();
    window.loadFile(path);
    QCOMPARE(bar->message(), offerFor(path));
    clickBarButton(bar, QStringLiteral("Discard"));
    QVERIFY(!QFile::exists(newer));
    QCOMPARE(bar->message(), offerFor(path));
    clickBarButton(bar, QStringLiteral("Restore"));
    QCOMPARE(readBytes(path), QByteArray("older text"));
    QCOMPARE(MainWindowProbe::ui(window)->textEdit->toPlainText(), QStringLiteral("older text"));
    QCOMPARE(saveFiles(folder), QStringList());
    QCOMPARE(bar->message(), QString());
}

// Found by a save, which has just written the file whole, a backup stands for
// the text the unfinished save was replacing, not for an incomplete file.
void InterruptedSaveTest::backupFoundBySaveIsOfferedAsTheReplacedText()
{
    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    auto *bar = window.findChild<MessageBar *>();
    window.loadFile(path);
    ui->actionSelect_All->trigger();
    const QString backup = folder + QStringLiteral("/.notes.txt.kivo-backup-older1");
    QVERIFY(writeBytes(backup, "older text"));
    ui->textEdit->setPlainText(QStringLiteral("saved text"));
    ui->actionSave->trigger();
    QCOMPARE(readBytes(path), QByteArray("saved text"));
    QCOMPARE(bar->message(), QStringLiteral("An earlier save of %1 did not finish; a backup of the text it was "
                                            "replacing is kept.")
                                 .arg(isolatedPath(path)));
    clickBarButton(bar, QStringLiteral("Restore"));
    QCOMPARE(readBytes(path), QByteArray("older text"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("older text"));
    QCOMPARE(saveFiles(folder), QStringList());
    QCOMPARE(modals->titles(), QStringList());
}

void InterruptedSaveTest::fileSizeLimitFailsTheSave_data()
{
    QTest::addColumn<QString>("why");

    QTest::newRow("replaced") << "";
    QTest::newRow("hard link") << "hard link";
    QTest::newRow("read-only folder") << "read-only folder";
}

// Under a file size limit the program is not killed when a save reaches it:
// the save fails and says why, and leaves the old file and nothing else.
void InterruptedSaveTest::fileSizeLimitFailsTheSave()
{
    QFETCH(QString, why);
    const bool inCache = why == QLatin1String("read-only folder");
    prepareFile(why);

    SavingChild child(path, newDocument, [inCache] {
        if (inCache && !becomeOrdinaryUser())
            _exit(exitCannotDropPrivileges);
        signal(SIGXFSZ, SIG_DFL);
        prepareToolkit();
        limitFileSize(stopAt);
    });
    QVERIFY(child.started());
    const int status = child.wait();
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == exitCannotDropPrivileges)
        QSKIP("cannot run the save as the user nobody");
    QVERIFY2(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1, qPrintable(describe(status)));
    QCOMPARE(child.report(), systemReason(EFBIG));
    QCOMPARE(readBytes(path), oldBytes);
    QCOMPARE(saveFiles(folder) + saveFiles(cache + QStringLiteral("/kivo")), QStringList());
}

// The new text of a file that others may not read is not readable by them on
// its way either, in the temporary that is to take the file's place.
void InterruptedSaveTest::temporaryOfAPrivateFileIsPrivate()
{
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0600), 0);
    SavingChild child(path, newDocument, [] {
        umask(022);
        signal(SIGXFSZ, stopAtFileSizeLimit);
        limitFileSize(stopAt);
    });
    QVERIFY(child.started());
    const int status = child.wait();
    QVERIFY2(status != -1 && WIFSTOPPED(status), qPrintable(describe(status)));
    const QStringList temporaries =
        QDir(folder).entryList({QStringLiteral("*.kivo-save-??????")}, QDir::Files | QDir::Hidden);
    QCOMPARE(temporaries.size(), 1);
    struct stat info;
    QCOMPARE(stat(QFile::encodeName(QDir(folder).filePath(temporaries.first())).constData(), &info), 0);
    QCOMPARE(QString::number(info.st_mode & 0777, 8), QStringLiteral("600"));
}

KIVO_TEST_MAIN(InterruptedSaveTest)
#include "tst_interruptedsave.moc"
