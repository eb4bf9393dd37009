// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/diskwatch.h"

#include <QFileInfo>

DiskChange classifyChange(const FileIdentity &known, const FileIdentity &now)
{
    if (now == known)
        return DiskChange::None;
    return now.exists ? DiskChange::Changed : DiskChange::Removed;
}

FileWatch::FileWatch(QObject *parent)
    : QObject(parent)
{
    settle.setSingleShot(true);
    settle.setInterval(settleMs);
    connect(&settle, &QTimer::timeout, this, &FileWatch::check);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::checkSoon);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::checkSoon);
}

void FileWatch::watch(const QString &path, const FileIdentity &identity)
{
    const QFileInfo info(path);
    const QString newFile = info.absoluteFilePath();
    if (newFile != file) {
        stop();
        file = newFile;
        watcher.addPath(info.absolutePath());
    }
    settle.stop();
    known = identity;
    reported = identity;
    // A change made since the file was read is told of as well.
    const FileIdentity now = identifyFile(file);
    rearm(now);
    if (now != known)
        checkSoon();
}

void FileWatch::stop()
{
    settle.stop();
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty())
        watcher.removePaths(watched);
    file.clear();
    known = reported = armed = FileIdentity();
}

bool FileWatch::watches(const QString &path) const
{
    return !file.isEmpty() && QFileInfo(path).absoluteFilePath() == file;
}

void FileWatch::setKnownIdentity(const FileIdentity &identity)
{
    known = identity;
}

void FileWatch::takeAsTold()
{
    if (file.isEmpty())
        return;
    settle.stop();
    reported = identifyFile(file);
}

DiskChange FileWatch::changeSinceKnown() const
{
    return file.isEmpty() ? DiskChange::None : classifyChange(known, identifyFile(file));
}

// Waits from the first sign, not the last: a program that never stops writing
// is still looked at, every so often.
void FileWatch::checkSoon()
{
    if (!file.isEmpty() && !settle.isActive())
        settle.start();
}

void FileWatch::check()
{
    const FileIdentity now = identifyFile(file);
    rearm(now);
    if (now == reported)
        return;
    reported = now;
    switch (classifyChange(known, now)) {
    case DiskChange::None:
        break;
    case DiskChange::Changed:
        emit changedOnDisk();
        break;
    case DiskChange::Removed:
        emit removedFromDisk();
        break;
    }
}

// The file's watch follows the file it was set on; one that took its place
// needs another, and one that was removed none until it comes back.
void FileWatch::rearm(const FileIdentity &now)
{
    const bool sameFile = now.device == armed.device && now.inode == armed.inode;
    if (watcher.files().contains(file) && sameFile)
        return;
    if (watcher.files().contains(file))
        watcher.removePath(file);
    armed = now.exists && watcher.addPath(file) ? now : FileIdentity();
}
