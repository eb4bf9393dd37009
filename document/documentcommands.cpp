#include "app/mainwindow.h"

#include "document/textfile.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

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

} // namespace

void MainWindow::loadFile(const QString &path)
{
    QString text;
    if (!readTextFile(path, &text))
        return;
    currentFile = path;
    ui->textEdit->setPlainText(text);
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
}

void MainWindow::newDocument()
{
    currentFile.clear();
    ui->textEdit->setPlainText(QString());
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
    if (currentFile.isEmpty()) {
        on_actionSave_As_triggered();
        return;
    }
    QString reason;
    if (!saveDocument(currentFile, *ui->textEdit->document(), &reason)) {
        warnSaveFailed(this, currentFile, reason);
        return;
    }
    updateTitle(false);
}

void MainWindow::on_actionSave_As_triggered()
{
    QFileDialog dialog(this, tr("Save"), currentFile, fileFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral(".txt"));
    const QString name = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (name.isEmpty())
        return;
    currentFile = name;
    on_actionSave_triggered();
    firstFileDialog = false;
}
