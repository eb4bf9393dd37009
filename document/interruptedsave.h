// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_INTERRUPTEDSAVE_H
#define KIVO_INTERRUPTEDSAVE_H

#include <QByteArray>
#include <QString>
#include <QVector>

// While a save runs it has files of its own: the temporary that is to take the
// file's place and, when the file is rewritten in place, a backup of its old
// text. Each is made under a temporary name, ".NAME.kivo-save-XXXXXX" beside
// the file; a backup takes the name ".NAME.kivo-backup-XXXXXX", with the same
// six letters, once it holds all of the old text. The saving process keeps
// each of them locked (flock) for as long as it uses them, so one whose lock is
// free was left by a save that did not finish. In the cache folder, where a
// backup goes when the file's folder takes no new files, the names lack the
// leading dot, and a backup has a companion, its name followed by ".origin",
// that holds the full path of the file it is a copy of.

enum class SaveFileKind { Temporary, Backup };

// The start of the name a save gives its file of that kind for the file named
// `fileName` (without its folder), beside it or in the cache folder; six random
// letters and digits follow.
QByteArray saveFilePrefix(const QByteArray &fileName, SaveFileKind kind, bool inCache);

// The name of the companion that says whose copy the backup in the cache
// folder named `backupName` is.
QByteArray originName(const QByteArray &backupName);

// Where backups go when the file's own folder takes no new files.
QString backupCacheFolder();

// Locks the file `fd` that was created as `name` in the folder open as `folder`
// a moment ago, for as long as it stays open. False when another process took
// it for a leftover and removed it meanwhile: the caller makes another one.
bool lockNewSaveFile(int folder, const QByteArray &name, int fd);

// A file left by a save that did not finish, not in use by any process.
struct Leftover
{
    enum Kind {
        Temporary, // holds nothing of value
        Backup, // the whole of the file's text as it was before that save
    };
    Kind kind = Temporary;
    QString path;
    QString origin; // the companion in the cache folder, if there is one
    QString file; // the file it was left by a save of, through symbolic links
    qint64 modifiedNs = 0; // when it was last written
};

// What saves of the file at `path` that did not finish left beside it and in the
// cache folder, newest first. Temporaries that an earlier version left in the
// file's folder, named ".kivo-save-XXXXXX", which do not say what file they were
// for, are among them; backups beside it that another user made are not.
QVector<Leftover> findLeftovers(const QString &path);

// Deletes the leftover and its companion, unless a process has it locked. False
// when it was kept or was gone already.
bool removeLeftover(const Leftover &leftover);

// Writes the backup's bytes back over the file it was made of, in place, which
// keeps the file's inode, its other hard links and its permissions, and then
// deletes the backup. False, with the backup kept and `errorString` saying why,
// when that cannot be done.
bool restoreBackup(const Leftover &backup, QString *errorString);

#endif
