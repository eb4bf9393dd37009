// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/messagebar.h"
#include "document/documentloader.h"
#include "document/documentmessages.h"
#include "document/interruptedsave.h"


// Clears up after saves of the file at `path` that did not finish: their
// temporaries go, and the newest backup of the file's old text is offered to be
// put back, once the file being opened has been read whole. Found by a save,
// the backup no longer stands for a file that may be incomplete, but for the
// text the unfinished save was replacing.
void MainWindow::tidyInterruptedSaves(const QString &path, bool saving)
{
    QVector<Leftover> backups;
    for (const Leftover &leftover : findLeftovers(path)) {
        if (leftover.kind == Leftover::Temporary)
            removeLeftover(leftover);
        else
            backups.append(leftover);
    }
    if (backups.isEmpty())
        return;
    const Leftover newest = backups.first();
    if (!loader->isLoading()) {
        offerBackup(path, newest, saving);
        return;
    }
    // What the load has to say when it completes would take the offer's place.
    auto *waiting = new QObject(this);
    connect(loader, &DocumentLoader::ended, waiting, &QObject::deleteLater);
    connect(loader, &DocumentLoader::completed, waiting, [this, path, newest, saving] {
        if (currentFile == path)
            offerBackup(path, newest, saving);
    });
}

// Offers to put the backup's text back into the file at `path`, or to throw
// the backup away; then the next older backup, if any, is offered. What the
// bar said before stays above, with its buttons, such as that the file was
// not UTF-8; an offer made at open that the file may be incomplete gives way
// to the one a save makes, which has written it whole.
void MainWindow::offerBackup(const QString &path, const Leftover &backup, bool saving)
{
    const QString incomplete = interruptedSaveNotice(path, false);
    const QString text = interruptedSaveNotice(path, saving);
    const QString before = messageBar->message();
    if (before.contains(text))
        return;
    const QVector<MessageAction> offer{
        {tr("Restore"), [this, path, backup, saving] { restoreInterruptedSave(path, backup, saving); }},
        {tr("Discard"), [this, path, backup, saving] {
             removeLeftover(backup);
             tidyInterruptedSaves(path, saving);
         }}};
    if (before.isEmpty()) {
        messageBar->showMessage(text, offer);
        return;
    }
    const QVector<MessageAction> actions = messageBar->messageActions();
    const int at = saving ? before.indexOf(incomplete) : -1;
    if (at < 0) {
        messageBar->showMessage(before + QLatin1Char('\n') + text, actions + offer);
        return;
    }
    // In the earlier offer's place: its buttons do what this one's would.
    messageBar->showMessage(QString(before).replace(at, incomplete.size(), text), actions);
}

// Puts the backup's text back into the file and, when that is the file shown,
// opens it again.
void MainWindow::restoreInterruptedSave(const QString &path, const Leftover &backup, bool saving)
{
    const bool shown = path == currentFile;
    if (shown && modified
        && !askToContinue(this, tr("Restore"), tr("File has been changed. Continue?"))) {
        offerBackup(path, backup, saving);
        return;
    }
    QString reason;
    if (!restoreBackup(backup, &reason)) {
        messageBar->showMessage(restoreFailureMessage(path, reason));
        return;
    }
    if (shown)
        loadFile(path);
}
