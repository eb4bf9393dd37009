// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TEXTFILE_P_H
#define KIVO_TEXTFILE_P_H

// What reading and saving text files (textfile.cpp and textsaving.cpp) share.

#include <QCoreApplication>
#include <QString>

#ifdef Q_OS_UNIX
#include "document/posixio.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The context of their texts in the translations.
class TextFile
{
    Q_DECLARE_TR_FUNCTIONS(TextFile)
};

inline bool fail(QString *errorString, const QString &reason)
{
    if (errorString)
        *errorString = reason;
    return false;
}

#ifdef Q_OS_UNIX

// Holds an open file and closes it when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    void reset(int other = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
    // Closes at once, so that the caller sees the error; on some file systems
    // it is the first sign of a full disk.
    bool close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// Why a file of `mode` is not read or saved as text: it is not a regular file.
inline QString notRegularFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return systemReason(EISDIR);
    if (S_ISFIFO(mode))
        return TextFile::tr("Is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return TextFile::tr("Is a device, not a file");
    if (S_ISSOCK(mode))
        return TextFile::tr("Is a socket, not a file");
    return TextFile::tr("Is not a regular file");
}

#endif

#endif
