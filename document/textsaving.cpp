// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a document as a text file: encoding it, and writing it so that a
// failure at any point leaves the file as it was.
#include "document/textfile.h"
#include "document/textfile_p.h"

#include "app/embeddedtext.h"
#include "document/interruptedsave.h"
#ifdef Q_OS_UNIX
#include "document/posixio.h"
#endif
#include "document/windows1256.h"

#include <QFile>
#include <QStringView>
#include <QTextDocument>

#ifdef Q_OS_UNIX
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#endif

namespace {

// The paragraph breaks of the document's raw text, U+2029 PARAGRAPH SEPARATOR,
// become `lineEnd`; every other character is encoded as it stands. `write`
// gets the bytes a piece at a time and returns false to stop.
template <typename Write>
bool encodeDocument(const QTextDocument &document, const QByteArray &lineEnd, TextEncoding encoding, Write write)
{
    constexpr int chunkUnits = 1 << 16;
    const QString text = document.toRawText();
    const QByteArray paragraphSeparator = QStringLiteral("\u2029").toUtf8();
    int pos = 0;
    while (pos < text.size()) {
        int length = qMin(chunkUnits, text.size() - pos);
        if (pos + length < text.size() && text.at(pos + length - 1).isHighSurrogate())
            ++length;
        const QStringView piece = QStringView(text).mid(pos, length);
        QByteArray bytes;
        if (encoding == TextEncoding::Utf8) {
            bytes = piece.toUtf8();
            bytes.replace(paragraphSeparator, lineEnd);
        } else {
            QString lines = piece.toString();
            lines.replace(QChar::ParagraphSeparator, QLatin1String(lineEnd));
            if (!appendWindows1256(lines, &bytes))
                return false;
        }
        if (!write(bytes))
            return false;
        pos += length;
    }
    return true;
}

#ifdef Q_OS_UNIX

// Writes the document from the file's current position on. False with errno set.
bool writeDocument(int fd, const QTextDocument &document, const SaveFormat &format, qint64 *written)
{
    *written = 0;
    return encodeDocument(document, format.lineEnd, format.encoding, [fd, written](const QByteArray &bytes) {
        if (!writeFully(fd, bytes.constData(), bytes.size()))
            return false;
        *written += bytes.size();
        return true;
    });
}


// Creates a file that did not exist, in the folder open as `folder`, named
// `prefix` and six random letters, and locks it for as long as it stays open,
// so that no other process takes it for a leftover. When it is to be renamed
// to `finalPrefix` and the same letters later, that name is free too. The
// descriptor, or -1 with errno set.
int createUniqueFile(int folder, const QByteArray &prefix, mode_t mode, QByteArray *name,
                     const QByteArray &finalPrefix = QByteArray())
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray random;
        for (int i = 0; i < 6; ++i)
            random += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        struct stat taken;
        if (!finalPrefix.isEmpty()
            && ::fstatat(folder, (finalPrefix + random).constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const QByteArray candidate = prefix + random;
        const int fd = ::openat(folder, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        *name = candidate;
        if (fd < 0 || lockNewSaveFile(folder, candidate, fd))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

struct Location
{
    QByteArray folder;
    QByteArray name;
};

Location locate(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

int openFolder(const QByteArray &path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}


bool mayWrite(const QByteArray &path, int access)
{
    return ::faccessat(AT_FDCWD, path.constData(), access, AT_EACCESS) == 0;
}

void copyExtendedAttributes(const QByteArray &from, int to)
{
#ifdef Q_OS_LINUX
    const ssize_t listSize = ::listxattr(from.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    QByteArray names(int(listSize), '\0');
    const ssize_t listed = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (listed <= 0)
        return;
    names.truncate(int(listed));
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(int(size), '\0');
        const ssize_t read = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read >= 0)
            (void)!::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0);
    }
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

// Gives the new file what made the old one, as far as the user may: its owner
// and group (root may give it to anyone, others only a group they belong to),
// its extended attributes, which hold its access control list, and then its
// mode bits, which a change of owner clears in part.
void takeIdentity(int fd, const QByteArray &oldPath, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), old.st_gid);
    copyExtendedAttributes(oldPath, fd);
    (void)!::fchmod(fd, old.st_mode & 07777);
}

// Writes a new file beside the old one and renames it over it, so that the
// old file stays whole until the new one is.
bool replaceFile(const QByteArray &path, const struct stat *old, const QTextDocument &document,
                 const SaveFormat &format, QString *errorString)
{
    const Location where = locate(path);
    Descriptor folder(openFolder(where.folder));
    if (!folder.isOpen())
        return fail(errorString, systemReason(errno));
    QByteArray temporaryName;
    // The new text of a file that others may not read must not be readable on
    // its way: the file's own mode comes only once the text is written.
    Descriptor file(createUniqueFile(folder.get(), saveFilePrefix(where.name, SaveFileKind::Temporary, false),
                                     old ? 0600 : 0666, &temporaryName));
    if (!file.isOpen())
        return fail(errorString, systemReason(errno));
    // Holds the temporary's lock past the close, until it has its new name.
    const Descriptor lock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));

