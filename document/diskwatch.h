// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_DISKWATCH_H
#define KIVO_DISKWATCH_H

#include "document/textfile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// How a file stands against the identity it had when it was read or written.
enum class DiskChange {
    None, // as it was
    Changed, // written to, touched, or replaced by another file
    Removed, // no longer there
};

DiskChange classifyChange(const FileIdentity &known, const FileIdentity &now);

// Tells when another program changes, replaces or removes the file the editor
// has open. The file and its folder are watched: the folder shows a file that
// is removed, comes back or is renamed over, which the file's own watch, tied
// to the file it was set on, does not outlive. A signal only starts a short
// wait, so that a program writing in several steps is told of once, when it
// has done; then the file's identity is compared with the one it is known by,
// which the editor's own saves keep up to date.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches the file at `path`, whose identity as it was read or written is
    // `known`, in place of any other.
    void watch(const QString &path, const FileIdentity &known);
    void stop();
    bool watches(const QString &path) const;
    // Changes are measured against `identity` from now on.
    void setKnownIdentity(const FileIdentity &identity);
    // The file as it is now has been told of otherwise: only a change after
    // this is signalled. Changes are still measured against the known identity.
    void takeAsTold();
    // The identity of the last change the watch told of (the known one before).
    FileIdentity reportedIdentity() const { return reported; }
    // How the file differs from its known identity now, looked at now, whatever
    // the watch has seen so far.
    DiskChange changeSinceKnown() const;

    // How long the watch waits after a sign of change before it looks.
    static constexpr int settleMs = 150;

signals:
    // The file differs from its known identity, differently from the last time
    // it was told of.
    void changedOnDisk();
    void removedFromDisk();

private:
    void checkSoon();
    void check();
    void rearm(const FileIdentity &now);

    QFileSystemWatcher watcher;
    QTimer settle;
    QString file; // absolute
    FileIdentity known;
    FileIdentity reported;
    FileIdentity armed; // of the file the file's watch was set on
};

#endif
