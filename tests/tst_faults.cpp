// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "app/settings.h"
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Drives a real MainWindow through loads and saves while the file system refuses or complicates
// them, then checks the file on disk, the editor and the messages shown. Some conditions need an
// ordinary user or a private mount, so the test function starts this program again for its own
// row, takes over the child's result and returns; in the child the same call answers false and the
// body runs. Those calls stand before any set-up for that reason. Tests that lock a folder unlock
// it before checking results, because a failed check leaves the function at once and the temporary
// folder must still be removable.
enum class Fault { FileTooLarge, FileSystemFull, ReadOnlyFile, ReadOnlyDirectory };

// Set in the environment of a child that runs in a mount namespace of its own.
const char privateMountsVariable[] = "KIVO_TEST_PRIVATE_MOUNTS";

// A small file system mounted for the lifetime of the object.
class SmallFileSystem
{
public:
    // The path is kept in encoded form because the destructor needs it again for umount. A
    // constructor cannot return a failure, so the result stays in `mounted`, which the test must
    // check before it relies on the small size.
    explicit SmallFileSystem(const QString &folder) : folder(QFile::encodeName(folder))
    {
        mounted = mount("tmpfs", this->folder.constData(), "tmpfs", 0, "size=512k") == 0;
    }
    // Unmounts only what the constructor mounted. The object must go before the folder it is
    // mounted on is removed, so declare it after the QTemporaryDir.
    ~SmallFileSystem()
    {
        if (mounted)
            umount(folder.constData());
    }
    bool mounted;

private:
    QByteArray folder;
};