    int error = 0;
    qint64 written = 0;
    if (!writeDocument(file.get(), document, format, &written)) {
        error = errno;
    } else {
        if (old)
            takeIdentity(file.get(), path, *old);
        if (::fsync(file.get()) != 0)
            error = errno;
    }
    if (!file.close() && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder.get(), temporaryName.constData(), folder.get(), where.name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return fail(errorString, systemReason(error));
    }
    // So that the rename itself survives a crash.
    ::fsync(folder.get());
    return true;
}

// A copy of a file's old text, kept while the file is rewritten in place.
struct Backup
{
    Descriptor folder;
    QByteArray name;
    QByteArray origin; // the companion saying whose copy it is, in the cache folder
    QString path;
    Descriptor file; // locked while it is open

    // The companion goes first: a backup in the cache folder without one is
    // taken for an unfinished one.
    void remove()
    {
        if (!origin.isEmpty())
            ::unlinkat(folder.get(), origin.constData(), 0);
        if (!name.isEmpty())
            ::unlinkat(folder.get(), name.constData(), 0);
        origin.clear();
        name.clear();
    }
};

// Creates the file for a backup of the file named `fileName` in the backup's
// folder, under its temporary name. False with errno set.
bool createBackupFile(const QByteArray &fileName, bool inCache, Backup *backup)
{
    backup->file.reset(createUniqueFile(backup->folder.get(), saveFilePrefix(fileName, SaveFileKind::Temporary, inCache),
                                        0600, &backup->name, saveFilePrefix(fileName, SaveFileKind::Backup, inCache)));
    if (!backup->file.isOpen())
        backup->name.clear();
    return backup->file.isOpen();
}

// Writes the companion of the backup to be named `backupName` in the cache
// folder: the path of the file it is a copy of. 0, or the error.
int writeOrigin(const QByteArray &path, const QByteArray &backupName, Backup *backup)
{
    backup->origin = originName(backupName);
    Descriptor origin(::openat(backup->folder.get(), backup->origin.constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!origin.isOpen() || !writeFully(origin.get(), path.constData(), path.size()) || ::fsync(origin.get()) != 0
        || !origin.close())
        return errno;
    return 0;
}

// Copies the file at `path`, open as `original`, to a new file beside it or,
// when its folder takes no new files, under the user's cache folder, with a
// companion there that names the file. The copy takes its backup name only once
// it is whole. 0, or the error.
int makeBackup(int original, const QByteArray &path, Backup *backup)
{
    const Location where = locate(path);
    backup->folder.reset(openFolder(where.folder));
    QString folderPath = QFile::decodeName(where.folder);
    const bool inCache = !backup->folder.isOpen() || !createBackupFile(where.name, false, backup);
    if (inCache) {
        folderPath = backupCacheFolder();
        if (!QDir().mkpath(folderPath))
            return EACCES;
        backup->folder.reset(openFolder(QFile::encodeName(folderPath)));
        if (!backup->folder.isOpen() || !createBackupFile(where.name, true, backup))
            return errno;
    }
    if (copyContents(original, backup->file.get()) < 0 || ::fsync(backup->file.get()) != 0)
        return errno;
    const QByteArray backupName = saveFilePrefix(where.name, SaveFileKind::Backup, inCache) + backup->name.right(6);
    if (inCache) {
        if (const int error = writeOrigin(path, backupName, backup))
            return error;
    }
    if (::renameat(backup->folder.get(), backup->name.constData(), backup->folder.get(), backupName.constData()) != 0)
        return errno;
    backup->name = backupName;
    // So that the backup has its name before the file changes, crash or not.
    ::fsync(backup->folder.get());
    backup->path = folderPath + QLatin1Char('/') + QFile::decodeName(backup->name);
    return 0;
}


// Rewrites the file itself, which keeps everything the file is: its other
// names, and its place in a folder the user cannot add files to.
bool writeInPlace(const QByteArray &path, const QTextDocument &document, const SaveFormat &format,
                  QString *errorString)
{
    Descriptor file(::open(path.constData(), O_RDWR | O_CLOEXEC));
    if (!file.isOpen())
        return fail(errorString, systemReason(errno));
    Backup backup;
    if (const int error = makeBackup(file.get(), path, &backup)) {
        backup.remove();
        return fail(errorString, TextFile::tr("No backup copy of the old text could be made: %1").arg(systemReason(error)));
    }

    int error = 0;
    qint64 written = 0;
    if (!writeDocument(file.get(), document, format, &written) || ::ftruncate(file.get(), written) != 0
        || ::fsync(file.get()) != 0)
        error = errno;
    if (error == 0) {
        if (!file.close())
            error = errno;
    }
    if (error == 0) {
        backup.remove();
        return true;
    }
    if (file.isOpen() && copyOver(backup.file.get(), file.get())) {
        backup.remove();
        return fail(errorString, systemReason(error));
    }
    return fail(errorString, TextFile::tr("%1\nThe old text could not be put back; a copy of it is in %2")
                                 .arg(systemReason(error), isolatedPath(backup.path)));
}

#endif

} // namespace

