// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "app/messagebar.h"
#include "document/documentloader.h"
#include "document/recoveryjournal.h"
#include "document/textfile.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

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
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Save"),
                    QCoreApplication::translate("MainWindow", "The file %1 could not be saved:\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Asked when the text no longer fits the encoding the file was read in. True
// to save it as UTF-8 instead.
bool confirmSaveAsUtf8(QWidget *parent, const QString &path, TextEncoding encoding, char32_t example)
{
    const QString character = QString::fromUcs4(&example, 1);
    QMessageBox box(QMessageBox::Question, MainWindow::tr("Save"),
                    MainWindow::tr("%1 was read as %2, which cannot hold all of the text now, such as "
                                   "\u201C%3\u201D (U+%4).\n\nSave it as UTF-8 instead?")
                        .arg(QDir::toNativeSeparators(path), encodingName(encoding), character,
                             QStringLiteral("%1").arg(uint(example), 4, 16, QLatin1Char('0')).toUpper()),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(MainWindow::tr("Save as UTF-8"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

// What the user should know about a file that was read, or nothing.
QString loadNotice(const QString &path, TextEncoding encoding, bool binaryLike)
{
    const QString name = QDir::toNativeSeparators(path);
    if (binaryLike)
        return MainWindow::tr("%1 is not a text file: it holds control characters. It is kept byte for byte "
                              "where it is not edited.")
            .arg(name);
    if (encoding == TextEncoding::Windows1256)
        return MainWindow::tr("%1 is not UTF-8 and was read as Windows-1256; it is saved back in it.").arg(name);
    return QString();
}

QString slowParagraphNotice(const QString &path, int length)
{
    return MainWindow::tr("%1 is open read-only: it has a line of %2 characters, and each change to a line "
                          "that long takes a while.")
        .arg(QDir::toNativeSeparators(path), QLocale().toString(length));
}

QString openFailure(const QString &path, const QString &reason)
{
    return MainWindow::tr("Could not open %1: %2").arg(QDir::toNativeSeparators(path), reason);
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
        messageBar->showMessage(openFailure(path, reason));
        return;
    }
    journal->stop();
    layoutEditPending = false;
    layoutEditInReader = false;
    currentFile = path;
    messageBar->clearMessage();
    loader->start();
    if (loader->isLoading())
        loadProgress->begin(path);
    else
        takeLoadedFileDetails();
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
    offerRecovery(path);
}

// What the file turned out to be once all of it was read: the encoding it is
// saved back in, and what the message bar says of it.
void MainWindow::takeLoadedFileDetails()
{
    currentEncoding = loader->encoding();
    journalLoadedFile();
    const QString notice = loadNotice(currentFile, loader->encoding(), loader->binaryLike());
    const bool slow = loader->longestParagraph() > slowParagraphLength;
    setReadOnly(slow);
    if (slow)
        showReadOnlyNotice(notice);
    else if (!notice.isEmpty())
        messageBar->showMessage(notice);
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
    QString text = slowParagraphNotice(currentFile, loader->longestParagraph());
    if (!before.isEmpty())
        text = before + QLatin1Char('\n') + text;
    messageBar->showMessage(text, tr("Edit Anyway"), [this] {
        setReadOnly(false);
        ui->textEdit->setFocus();
    });
}

// Commands that change the text do nothing to a read-only document but say
// again why it is.
bool MainWindow::refusedAsReadOnly()
{
    if (!ui->textEdit->isReadOnly())
        return false;
    showReadOnlyNotice(QString());
    return true;
}

void MainWindow::reportFailedLoad(QString path)
{
    newDocument();
    messageBar->showMessage(openFailure(path, loader->errorString()));
}

void MainWindow::newDocument()
{
    loader->stop();
    layoutEditPending = false;
    layoutEditInReader = false;
    currentFile.clear();
    currentEncoding = TextEncoding::Utf8;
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
    completeLoading();
    if (currentFile.isEmpty()) {
        on_actionSave_As_triggered();
        return;
    }
    saveFile(currentFile, currentEncoding);
}

// Writes the document to `path` and makes that the current file. A text that
// `encoding` cannot hold is saved as UTF-8 if the user agrees.
bool MainWindow::saveFile(const QString &path, TextEncoding encoding)
{
    const QTextDocument &document = *ui->textEdit->document();
    if (const char32_t example = firstUnencodableCharacter(document, encoding)) {
        if (!confirmSaveAsUtf8(this, path, encoding, example))
            return false;
        encoding = TextEncoding::Utf8;
    }
    QString reason;
    if (!saveDocument(path, document, encoding, &reason)) {
        warnSaveFailed(this, path, reason);
        return false;
    }
    currentFile = path;
    currentEncoding = encoding;
    journalSavedFile();
    updateTitle(false);
    return true;
}

void MainWindow::on_actionSave_As_triggered()
{
    QFileDialog dialog(this, tr("Save"), currentFile, fileFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral(".txt"));
    const QString name = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (name.isEmpty())
        return;
    // Only the file it was read from gets the document back in its own encoding.
    saveFile(name, isSameExistingFile(name, currentFile) ? currentEncoding : TextEncoding::Utf8);
    firstFileDialog = false;
}
