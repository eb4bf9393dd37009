// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/interruptedsave.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

#ifdef Q_OS_UNIX
#include "document/posixio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Long names are cut, so that the letters and the marks still fit in a name.
constexpr int longestStem = 200;
constexpr int randomLetters = 6;

const char temporaryMark[] = ".kivo-save-";
const char backupMark[] = ".kivo-backup-";

} // namespace

QByteArray saveFilePrefix(const QByteArray &fileName, SaveFileKind kind, bool inCache)
{
    return (inCache ? QByteArray() : QByteArrayLiteral(".")) + fileName.left(longestStem)
           + (kind == SaveFileKind::Temporary ? temporaryMark : backupMark);
}

QByteArray originName(const QByteArray &backupName)
{
    return backupName + ".origin";
}

QString backupCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1String("/kivo");
}

#ifdef Q_OS_UNIX

bool lockNewSaveFile(int folder, const QByteArray &name, int fd)
{
    // Waits out another process that is only looking whether the file is in use.
    int locked;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    // On a file system without locks no other process can lock it either, and
    // so none takes it for a leftover.
    if (locked != 0)
        return true;
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

namespace {


bool fail(QString *errorString, const QString &reason)
{
    if (errorString)
        *errorString = reason;
    return false;
}


// A leftover opened and locked, which no saving process can hold it then;
// unlocked again when this goes.
class LockedLeftover
{
public:
    explicit LockedLeftover(const QString &path) : name(QFile::encodeName(path))
    {
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return;
        }
        struct stat named;
        if (::fstat(fd, &info) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno;
        else if (!S_ISREG(info.st_mode))
            error = EINVAL;
        // Another process may have removed it, and a new one taken its name.
        else if (::lstat(name.constData(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)
            error = ENOENT;
        if (error != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~LockedLeftover()
    {
        if (fd >= 0)
            ::close(fd);
    }
    LockedLeftover(const LockedLeftover &) = delete;
    LockedLeftover &operator=(const LockedLeftover &) = delete;

    bool isLocked() const { return fd >= 0; }
    int get() const { return fd; }
    // Deletes the file, while it is still locked, and then its companion.
    bool remove(const QString &origin) const
    {
        if (!origin.isEmpty())
            ::unlink(QFile::encodeName(origin).constData());
        return ::unlink(name.constData()) == 0;
    }

    int error = 0;
    struct stat info = {};

private:
    QByteArray name;
    int fd = -1;
};

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `name` is `prefix` and the random letters a save adds.
bool isSaveFileName(const QByteArray &name, const QByteArray &prefix)
{
    return name.size() == prefix.size() + randomLetters && name.startsWith(prefix)
           && std::all_of(name.cend() - randomLetters, name.cend(), isAsciiLetterOrDigit);
}

QList<QByteArray> folderEntries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing))
        names << QByteArray(entry->d_name);
    ::closedir(listing);
    return names;
}

bool fileExists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// The path a backup's companion holds, or nothing.
QByteArray readOrigin(const QByteArray &path)
{
    QFile origin(QFile::decodeName(path));
    return origin.open(QIODevice::ReadOnly) ? origin.read(1 << 16) : QByteArray();
}

// Adds the leftover when no process has it locked.
void addAbandoned(QVector<Leftover> *found, Leftover::Kind kind, const QByteArray &path, const QByteArray &origin,
                  const QByteArray &file, bool inOwnFolder)
{
    Leftover leftover;
    leftover.kind = kind;
    leftover.path = QFile::decodeName(path);
    const LockedLeftover locked(leftover.path);
    if (!locked.isLocked())
        return;
    // A backup is put back over the file: one that another user made beside
    // it, in a folder others may write to, is no backup of this user's.
    if (kind == Leftover::Backup && !inOwnFolder && locked.info.st_uid != ::geteuid())
        return;
    leftover.origin = origin.isEmpty() ? QString() : QFile::decodeName(origin);
    leftover.file = QFile::decodeName(file);
    leftover.modifiedNs = qint64(locked.info.st_mtim.tv_sec) * 1000000000 + locked.info.st_mtim.tv_nsec;
    found->append(leftover);
}

void findBeside(const QByteArray &file, QVector<Leftover> *found)
{
    const int slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
    const QByteArray name = file.mid(slash + 1);
    const QByteArray temporary = saveFilePrefix(name, SaveFileKind::Temporary, false);
    const QByteArray backup = saveFilePrefix(name, SaveFileKind::Backup, false);
    const QByteArray unnamedTemporary(temporaryMark);
    for (const QByteArray &entry : folderEntries(folder)) {
        const QByteArray path = folder + '/' + entry;
        if (isSaveFileName(entry, temporary) || isSaveFileName(entry, unnamedTemporary))
            addAbandoned(found, Leftover::Temporary, path, QByteArray(), file, false);
        else if (isSaveFileName(entry, backup))
            addAbandoned(found, Leftover::Backup, path, QByteArray(), file, false);
    }
}

// A backup in the cache folder whose companion names another file is not this
// file's; one without a companion is not whole, or was being deleted.
void findInCache(const QByteArray &file, QVector<Leftover> *found)
{
    const QByteArray folder = QFile::encodeName(backupCacheFolder());
    const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
    const QByteArray temporary = saveFilePrefix(name, SaveFileKind::Temporary, true);
    const QByteArray backup = saveFilePrefix(name, SaveFileKind::Backup, true);
    for (const QByteArray &entry : folderEntries(folder)) {
        const QByteArray path = folder + '/' + entry;
        if (isSaveFileName(entry, temporary)) {
            const QByteArray origin = folder + '/' + originName(backup + entry.right(randomLetters));
            addAbandoned(found, Leftover::Temporary, path, fileExists(origin) ? origin : QByteArray(), file, true);
        } else if (isSaveFileName(entry, backup)) {
            const QByteArray origin = folder + '/' + originName(entry);
            if (!fileExists(origin))
                addAbandoned(found, Leftover::Temporary, path, QByteArray(), file, true);
            else if (readOrigin(origin) == file)
                addAbandoned(found, Leftover::Backup, path, origin, file, true);
        }
    }
}



} // namespace

QVector<Leftover> findLeftovers(const QString &path)
{
    const QByteArray file = followLinks(QFile::encodeName(path));
    QVector<Leftover> found;
    findBeside(file, &found);
    findInCache(file, &found);
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover &a, const Leftover &b) { return a.modifiedNs > b.modifiedNs; });
    return found;
}

bool removeLeftover(const Leftover &leftover)
{
    const LockedLeftover locked(leftover.path);
    return locked.isLocked() && locked.remove(leftover.origin);
}

bool restoreBackup(const Leftover &backup, QString *errorString)
{
    const LockedLeftover locked(backup.path);
    if (!locked.isLocked())
        return fail(errorString, systemReason(locked.error));
    // Without blocking, should a FIFO have taken the file's place.
    const int file = ::open(QFile::encodeName(backup.file).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return fail(errorString, systemReason(errno));
    struct stat info;
    int error = ::fstat(file, &info) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(info.st_mode)) {
        ::close(file);
        return fail(errorString, QCoreApplication::translate("TextFile", "Is not a regular file"));
    }
    if (error == 0)
        error = copyOver(locked.get(), file) ? 0 : errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return fail(errorString, systemReason(error));
    locked.remove(backup.origin);
    return true;
}

#else

bool lockNewSaveFile(int, const QByteArray &, int)
{
    return true;
}

QVector<Leftover> findLeftovers(const QString &)
{
    return {};
}

bool removeLeftover(const Leftover &)
{
    return false;
}

bool restoreBackup(const Leftover &, QString *)
{
    return false;
}

#endif
