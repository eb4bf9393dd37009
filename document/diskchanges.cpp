// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/messagebar.h"
#include "document/diskwatch.h"
#include "document/documentmessages.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// True to write over what another program has written.
bool confirmOverwriteChange(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Question, MainWindow::tr("Save"), QString(),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    setMessageBoxText(box, overwriteChangeQuestion(path));
    box.button(QMessageBox::Save)->setText(MainWindow::tr("Overwrite"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

} // namespace

void MainWindow::setUpDiskWatch()
{
    fileWatch = new FileWatch(this);
    connect(fileWatch, &FileWatch::changedOnDisk, this, &MainWindow::tellOfChangeOnDisk);
    connect(fileWatch, &FileWatch::removedFromDisk, this, &MainWindow::tellOfRemovalFromDisk);
}

void MainWindow::tellOfChangeOnDisk()
{
    showDiskNotice(changedOnDiskNotice(currentFile),
                   {{tr("Reload"), [this] { reloadChangedFile(); }},
                    // The user's version stands: saving it asks no more about this change.
                    {tr("Keep"), [this] {
                         fileWatch->setKnownIdentity(fileWatch->reportedIdentity());
                         if (!textAboveDiskNotice.isEmpty())
                             messageBar->showMessage(textAboveDiskNotice, actionsAboveDiskNotice);
                     }}});
}

void MainWindow::tellOfRemovalFromDisk()
{
    showDiskNotice(removedFromDiskNotice(currentFile), {});
}

// Below what else the bar says, with its buttons: only an earlier notice of a
// change on disk gives way, and what the bar said above it stays.
void MainWindow::showDiskNotice(const QString &notice, QVector<MessageAction> actions)
{
    const QString shown = messageBar->message();
    const bool ownNotice = !shown.isEmpty() && shown == diskNoticeShown;
    if (ownNotice && shown.endsWith(notice))
        return;
    if (!ownNotice) {
        textAboveDiskNotice = shown;
        actionsAboveDiskNotice = shown.isEmpty() ? QVector<MessageAction>() : messageBar->messageActions();
    }
    QString text = notice;
    if (!textAboveDiskNotice.isEmpty()) {
        text = textAboveDiskNotice + QLatin1Char('\n') + notice;
        actions = actionsAboveDiskNotice + actions;
    }
    messageBar->showMessage(text, actions);
    diskNoticeShown = text;
}

// What the bar said above the notice of a change on disk stays.
void MainWindow::clearDiskNotice()
{
    if (diskNoticeShown.isEmpty() || messageBar->message() != diskNoticeShown)
        return;
    if (textAboveDiskNotice.isEmpty())
        messageBar->clearMessage();
    else
        messageBar->showMessage(textAboveDiskNotice, actionsAboveDiskNotice);
    diskNoticeShown.clear();
}

// Reloading asks first when there are unsaved changes; declined, the notice
// stays for the change still to be answered.
void MainWindow::reloadChangedFile()
{
    on_actionReload_triggered();
    if (messageBar->message().isEmpty() && fileWatch->changeSinceKnown() == DiskChange::Changed)
        tellOfChangeOnDisk();
}

// Looked at just before writing, so that a change the watch has not told of
// yet, or the user has not answered, is not written over unasked.
bool MainWindow::mayOverwriteOnDisk(const QString &path)
{
    if (!fileWatch->watches(path) || fileWatch->changeSinceKnown() != DiskChange::Changed)
        return true;
    return confirmOverwriteChange(this, path);
}

// A save that failed may still have written the file, and put its old text
// back: no other program made that change. The check before the save has
// already seen to those that did.
void MainWindow::watchAfterFailedSave(const QString &path)
{
    if (fileWatch->watches(path))
        fileWatch->setKnownIdentity(identifyFile(path));
}

// The file as the editor wrote it is the one to measure changes against: the
// watch sees the editor's own writes too.
void MainWindow::watchSavedFile(const QString &path)
{
    fileWatch->watch(path, identifyFile(path));
    clearDiskNotice();
}