QByteArray nativeLineEnd()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

SaveFormat saveFormatFor(TextEncoding encoding, const FileForm &form)
{
    if (form.mark != ByteOrderMark::None)
        return SaveFormat(encoding);
    switch (form.lineEnds) {
    case LineEnds::Lf:
        return SaveFormat(encoding, QByteArrayLiteral("\n"));
    case LineEnds::CrLf:
        return SaveFormat(encoding, QByteArrayLiteral("\r\n"));
    case LineEnds::Cr:
        return SaveFormat(encoding, QByteArrayLiteral("\r"));
    case LineEnds::None:
    case LineEnds::Mixed:
        break;
    }
    return SaveFormat(encoding);
}

FileForm formSavedIn(const SaveFormat &format)
{
    FileForm form;
    form.lineEnds = format.lineEnd == "\r\n" ? LineEnds::CrLf : format.lineEnd == "\r" ? LineEnds::Cr : LineEnds::Lf;
    return form;
}

char32_t firstUnencodableCharacter(const QTextDocument &document, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return 0;
    const QString text = document.toRawText();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar::ParagraphSeparator || fitsWindows1256(c))
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(i + 1));
        return c.unicode();
    }
    return 0;
}

bool writeDocumentText(QIODevice *device, const QTextDocument &document, const QByteArray &lineEnd,
                       TextEncoding encoding)
{
    return encodeDocument(document, lineEnd, encoding,
                          [device](const QByteArray &bytes) { return device->write(bytes) == bytes.size(); });
}

#ifdef Q_OS_UNIX

bool saveDocument(const QString &path, const QTextDocument &document, const SaveFormat &format,
                  QString *errorString)
{
    if (firstUnencodableCharacter(document, format.encoding) != 0)
        return fail(errorString, TextFile::tr("The text holds characters that %1 cannot hold")
                                     .arg(isolated(encodingName(format.encoding))));
    const QByteArray target = followLinks(QFile::encodeName(path));
    struct stat old;
    if (::stat(target.constData(), &old) != 0) {
        if (errno != ENOENT)
            return fail(errorString, systemReason(errno));
        return replaceFile(target, nullptr, document, format, errorString);
    }
    if (!S_ISREG(old.st_mode))
        return fail(errorString, notRegularFileReason(old.st_mode));
    if (!mayWrite(target, W_OK))
        return fail(errorString, systemReason(errno));
    if (old.st_nlink > 1 || !mayWrite(locate(target).folder, W_OK | X_OK))
        return writeInPlace(target, document, format, errorString);
    return replaceFile(target, &old, document, format, errorString);
}

#else

bool saveDocument(const QString &path, const QTextDocument &document, const SaveFormat &format,
                  QString *errorString)
{
    if (firstUnencodableCharacter(document, format.encoding) != 0)
        return fail(errorString, TextFile::tr("The text holds characters that %1 cannot hold")
                                     .arg(isolated(encodingName(format.encoding))));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(errorString, file.errorString());
    if (!writeDocumentText(&file, document, format.lineEnd, format.encoding)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(errorString, reason);
    }
    if (!file.commit())
        return fail(errorString, file.errorString());
    return true;
}

#endif
