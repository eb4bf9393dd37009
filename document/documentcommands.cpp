#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "document/documentloader.h"
#include "document/textfile.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const char fileFilters[] = "Text (*.txt);;All Files (*.*)";

bool confirmDiscard(QWidget *parent, const QString &title)
{
    return QMessageBox::question(parent, title, QStringLiteral("File has been changed. Continue?"),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
           == QMessageBox::Ok;
}

void warnSaveFailed(QWidget *parent, const QString &path, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"),
                    QStringLiteral("The file %1 could not be saved:\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void MainWindow::loadFile(const QString &path)
{
    if (!loader->open(path))
        return;
    layoutEditPending = false;
    currentFile = path;
    loader->start();
    if (loader->isLoading())
        loadProgress->begin(path);
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
}

void MainWindow::newDocument()
{
    loader->stop();
    layoutEditPending = false;
    currentFile.clear();
    ui->textEdit->setPlainText(QString());
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
}

void MainWindow::openFileDialog()
{
    const QString start = firstFileDialog && !currentFile.isEmpty() ? currentFile : QString();
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), start,
                                                      QLatin1String(fileFilters));
    if (name.isEmpty())
        return;
    loadFile(name);
    firstFileDialog = false;
}

void MainWindow::on_actionNew_triggered()
{
    if (hasUnsavedChanges() && !confirmDiscard(this, QStringLiteral("New")))
        return;
    newDocument();
}

void MainWindow::on_actionOpen_triggered()
{
    if (hasUnsavedChanges() && !confirmDiscard(this, QStringLiteral("Open")))
        return;
    openFileDialog();
}

void MainWindow::on_actionReload_triggered()
{
    if (currentFile.isEmpty()) {
        on_actionNew_triggered();
        return;
    }
    if (modified && !confirmDiscard(this, QStringLiteral("Reload")))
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
    QString reason;
    if (!saveDocument(currentFile, *ui->textEdit->document(), &reason)) {
        warnSaveFailed(this, currentFile, reason);
        return;
    }
    updateTitle(false);
}

void MainWindow::on_actionSave_As_triggered()
{
    QFileDialog dialog(this, QStringLiteral("Save"), currentFile, QLatin1String(fileFilters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral(".txt"));
    const QString name = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (name.isEmpty())
        return;
    currentFile = name;
    on_actionSave_triggered();
    firstFileDialog = false;
}
