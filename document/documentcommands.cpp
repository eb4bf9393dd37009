// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "app/messagebar.h"
#include "document/diskwatch.h"
#include "document/documentloader.h"
#include "document/documentmessages.h"
#include "document/formnotice.h"
#include "document/recoveryjournal.h"
#include "document/textfile.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

QString fileFilters()
{
    return QCoreApplication::translate("MainWindow", "Text (*.txt);;All Files (*.*)");
}

bool confirmDiscard(QWidget *parent, const QString &title)
{
    return askToContinue(parent, title,
                         QCoreApplication::translate("MainWindow", "File has been changed. Continue?"));
}

void warnSaveFailed(QWidget *parent, const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, MainWindow::tr("Save"), QString(), QMessageBox::Ok, parent);
    setMessageBoxText(box, saveFailureMessage(path, reason));
    box.exec();
}

// True to save the text as UTF-8 instead of `encoding`, which cannot hold it.
bool confirmSaveAsUtf8(QWidget *parent, const QString &path, TextEncoding encoding, char32_t example)
{
    QMessageBox box(QMessageBox::Question, MainWindow::tr("Save"), QString(),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    setMessageBoxText(box, saveAsUtf8Question(path, encoding, example));
    box.button(QMessageBox::Save)->setText(MainWindow::tr("Save as UTF-8"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

// Why the document is read-only, after `before`, what else the bar has to say.
QString readOnlyNoticeText(const QString &before, const QString &path, int longestParagraph)
{
    QStringList lines;
    if (!before.isEmpty())
        lines << before;
    if (longestParagraph > slowParagraphLength)
        lines << slowParagraphNotice(path, longestParagraph);
    return lines.join(QLatin1Char('\n'));
}

bool isSameExistingFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

void MainWindow::loadFile(const QString &path)
{
    QString reason;
    if (!loader->open(path, &reason)) {
        messageBar->showMessage(openFailureMessage(path, reason));
        return;
    }
    journal->stop();
    currentFile = path;
    fileWatch->stop();
    messageBar->clearMessage();
    loader->start();
    if (loader->isLoading())
        loadProgress->begin(path);
    else
        takeLoadedFileDetails();
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
    tidyInterruptedSaves(path);
    offerRecovery(path);
}

// What the file turned out to be once all of it was read: the encoding and
// form it is saved back in, and what the message bar says of it. What is not
// text, or has a line too long to edit quickly, opens read-only.
void MainWindow::takeLoadedFileDetails()
{
    currentEncoding = loader->encoding();
    currentForm = loader->form();
    fileWatch->watch(currentFile, loader->identity());
    journalLoadedFile();
    const QString notice = fileNotice();
    const bool readOnly = loader->binaryLike() || loader->longestParagraph() > slowParagraphLength;
    setReadOnly(readOnly);
    if (readOnly)
        showReadOnlyNotice(notice);
    else if (!notice.isEmpty())
        messageBar->showMessage(notice);
}

// What the message bar says of the current file as it is now on disk.
QString MainWindow::fileNotice() const
{
    if (currentFile.isEmpty())
        return QString();
    return fileFormNotice(currentFile, currentEncoding, currentForm, loader->binaryLike());
}

// Read-only, the caret still moves and selects, from the keyboard too.
void MainWindow::setReadOnly(bool readOnly)
{
    ui->textEdit->setReadOnly(readOnly);
    if (readOnly)
        ui->textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Says why the document is read-only (after `before`, what else the bar has to
// say), with the button that makes it editable.
void MainWindow::showReadOnlyNotice(const QString &before)
{
    const QString text = readOnlyNoticeText(before, currentFile, loader->longestParagraph());
    messageBar->showMessage(text, tr("Edit Anyway"), [this] {
        setReadOnly(false);
        ui->textEdit->setFocus();
    });
}

// Commands that change the text do nothing to a read-only document but say
// again why it is, unless the bar still does, with what else it says below.
bool MainWindow::refusedAsReadOnly()
{
    if (!ui->textEdit->isReadOnly())
        return false;
    const QVector<MessageAction> shown = messageBar->messageActions();
    const bool said = std::any_of(shown.begin(), shown.end(),
                                  [](const MessageAction &action) { return action.text == tr("Edit Anyway"); });
    if (!said)
        showReadOnlyNotice(loader->binaryLike() ? fileNotice() : QString());
    return true;
}

void MainWindow::reportFailedLoad(QString path)
{
    newDocument();
    messageBar->showMessage(openFailureMessage(path, loader->errorString()));
}

void MainWindow::newDocument()
{
    loader->stop();
    currentFile.clear();
    fileWatch->stop();
    currentEncoding = TextEncoding::Utf8;
    currentForm = FileForm();
    messageBar->clearMessage();
    setReadOnly(false);
    journal->stop();
    ui->textEdit->setPlainText(QString());
    journal->follow(JournalBase(), 0);
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
}

void MainWindow::openFileDialog()
{
    const QString start = firstFileDialog && !currentFile.isEmpty() ? currentFile : QString();
    const QString name = QFileDialog::getOpenFileName(this, tr("Open"), start, fileFilters());
    if (name.isEmpty())
        return;
    loadFile(name);
    firstFileDialog = false;
}

void MainWindow::on_actionNew_triggered()
{
    if (hasUnsavedChanges() && !confirmDiscard(this, tr("New")))
        return;
    newDocument();
}

void MainWindow::on_actionOpen_triggered()
{
    if (hasUnsavedChanges() && !confirmDiscard(this, tr("Open")))
        return;
    openFileDialog();
}

void MainWindow::openDroppedFile(const QString &path)
{
    if (hasUnsavedChanges() && !confirmDiscard(this, tr("Open")))
        return;
    loadFile(path);
}

void MainWindow::on_actionReload_triggered()
{
    if (currentFile.isEmpty()) {
        on_actionNew_triggered();
        return;
    }
    if (modified && !confirmDiscard(this, tr("Reload")))
        return;
    loadFile(currentFile);
}

void MainWindow::on_actionSave_triggered()
{
    finishWorkUnderWay();
    if (currentFile.isEmpty()) {
        on_actionSave_As_triggered();
        return;
    }
    saveFile(currentFile, saveFormatFor(currentEncoding, currentForm));
}

// Writes the document to `path` and makes that the current file. A text that
// the format's encoding cannot hold is saved as UTF-8 if the user agrees.
bool MainWindow::saveFile(const QString &path, SaveFormat format)
{
    if (!mayOverwriteOnDisk(path))
        return false;
    const QTextDocument &document = *ui->textEdit->document();
    if (const char32_t example = firstUnencodableCharacter(document, format.encoding)) {
        if (!confirmSaveAsUtf8(this, path, format.encoding, example))
            return false;
        format.encoding = TextEncoding::Utf8;
    }
    tidyInterruptedSaves(path, true);
    QString reason;
    if (!saveDocument(path, document, format, &reason)) {
        watchAfterFailedSave(path);
        warnSaveFailed(this, path, reason);
        return false;
    }
    watchSavedFile(path);
    takeSavedFormat(path, format);
    journalSavedFile();
    updateTitle(false);
    return true;
}

// The document is now the file at `path`, in `format`. What the bar said of
// the file's old form, unless the user has closed it, gives way to what there
// is to say of the new one.
void MainWindow::takeSavedFormat(const QString &path, const SaveFormat &format)
{
    const QString before = fileNotice();
    const QString readOnlyBefore = readOnlyNoticeText(before, currentFile, loader->longestParagraph());
    currentFile = path;
    currentEncoding = format.encoding;
    currentForm = formSavedIn(format);
    const QString after = fileNotice();
    const QString shown = messageBar->message();
    if (before.isEmpty() || after == before || !shown.startsWith(before))
        return;
    // What the bar says below, such as an offer of what an earlier save left,
    // stays with its buttons.
    QVector<MessageAction> belowActions = messageBar->messageActions();
    QString below;
    if (ui->textEdit->isReadOnly()) {
        below = shown.startsWith(readOnlyBefore) ? shown.mid(readOnlyBefore.size()) : QString();
        if (!belowActions.isEmpty())
            belowActions.removeFirst(); // Edit Anyway, which the notice brings again
        showReadOnlyNotice(after);
    } else {
        below = shown.mid(before.size());
        if (after.isEmpty())
            messageBar->clearMessage();
        else
            messageBar->showMessage(after);
    }
    if (!below.startsWith(QLatin1Char('\n')))
        return;
    const QString above = messageBar->message();
    messageBar->showMessage(above.isEmpty() ? below.mid(1) : above + below,
                            messageBar->messageActions() + belowActions);
}

void MainWindow::on_actionSave_As_triggered()
{
    // The whole file, and the form it was read in.
    finishWorkUnderWay();
    QFileDialog dialog(this, tr("Save"), currentFile, fileFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral(".txt"));
    const QString name = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (name.isEmpty())
        return;
    // Only the file it was read from gets the document back in its own encoding and line ends.
    saveFile(name, isSameExistingFile(name, currentFile) ? saveFormatFor(currentEncoding, currentForm)
                                                         : SaveFormat());
    firstFileDialog = false;
}
