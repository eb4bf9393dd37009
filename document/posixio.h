// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_POSIXIO_H
#define KIVO_POSIXIO_H

#include "document/textfile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// The system's words for an error number.
QString systemReason(int error);

// The file a path names, through any symbolic links, or the path itself when
// there is no such file yet.
QByteArray followLinks(const QByteArray &path);

// Writes all of it, in as many calls as that takes. False with errno set.
bool writeFully(int fd, const char *data, qint64 size);

// The same at `offset`, leaving the file's position alone.
bool writeFullyAt(int fd, const char *data, qint64 size, qint64 offset);

// Copies the whole of one file over the start of another, leaving both
// positions alone. The size copied, or -1 with errno set.
qint64 copyContents(int from, int to);

// Makes `to` hold exactly what `from` holds, and syncs it. False with errno set.
bool copyOver(int from, int to);

// The identity of the file whose status `info` is.
FileIdentity identityOf(const struct stat &info);

#endif