bool chmodPath(const QString &path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// An access control list in the form the kernel keeps it as an extended
// attribute: the owner may read and write, the user nobody and the group may
// read, others nothing.
QByteArray accessControlList()
{
    // One entry is 8 bytes: two 16-bit fields followed by a 32-bit one. The fields are written out
    // one at a time below, so neither the host's byte order nor the padding of this struct reaches
    // the value.
    struct Entry
    {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const quint32 none = 0xFFFFFFFF;
    // The permissions are octal digits, 6 for read and write and 4 for read. An id matters only in
    // the entry that names a user, here 65534; the others carry `none`. Owner 6, group class 4 and
    // others 0 agree with the mode 0640 that the test rows expect before and after the save.
    const Entry entries[] = {{0x01, 6, none}, {0x02, 4, 65534}, {0x04, 4, none}, {0x10, 4, none}, {0x20, 0, none}};
    // The value starts with a 4-byte version number, 2, and the five entries follow, so it is 4 +
    // 5 * 8 = 44 bytes long.
    QByteArray value(4, '\0');
    qToLittleEndian<quint32>(2, value.data());
    for (const Entry &entry : entries) {
        char bytes[8];
        qToLittleEndian(entry.tag, bytes);
        qToLittleEndian(entry.permissions, bytes + 2);
        qToLittleEndian(entry.id, bytes + 4);
        value.append(bytes, 8);
    }
    return value;
}

// Gives an empty array when the attribute is missing, cannot be read or is longer than the
// 256-byte buffer. The values compared here, 44 and 4 bytes, fit; a longer one would need a larger
// buffer.
QByteArray extendedAttribute(const QByteArray &path, const char *name)
{
    QByteArray value(256, '\0');
    const ssize_t size = getxattr(path.constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(int(size));
}

// Builds the argument by which Qt Test selects one function and row, for example "saveInPlace:hard
// link". A function without data rows has no tag, and then the name stands alone.
QString currentTestName()
{
    const char *tag = QTest::currentDataTag();
    return QString::fromLatin1(QTest::currentTestFunction()) + (tag ? QLatin1Char(':') + QLatin1String(tag) : QString());
}

// Runs the current test function and row again in the child process that
// `command` starts with this program's name appended, and takes its result.
void rerun(const QStringList &command, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(environment);
    child.start(command.first(), command.mid(1) << currentTestName());
    // A failed check returns from this function only, not from the test that called it. The
    // failure is recorded all the same, and the callers return true afterwards, so the parent does
    // not go on to run the body itself.
    QVERIFY2(child.waitForFinished(180000), "the child process did not finish");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // A skipped test also ends with exit code 0, so the skip has to be found in the output. The
    // search includes the line break to match only at the start of a line, and the + 1 drops it
    // from the message.
    if (output.contains("\nSKIP "))
        QSKIP(output.mid(output.indexOf("\nSKIP ") + 1).constData());
}

// Tries a harmless command first, since a tool can be installed and still be refused the rights it
// needs. A program that does not start, takes over ten seconds, crashes or returns a code other
// than 0 counts as not working.
bool commandWorks(const QStringList &command)
{
    QProcess probe;
    probe.start(command.first(), command.mid(1));
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

// Lets a Fault travel through the test data table, in addColumn and QFETCH. It has to stand
// outside the unnamed namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(Fault)

class FaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so dialogs recorded in one row cannot be counted in
    // the next.
    void init();
    void cleanup();

    void saveFaultKeepsTheFile_data();
    void saveFaultKeepsTheFile();
    void saveKeepsWhatTheFileIs_data();
    void saveKeepsWhatTheFileIs();
    void saveInPlace_data();
    void saveInPlace();
    void unreadableFileIsReported();

private:
    bool rerunAsOrdinaryUser();
    QString reachableSuppressions(const QString &options);
    bool rerunWithPrivateMounts();

    // Made at the first rerun and kept for later rows, so the program is copied once. The folder
    // is deleted together with the test object.
    std::unique_ptr<QTemporaryDir> copyForNobody;
    std::unique_ptr<ModalAnswerer> modals;
};

void FaultsTest::init()
{
    modals = std::make_unique<ModalAnswerer>();
}

// Runs after a failed or skipped row too, so the answerer does not outlive the row it was made
// for.
void FaultsTest::cleanup()
{
    modals.reset();
}

// LeakSanitizer options with the suppressions file, if any, copied to where
// the user nobody can read it.
QString FaultsTest::reachableSuppressions(const QString &options)
{
    const QLatin1String key("suppressions=");
    QStringList parts = options.split(QLatin1Char(':'));
    // Only the part with the key changes: "a=1:suppressions=/x/s:b=2" keeps its first and last
    // parts and gets the new path in the middle. An empty string passes through as it is.
    for (QString &part : parts) {
        if (!part.startsWith(key))
            continue;
        const QString copy = copyForNobody->filePath(QStringLiteral("lsan.supp"));
        // QFile::copy does not overwrite, so from the second rerun on this call fails and the
        // first copy stays in use.
        QFile::copy(part.mid(key.size()), copy);
        chmodPath(copy, 0644);
        part = key + copy;
    }
    return parts.join(QLatin1Char(':'));
}

// Root may write to any file, so permission faults show only for an ordinary
// user: as root, the test runs again as the user nobody, from a copy of this
// program in a folder that user can reach. True when the child ran it.
bool FaultsTest::rerunAsOrdinaryUser()
{
    // This also ends the recursion: the child runs with user id 65534, gets false here and carries
    // on with the test body.
    if (geteuid() != 0)
        return false;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QStringList asNobody{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (setpriv.isEmpty() || !commandWorks(QStringList(asNobody) << QStringLiteral("true"))) {
        // The QSKIP macro contains a plain return, which a function returning bool cannot use, so
        // the function behind it is called directly. Returning true makes the caller stop, as
        // after a finished child.
        QTest::qSkip("no way to run as an ordinary user (setpriv missing or not permitted)", __FILE__, __LINE__);
        return true;
    }
    if (!copyForNobody) {
        copyForNobody = std::make_unique<QTemporaryDir>();
        // QTemporaryDir creates its folder for the owner alone. Without wider rights the user
        // nobody could not reach the program inside it.
        chmodPath(copyForNobody->path(), 0755);
        QDir(copyForNobody->path()).mkdir(QStringLiteral("tmp"));
        chmodPath(copyForNobody->filePath(QStringLiteral("tmp")), 01777);
        QFile::copy(QCoreApplication::applicationFilePath(), copyForNobody->filePath(QStringLiteral("test")));
        chmodPath(copyForNobody->filePath(QStringLiteral("test")), 0755);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child makes its own temporary folders under TMPDIR, so this must be a place where nobody
    // may write; hence the mode 01777 given to it above.
    environment.insert(QStringLiteral("TMPDIR"), copyForNobody->filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("LSAN_OPTIONS"), reachableSuppressions(environment.value(QStringLiteral("LSAN_OPTIONS"))));
    rerun(QStringList(asNobody) << copyForNobody->filePath(QStringLiteral("test")), environment);
    return true;
}

// Mounting a small file system needs a mount namespace of its own, which only
// a new process can have. True when the child ran the test.
bool FaultsTest::rerunWithPrivateMounts()
{
    // The variable is set only for the child started below. Without this test the child would
    // start another child, and so on.
    if (qEnvironmentVariableIsSet(privateMountsVariable))
        return false;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    QStringList command{unshare, "--mount", "--propagation", "private"};
    // An ordinary user may not create a mount namespace directly. The option goes in at index 1,
    // right after the program name, and makes the user root within a new user namespace.
    if (geteuid() != 0)
        command.insert(1, QStringLiteral("--map-root-user"));
    if (unshare.isEmpty() || !commandWorks(QStringList(command) << QStringLiteral("true"))) {
        QTest::qSkip("no way to mount a file system here (unshare missing or not permitted)", __FILE__, __LINE__);
        return true;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(privateMountsVariable), QStringLiteral("1"));
    rerun(QStringList(command) << QCoreApplication::applicationFilePath(), environment);
    return true;
}

void FaultsTest::saveFaultKeepsTheFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file size limit reached") << Fault::FileTooLarge << systemReason(EFBIG);
    QTest::newRow("file system full") << Fault::FileSystemFull << systemReason(ENOSPC);
    // The folder stays writable in this row, so a new file could be put in place of the old one.
    // The save is still expected to respect the missing write bit and report it.
    QTest::newRow("read-only file") << Fault::ReadOnlyFile << systemReason(EACCES);
    QTest::newRow("read-only file in a read-only directory") << Fault::ReadOnlyDirectory << systemReason(EACCES);
}

// A save that fails leaves the file as it was and the edits in the editor,
// marked unsaved, and says why; once the fault is gone, saving again works.
void FaultsTest::saveFaultKeepsTheFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    if ((fault == Fault::ReadOnlyFile || fault == Fault::ReadOnlyDirectory) && rerunAsOrdinaryUser())
        return;
    if (fault == Fault::FileSystemFull && rerunWithPrivateMounts())
        return;

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Declared after `dir` so that it is destroyed first: the file system is unmounted before the
    // temporary folder is removed.
    std::optional<SmallFileSystem> fileSystem;
    if (fault == Fault::FileSystemFull) {
        fileSystem.emplace(folder);
        QVERIFY(fileSystem->mounted);
    }
    const QString path = folder + QStringLiteral("/notes.txt");
    const QString filler = folder + QStringLiteral("/filler");
    const QByteArray original = QByteArray(5000, 'o') + "\n\xD9\x85\xD8\xAA\xD9\x86";
    QVERIFY(writeBytes(path, original));

    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    window.loadFile(path);
    ui->textEdit->moveCursor(QTextCursor::End);
    // Each repeat is 8 bytes in UTF-8: a line break, three letters of two bytes and a space. That
    // adds 320000 bytes to the 5007 of the original, well over the 100000-byte limit used below.
    ui->textEdit->insertPlainText(QString::fromUtf8("\n\u06A9\u06CC\u0648 ").repeated(40000));
    // Taken after the edit, so it is the title of a changed document, and the failed save must
    // leave it exactly so.
    const QString title = window.windowTitle();

    switch (fault) {
    case Fault::FileSystemFull:
        // Of the 512 KiB the filler takes 450, leaving at most 62 KiB, too little for the 325007
        // bytes to be saved. Once the filler is gone, the old and the new text fit side by side.
        QVERIFY(writeBytes(filler, QByteArray(450 * 1024, 'f')));
        break;
    case Fault::ReadOnlyFile:
        QVERIFY(chmodPath(path, 0444));
        break;
    case Fault::ReadOnlyDirectory:
        QVERIFY(chmodPath(path, 0444));
        QVERIFY(chmodPath(folder, 0555));
        break;
    case Fault::FileTooLarge:
        break;
    }
    {
        // The limit lives only inside this block. It has to be gone before the second save, which
        // is expected to succeed.
        std::optional<FileSizeLimit> limit;
        if (fault == Fault::FileTooLarge)
            limit.emplace(100000);
        ui->actionSave->trigger();
    }
    // The folder comes first, since the filler can be removed only from a writable folder. For the
    // other faults these calls change nothing that matters, and removing a missing filler just
    // fails.
    chmodPath(folder, 0755);
    chmodPath(path, 0644);
    QFile::remove(filler);

    QCOMPARE(modals->titles(), QStringList{"Save"});
    QVERIFY2(modals->seen.first().text.contains(QStringLiteral("notes.txt")), qPrintable(modals->seen.first().text));
    QVERIFY2(modals->seen.first().text.endsWith(QLatin1Char('\n') + inInterfaceDirection(reason)),
             qPrintable(modals->seen.first().text));
    QCOMPARE(readBytes(path), original);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up here.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    QVERIFY(MainWindowProbe::modified(window));
    QCOMPARE(window.windowTitle(), title);

    ui->actionSave->trigger();
    // Still the one dialog from the failed save: the second attempt succeeded without showing
    // another.
    QCOMPARE(modals->seen.size(), 1);
    QVERIFY(!MainWindowProbe::modified(window));
    QCOMPARE(readBytes(path), ui->textEdit->toPlainText().toUtf8());
}

void FaultsTest::saveKeepsWhatTheFileIs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("mode"); // of the file before and after, or -1
    QTest::addColumn<bool>("asNobody");

    QTest::newRow("opened through a symbolic link") << "link" << 0600 << false;
    QTest::newRow("owned by another user") << "owner" << 0664 << false;
    QTest::newRow("deleted by another program") << "deleted" << -1 << false;
    QTest::newRow("replaced by another program") << "replaced" << -1 << false;
    QTest::newRow("hard link") << "hard link" << 0640 << false;
    QTest::newRow("hard link, as nobody") << "hard link" << 0640 << true;
    QTest::newRow("extended attribute") << "xattr" << 0644 << false;
    QTest::newRow("access control list") << "acl" << 0640 << false;
    QTest::newRow("access control list, as nobody") << "acl" << 0640 << true;
    // Root may write whatever the bits say; others need the owner's write bit.
    for (int mode : {0000, 0400, 0440, 0444, 0640, 0755, 02755, 04755, 06755, 01644, 07777})
        QTest::addRow("mode %04o", mode) << "" << mode << false;
    // Each of these modes gives the owner both read and write, which nobody needs to load the file
    // and save it again.
    for (int mode : {0600, 0644, 0700, 02775, 04755, 01644, 07777})
        QTest::addRow("mode %04o, as nobody", mode) << "" << mode << true;
}

// What a save must keep, or survive, of the file it replaces.
void FaultsTest::saveKeepsWhatTheFileIs()
{
    QFETCH(QString, change);
    QFETCH(int, mode);
    QFETCH(bool, asNobody);
    if (asNobody && rerunAsOrdinaryUser())
        return;
    if (change == QLatin1String("owner") && geteuid() != 0)
        QSKIP("only root can give a file to another user");

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/notes.txt"));
    const QString link = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(target, "old text"));
    const QByteArray targetName = QFile::encodeName(target);
    // QFile::link makes a symbolic link, whose relative target is resolved from the folder of the
    // link; the system call makes a second name for the same file.
    if (change == QLatin1String("link") || change == QLatin1String("hard link"))
        QVERIFY(change == QLatin1String("link") ? QFile::link(QStringLiteral("real/notes.txt"), link)
                                                : ::link(targetName.constData(), QFile::encodeName(link).constData()) == 0);
    if (mode >= 0)
        QVERIFY(chmodPath(target, mode_t(mode)));
    if (change == QLatin1String("owner"))
        QVERIFY(chown(targetName.constData(), 65534, 65534) == 0);
    const char *attribute = change == QLatin1String("acl") ? "system.posix_acl_access" : "user.kivo.note";
    const QByteArray attributeValue = change == QLatin1String("acl") ? accessControlList() : QByteArray("kept");
    if (change == QLatin1String("xattr") || change == QLatin1String("acl")) {
        // Not every file system stores these attributes. Where one cannot be set there is nothing
        // to keep, so the row is skipped rather than failed.
        if (setxattr(targetName.constData(), attribute, attributeValue.constData(), size_t(attributeValue.size()), 0) != 0)
            QSKIP(qPrintable(QStringLiteral("the file system keeps no %1: %2").arg(attribute, systemReason(errno))));
    }

    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    window.loadFile(change == QLatin1String("link") ? link : target);
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText(QString::fromUtf8(" \u0648 new"));
    if (change == QLatin1String("deleted"))
        QVERIFY(QFile::remove(target));
    if (change == QLatin1String("replaced")) {
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("other")), "another program's text"));
        // Renaming puts a different file under the same name, as programs do that save through a
        // temporary file. This happens after loading, so the window holds text that is no longer
        // the file's.
        QVERIFY(rename(QFile::encodeName(dir.filePath(QStringLiteral("other"))).constData(), targetName.constData()) == 0);
    }
    // Taken after the outside change. In the "deleted" row the call fails and `before` stays
    // unfilled; only the hard link row reads it.
    struct stat before;
    QCOMPARE(stat(targetName.constData(), &before), change == QLatin1String("deleted") ? -1 : 0);
    // Writing over another program's file is asked about first.
    const bool replaced = change == QLatin1String("replaced");
    // The answer has to be in place before the save is triggered, since the dialog opens during
    // that call and waits for it.
    if (replaced)
        modals->answer(QMessageBox::Save);
    ui->actionSave->trigger();

    QCOMPARE(modals->titles(), replaced ? QStringList{"Save"} : QStringList());
    QVERIFY(!MainWindowProbe::modified(window));
    QCOMPARE(readBytes(target), QByteArray("old text \xD9\x88 new"));
    struct stat saved;
    QCOMPARE(stat(targetName.constData(), &saved), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. Comparing
    // octal text makes a failure readable, for example "755" against "4755". Rows with -1 have no
    // mode to keep, as their file was deleted or replaced.
    if (mode >= 0)
        QCOMPARE(QString::number(saved.st_mode & 07777, 8), QString::number(mode, 8));
    QCOMPARE(saved.st_uid, change == QLatin1String("owner") ? uid_t(65534) : geteuid());
    QCOMPARE(saved.st_gid, change == QLatin1String("owner") ? gid_t(65534) : getegid());
    if (change == QLatin1String("link")) {
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    }
    if (change == QLatin1String("hard link")) {
        // The same inode number shows that the file was written in place. A replaced file would
        // leave the other name with the old text.
        QCOMPARE(saved.st_ino, before.st_ino);
        QCOMPARE(readBytes(link), readBytes(target));
    }
    if (change == QLatin1String("xattr") || change == QLatin1String("acl"))
        QCOMPARE(extendedAttribute(targetName, attribute), attributeValue);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
}

