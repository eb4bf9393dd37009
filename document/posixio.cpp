// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/posixio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <unistd.h>

namespace {

// Runs `write` for what is left until all of it is written; the callback gives
// what write(2) would.
template <typename Write>
bool writeAll(const char *data, qint64 size, Write write)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = write(data + done, size_t(size - done), done);
        // A signal that arrives before anything was written costs only another try with the same
        // data and the same `done`.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of zero is no error to the system, so errno would still hold some older
            // value. The callers promise a reason in errno, and this gives them one.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray followLinks(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    const QByteArray resolved(real);
    std::free(real);
    return resolved;
}

bool writeFully(int fd, const char *data, qint64 size)
{
    return writeAll(data, size, [fd](const char *from, size_t count, qint64) { return ::write(fd, from, count); });
}

bool writeFullyAt(int fd, const char *data, qint64 size, qint64 offset)
{
    // `done` moves the target along after a short write: with `offset` 100 and 40 bytes written by
    // the first call, the second writes at 140.
    return writeAll(data, size, [fd, offset](const char *from, size_t count, qint64 done) {
        return ::pwrite(fd, from, count, off_t(offset + done));
    });
}

qint64 copyContents(int from, int to)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return offset;
        // Since both sides name their offset, the loop needs no seek, and a short read only makes
        // the next round start earlier.
        if (!writeFullyAt(to, buffer.constData(), n, offset))
            return -1;
        offset += n;
    }
}

bool copyOver(int from, int to)
{
    const qint64 size = copyContents(from, to);
    // The cut comes after the copy, because a longer `to` still has its old end: 10 bytes copied
    // over 25 leave 15 old ones until ftruncate drops them. The sync is last so that it covers
    // both the bytes and the new size.
    return size >= 0 && ::ftruncate(to, size) == 0 && ::fsync(to) == 0;
}

FileIdentity identityOf(const struct stat &info)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}
