#include "app/mainwindow.h"

#include "app/settingsstore.h"
#include "app/windowtitle.h"
#include "document/documentloader.h"
#include "editing/editorlayout.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QSettings>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    setCentralWidget(ui->textEdit);
    ui->pushReplaceAll->setVisible(false);
    ui->pushFindAll->setVisible(false);
    ui->dockWidget_2->setAllowedAreas(Qt::NoDockWidgetArea);
    installEditorLayout(ui->textEdit->document());
    followDocumentForSearch();
    setUpLoading();
}

void MainWindow::installEditorLayout(QTextDocument *document)
{
    auto *layout = new EditorLayout(document);
    layout->setPaintDevice(ui->textEdit->viewport());
    document->setDocumentLayout(layout);
}

MainWindow::~MainWindow()
{
    delete ui;
}

bool MainWindow::hasUnsavedChanges() const
{
    return modified && (!currentFile.isEmpty() || !ui->textEdit->document()->isEmpty());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedChanges()
        && QMessageBox::question(this, QStringLiteral("Exit"),
                                 QStringLiteral("File has changed. Continue?"),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
               != QMessageBox::Ok) {
        event->ignore();
        return;
    }
    loader->stop();
    writeSettings();
    event->accept();
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::updateTitle(bool m)
{
    modified = m;
    const QString title = composeWindowTitle(modified, currentFile,
                                             !ui->textEdit->document()->isEmpty(),
                                             ui->actionFull_Address->isChecked());
    setWindowTitle(escapeTitlePlaceholder(title));
}

void MainWindow::setFullAddress(bool on)
{
    ui->actionFull_Address->setChecked(on);
    updateTitle(modified);
}

void MainWindow::on_actionFull_Address_triggered()
{
    updateTitle(modified);
}

void MainWindow::on_textEdit_textChanged()
{
    updateTitle(true);
}

void MainWindow::writeSettings()
{
    QSettings settings(settingsOrganisation(), settingsApplication());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
    settings.setValue(QStringLiteral("FullAddress"), ui->actionFull_Address->isChecked());
    // The right-to-left action's own mark is never read: no other mark means 3.
    const int layoutMode = ui->actionWord_Wrap->isChecked()       ? 1
                           : ui->actionLeft_To_Right->isChecked() ? 2
                                                                  : 3;
    settings.setValue(QStringLiteral("Wrap"), layoutMode);
    settings.setValue(QStringLiteral("font"), ui->textEdit->font());
}