void FaultsTest::saveInPlace_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("fault");

    // Two reasons for writing in place, each with three outcomes, make six rows. An empty fault
    // means that the save succeeds.
    for (const char *why : {"hard link", "read-only folder"}) {
        QTest::addRow("%s", why) << why << "";
        QTest::addRow("%s, write fails midway", why) << why << "midway";
        QTest::addRow("%s, no room for a backup", why) << why << "no backup";
    }
}

// Where replacing the file would split it from its other names, or cannot
// happen at all, the file is written in place, and a write that fails midway
// puts the old text back from the backup copy. Without a backup nothing is
// written at all.
void FaultsTest::saveInPlace()
{
    QFETCH(QString, why);
    QFETCH(QString, fault);
    const bool writeFails = !fault.isEmpty();
    const bool readOnlyFolder = why == QLatin1String("read-only folder");
    if (readOnlyFolder && rerunAsOrdinaryUser())
        return;

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Set before the window exists, so that cache files land in this test's own folder, where the
    // last check looks for leftovers.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString path = folder + QStringLiteral("/notes.txt");
    const QString otherName = dir.filePath(QStringLiteral("other name.txt"));
    // Larger than the file size limit, when the backup is to fail.
    const QByteArray original = QByteArray(fault == QLatin1String("no backup") ? 200000 : 5000, 'o') + "\n\xD9\x85\xD8\xAA\xD9\x86";
    QVERIFY(writeBytes(path, original));
    QVERIFY(chmodPath(path, 0640));
    if (!readOnlyFolder)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
    struct stat before;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &before), 0);

    MainWindow window;
    // As at start-up, which applies the stored layout mode: the form leaves the
    // toolkit's wrap, which lays a line of 200 000 letters out in seconds.
    window.setLayoutMode(int(LayoutMode::WrappedAuto));
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    window.loadFile(path);
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText(QString::fromUtf8("\n\u06A9\u06CC\u0648 ").repeated(40000));
    // Locked only after loading. The file stays writable with mode 0640, but the folder accepts no
    // new file, so a replacement cannot be prepared beside it.
    if (readOnlyFolder)
        QVERIFY(chmodPath(folder, 0555));
    {
        std::optional<FileSizeLimit> limit;
        if (writeFails)
            limit.emplace(100000);
        ui->actionSave->trigger();
    }
    chmodPath(folder, 0755);

    if (writeFails) {
        // A failed backup is reported with a sentence of its own before the system's reason; a
        // failed write gives the system's reason alone.
        const QString reason = fault == QLatin1String("no backup")
                                   ? QStringLiteral("No backup copy of the old text could be made: ") + systemReason(EFBIG)
                                   : systemReason(EFBIG);
        QCOMPARE(modals->titles(), QStringList{"Save"});
        QVERIFY2(modals->seen.first().text.endsWith(QLatin1Char('\n') + inInterfaceDirection(reason)),
                 qPrintable(modals->seen.first().text));
        QCOMPARE(readBytes(path), original);
        QVERIFY(MainWindowProbe::modified(window));
    } else {
        QCOMPARE(modals->titles(), QStringList());
        QCOMPARE(readBytes(path), ui->textEdit->toPlainText().toUtf8());
        QVERIFY(!MainWindowProbe::modified(window));
    }
    struct stat after;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &after), 0);
    // An unchanged inode shows that the file was never swapped for another, whether the save
    // succeeded or the old text was put back.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (!readOnlyFolder)
        QCOMPARE(readBytes(otherName), readBytes(path));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    // No backup may remain after success or failure. The list is also empty when the folder was
    // never created.
    QCOMPARE(QDir(cache + QStringLiteral("/kivo")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A file that cannot be read is not opened, and the bar above the editor says why.
void FaultsTest::unreadableFileIsReported()
{
    if (rerunAsOrdinaryUser())
        return;
    QTemporaryDir dir;
    const QString current = dir.filePath(QStringLiteral("current.txt"));
    const QString unreadable = dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeBytes(current, "current"));
    QVERIFY(writeBytes(unreadable, "secret"));
    // Write permission alone makes reading fail with EACCES for an ordinary user. Root could read
    // the file anyway, hence the rerun above.
    QVERIFY(chmodPath(unreadable, 0200));

    MainWindow window;
    window.loadFile(current);
    // Leaves an unsaved edit, with the letter typed in front of the text. The failed load must
    // neither lose it nor ask whether to save it, so no dialog is expected below.
    QTest::keyClick(MainWindowProbe::ui(window)->textEdit, Qt::Key_X);
    const QString title = window.windowTitle();
    window.loadFile(unreadable);
    QCOMPARE(MainWindowProbe::currentFile(window), current);
    QCOMPARE(MainWindowProbe::ui(window)->textEdit->toPlainText(), QStringLiteral("xcurrent"));
    QCOMPARE(window.windowTitle(), title);
    QVERIFY(MainWindowProbe::modified(window));
    QCOMPARE(modals->titles(), QStringList());
    QCOMPARE(window.findChild<MessageBar *>()->message(),
             QStringLiteral("Could not open %1: %2").arg(isolatedPath(unreadable), isolated(systemReason(EACCES))));
}

KIVO_TEST_MAIN(FaultsTest)
#include "tst_faults.moc"
