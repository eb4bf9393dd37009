// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/messagebar.h"
#include "app/windowtitle.h"
#include "document/documentloader.h"
#include "document/recoveryjournal.h"
#include "editing/editorlayout.h"
#include "editing/spellinginview.h"
#include "ui_mainwindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// Alt+F4, which closes the window through the window system and so ends in the
// same close handling, is named beside the entry's own shortcut, in the key
// names of the interface's language.
QString exitEntryText(const QKeySequence &ownShortcut)
{
    const QStringList keys{QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText),
                           ownShortcut.toString(QKeySequence::NativeText)};
    return MainWindow::tr("Exit") + QLatin1Char('\t') + keys.join(QStringLiteral(", "));
}

} // namespace

namespace {

// The one spelling checker of the program's windows: reading its dictionaries
// takes tenths of a second and tens of megabytes, and begins when a window's
// check first needs them. It is never taken down: the reading cannot be
// stopped, and a program closed while it reads would wait for it.
SpellChecker *sharedSpellChecker()
{
    static SpellChecker *const checker = new SpellChecker(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1String("/kivo/personal-words.txt"));
    return checker;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainWindow)
    , messageBar(new MessageBar)
{
    ui->setupUi(this);
    ui->actionExit->setText(exitEntryText(ui->actionExit->shortcut()));
    setCentralWidget(stackMessageBarOnEditor(messageBar, ui->textEdit));
    ui->pushReplaceAll->setVisible(false);
    ui->pushFindAll->setVisible(false);
    ui->dockWidget_2->setAllowedAreas(Qt::NoDockWidgetArea);
    installEditorLayout(ui->textEdit->document());
    installFileDrops();
    followDocumentForSearch();
    setUpLoading();
    setUpDiskWatch();
    setUpRecovery();
    auto *arabicScript = new QActionGroup(this);
    for (QAction *action : {ui->actionSpelling_By_Letters, ui->actionSpelling_Persian, ui->actionSpelling_Arabic}) {
        arabicScript->addAction(action);
        connect(action, &QAction::triggered, this, &MainWindow::applySpelling);
    }
    useSpellChecker(sharedSpellChecker());
}

void MainWindow::installEditorLayout(QTextDocument *document, QVector<int> paragraphLengths,
                                     QVector<int> readiedParagraphs)
{
    showWritingAids(
        EditorLayout::install(ui->textEdit, document, std::move(paragraphLengths), std::move(readiedParagraphs)));
}

// The marks of invisible characters and the underline of misspellings, as the
// View menu has them, drawn by `layout`: every document a load puts in the
// editor gets a layout of its own.
void MainWindow::showWritingAids(EditorLayout *layout) const
{
    layout->setMarksInvisibleCharacters(ui->actionShow_Invisible_Characters->isChecked());
    layout->setUnderlinesMisspellings(ui->actionCheck_Spelling->isChecked());
}

void MainWindow::showWritingAids() const
{
    if (auto *layout = qobject_cast<EditorLayout *>(ui->textEdit->document()->documentLayout()))
        showWritingAids(layout);
}

MainWindow::~MainWindow()
{
    // Only a Kivo that stops without taking its windows down leaves edits behind.
    journal->stop();
    delete ui;
}

bool MainWindow::hasUnsavedChanges() const
{
    return ::hasUnsavedChanges(modified, currentFile, !ui->textEdit->document()->isEmpty());
}

bool askToContinue(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
           == QMessageBox::Ok;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedChanges()
        && !askToContinue(this, tr("Exit"), tr("File has changed. Continue?"))) {
        event->ignore();
        return;
    }
    loader->stop();
    journal->stop();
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

void MainWindow::setInvisibleCharactersShown(bool on)
{
    ui->actionShow_Invisible_Characters->setChecked(on);
    on_actionShow_Invisible_Characters_triggered(on);
}

void MainWindow::useSpellChecker(SpellChecker *checker)
{
    delete spelling;
    spelling = new SpellingInView(ui->textEdit, checker);
    ui->textEdit->setSpelling(spelling);
    const bool available = checker->hasAnyDictionary();
    ui->actionCheck_Spelling->setEnabled(available);
    ui->menuArabic_Script_Words->setEnabled(available);
    if (!available) {
        ui->actionCheck_Spelling->setChecked(false);
        ui->actionCheck_Spelling->setToolTip(
            tr("No spelling dictionary is installed: Kivo checks spelling with the Hunspell dictionaries of the "
               "packages hunspell-en-us, myspell-fa and hunspell-ar"));
    }
    applySpelling();
}

void MainWindow::setSpellingChecked(bool on)
{
    ui->actionCheck_Spelling->setChecked(on && ui->actionCheck_Spelling->isEnabled());
    applySpelling();
}

void MainWindow::setArabicScriptSpelling(ArabicScriptChoice choice)
{
    QAction *action = choice == ArabicScriptChoice::Persian  ? ui->actionSpelling_Persian
                      : choice == ArabicScriptChoice::Arabic ? ui->actionSpelling_Arabic
                                                             : ui->actionSpelling_By_Letters;
    action->setChecked(true);
    applySpelling();
}

ArabicScriptChoice MainWindow::arabicScriptSpelling() const
{
    return ui->actionSpelling_Persian->isChecked()  ? ArabicScriptChoice::Persian
           : ui->actionSpelling_Arabic->isChecked() ? ArabicScriptChoice::Arabic
                                                    : ArabicScriptChoice::Automatic;
}

void MainWindow::on_actionCheck_Spelling_triggered(bool)
{
    applySpelling();
}

void MainWindow::applySpelling()
{
    spelling->setArabicScript(arabicScriptSpelling());
    spelling->setOn(ui->actionCheck_Spelling->isChecked());
    showWritingAids();
}

void MainWindow::on_actionShow_Invisible_Characters_triggered(bool)
{
    showWritingAids();
}

void MainWindow::on_textEdit_textChanged()
{
    updateTitle(true);
}
