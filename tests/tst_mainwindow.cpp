// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"
#include "app/startup.h"
#include "testsupport.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QToolBar>

namespace {

// Lists a menu's or tool bar's entries in order, so that a whole container can be compared with
// one list. A separator gives "-", and an action that opens a submenu gives the menu's object
// name, not its own: the View menu's last entry reads "menuArabic_Script_Words".
QStringList entries(const QWidget *container)
{
    QStringList names;
    for (QAction *action : container->actions())
        names << (action->isSeparator() ? QStringLiteral("-")
                                        : action->menu() ? action->menu()->objectName() : action->objectName());
    return names;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each row of its data, so
// no row sees a window another one changed. A slot ending in _data fills the table that the slot
// of the same name fetches from. The tests drive the real window through its actions and key
// presses, then read back titles, text, files on disk and the dialogs that ModalAnswerer recorded.
class MainWindowTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void menusAndToolBars();
    void widgetTree();
    void panel();
    void focusChain();
    void startUp_data();
    void startUp();
    void titleFollowsEdits();
    void fullAddressToggle();
    void closeQuestion_data();
    void closeQuestion();
    void saveWritesBackByteForByte();
    void saveOverExistingFileKeepsNoBreakSpace();
    void saveFailureWarnsAndKeepsMark_data();
    void saveFailureWarnsAndKeepsMark();
    void aboutBoxes();

};

// The settings are cleared before the window is built, so that nothing stored by an earlier test
// or run can shape the state the tests expect of a new window.
void MainWindowTest::init()
{
    QSettings(settingsOrganisation(), settingsApplication()).clear();
    createWindow();
}

// Runs also when a check has failed and left its test early, so tests need not destroy the window
// themselves.
void MainWindowTest::cleanup()
{
    destroyWindow();
}

// The rows describe a window just built, before any file is loaded or text typed; that is why Cut,
// Copy, Undo and Redo are expected to be disabled.
void MainWindowTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");

    // The name goes in twice, as the row's label and as the object name to look up. The defaults
    // describe a plain command, enabled and not checkable, so only rows that differ spell out the
    // later flags. The values must stay in the order of the columns above.
    auto row = [](const char *name, const char *text, const char *shortcut, const char *toolTip, bool icon,
                  bool enabled = true, bool checkable = false, bool checked = false) {
        QTest::newRow(name) << name << text << shortcut << toolTip << icon << enabled << checkable << checked;
    };
    row("actionNew", "New", "Ctrl+N", "New", true);
    row("actionOpen", "Open UTF-8...", "Ctrl+O", "Open UTF-8...", true);
    row("actionSave", "Save UTF-8", "Ctrl+S", "Save UTF-8", true);
    row("actionSave_As", "Save As UTF-8...", "Ctrl+Shift+S", "Save As UTF-8...", true);
    row("actionCut", "Cut", "Ctrl+X", "Cut", true, false);
    row("actionCopy", "Copy", "Ctrl+C", "Copy", true, false);
    row("actionPaste", "Paste", "Ctrl+V", "Paste", true);
    row("actionUndo", "Undo", "Ctrl+Z", "Undo", true, false);
    row("actionRedo", "Redo", "Ctrl+Y", "Redo", true, false);
    // A menu shows what follows the tab in its shortcut column, so the text names two shortcuts
    // while the action itself holds only Ctrl+W.
    row("actionExit", "Exit\tAlt+F4, Ctrl+W", "Ctrl+W", "Exit", true);
    row("actionSelect_All", "Select All", "Ctrl+A", "Select All", true);
    row("actionAbout", "About...", "", "About", true);
    row("actionAbout_Qt", "About Qt...", "", "About Qt", false);
    row("actionZero_with_non_Joiner", "Zero with non-joiner", "Ctrl+Space", "Zero with non-joiner", true);
    row("actionRight_to_left_mark", "Right-to-left mark", "", "Right-to-left mark", true);
    row("actionLeft_to_right_mark", "Left-to-right mark", "", "Left-to-right mark", true);
    row("actionReload", "Reload", "F5", "Reload", true);
    row("actionFull_Address", "Show Full Address in Title Bar", "", "Show Full Address in Title Bar", false,
        true, true, false);
    row("actionShow_Invisible_Characters", "Show Invisible Characters", "Ctrl+F10",
        "Mark the joiners, directional marks, embeddings, isolates, no-break spaces, tabs and line ends", false, true,
        true, false);
    row("actionCheck_Spelling", "Check Spelling", "F7",
        "Underline misspelt words as you type, in English, Persian and Arabic", false, true, true, false);
    // Of the three choices for Arabic-script words just this one starts checked; the next two rows
    // expect false.
    row("actionSpelling_By_Letters", "As Their Paragraph's Letters Show", "", "As Their Paragraph's Letters Show",
        false, true, true, true);
    row("actionSpelling_Persian", "Always Persian", "", "Always Persian", false, true, true, false);
    row("actionSpelling_Arabic", "Always Arabic", "", "Always Arabic", false, true, true, false);
    // The three layout modes are checkable, and wrapping is the one a new window starts in.
    row("actionWord_Wrap", "Wrapped - Auto", "", "Wrapped - Auto", true, true, true, true);
    row("actionFont", "Font...", "", "Font", false);
    row("actionLeft_To_Right", "No Wrap - Left-to-Right", "", "No Wrap - Left-to-Right", true, true, true, false);
    row("actionRight_To_Left", "No Wrap - Right-to-Left", "", "No Wrap - Right-to-Left", true, true, true, false);
    row("actionFind", "Find and Replace...", "Ctrl+F", "Find and Replace", true);
}

void MainWindowTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, toolTip);
    QFETCH(bool, hasIcon);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);

    // findChild() searches all descendants, so the parent is compared separately to make sure that
    // the window owns the action directly.
    auto *action = window->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->parent(), window);
    QCOMPARE(action->text(), text);
    // An empty string makes an empty key sequence, which equals that of an action with no
    // shortcut, so rows with "" check that there is none.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(!action->icon().isNull(), hasIcon);
    // An icon is not scaled up beyond its largest image, so this size comes out only if the icon
    // has an image of at least 16 by 16.
    if (hasIcon)
        QCOMPARE(action->icon().pixmap(16, 16).size(), QSize(16, 16));
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
    QVERIFY(!action->text().contains(QLatin1Char('&')));
    // Unless set on the action itself, this property follows the application-wide attribute that
    // hides icons in menus.
    if (name == QLatin1String("actionUndo") || name == QLatin1String("actionRedo"))
        QVERIFY(action->isIconVisibleInMenu());
}

// Compares complete lists, so an entry added, removed or moved in a menu or tool bar has to be
// changed here as well.
void MainWindowTest::menusAndToolBars()
{
    QCOMPARE(entries(ui->menuBar), (QStringList{"menuFile", "menuEdit", "menuView", "menuView_2", "menuHelp"}));
    QCOMPARE(ui->menuFile->title(), QStringLiteral("File"));
    QCOMPARE(ui->menuEdit->title(), QStringLiteral("Edit"));
    // Object names and titles part ways here: menuView is the one titled "Format", and menuView_2
    // is "View".
    QCOMPARE(ui->menuView->title(), QStringLiteral("Format"));
    QCOMPARE(ui->menuView_2->title(), QStringLiteral("View"));
    QCOMPARE(ui->menuHelp->title(), QStringLiteral("Help"));
    QCOMPARE(entries(ui->menuFile), (QStringList{"actionNew", "actionOpen", "actionReload", "-", "actionSave",
                                                 "actionSave_As", "-", "actionExit"}));
    // Kept in a variable because the Edit menu and the edit tool bar must offer the same entries
    // in the same order.
    const QStringList editEntries{"actionUndo", "actionRedo", "-", "actionCut", "actionCopy", "actionPaste", "-",
                                  "actionFind", "actionSelect_All", "actionLeft_to_right_mark",
                                  "actionZero_with_non_Joiner", "actionRight_to_left_mark"};
    QCOMPARE(entries(ui->menuEdit), editEntries);
    QCOMPARE(entries(ui->menuView), (QStringList{"actionWord_Wrap", "actionLeft_To_Right", "actionRight_To_Left",
                                                 "-", "actionFont"}));
    QCOMPARE(entries(ui->menuView_2), (QStringList{"actionFull_Address", "actionShow_Invisible_Characters",
                                                   "actionCheck_Spelling", "menuArabic_Script_Words"}));
    QCOMPARE(entries(ui->menuArabic_Script_Words),
             (QStringList{"actionSpelling_By_Letters", "actionSpelling_Persian", "actionSpelling_Arabic"}));
    QCOMPARE(entries(ui->menuHelp), (QStringList{"actionAbout", "actionAbout_Qt"}));
    QVERIFY(!ui->menuBar->isNativeMenuBar());

    QCOMPARE(ui->mainToolBar->windowTitle(), QStringLiteral("Main Toolbar"));
    QCOMPARE(ui->editToolBar->windowTitle(), QStringLiteral("Edit Toolbar"));
    QCOMPARE(entries(ui->mainToolBar), (QStringList{"actionNew", "actionOpen", "actionSave", "actionReload",
                                                    "actionSave_As", "-", "actionWord_Wrap", "actionLeft_To_Right",
                                                    "actionRight_To_Left"}));
    QCOMPARE(entries(ui->editToolBar), editEntries);
    for (QToolBar *bar : {ui->mainToolBar, ui->editToolBar}) {
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(bar->iconSize(), QSize(16, 16));
    }
    // Counts every tool bar below the window, so a third one fails the test even though the checks
    // above would not notice it.
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    QCOMPARE(bars.size(), 2);
    QVERIFY(ui->mainToolBar->geometry().x() <= ui->editToolBar->geometry().x() || !window->isVisible());
}

// Checks the window as built, before prepareMainWindow() or loadFile() has run; the size and the
// empty title hold only at this point.
void MainWindowTest::widgetTree()
{
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->size(), QSize(558, 232));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->windowIcon().availableSizes().size(), 6);
    // Asks for ancestry, not identity, so other widgets may stand between the central widget and
    // the editor.
    QVERIFY(window->centralWidget()->isAncestorOf(ui->textEdit));
    QCOMPARE(ui->textEdit->objectName(), QStringLiteral("textEdit"));
    QCOMPARE(ui->textEdit->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(ui->textEdit->font().pointSize(), 14);
    QVERIFY(!ui->textEdit->font().italic());
    QVERIFY(!ui->textEdit->acceptRichText());
    // The selection must have the same colours in all three groups. Otherwise it would change its
    // look when focus moves to another window, such as the floating panel.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(ui->textEdit->palette().color(group, QPalette::Highlight), QColor(0x33, 0x99, 0xFF));
        QCOMPARE(ui->textEdit->palette().color(group, QPalette::HighlightedText), QColor(Qt::white));
    }
    QVERIFY(window->windowTitle().isEmpty());
}

// Checks the panel's grid and initial states while it is still hidden, then shows it to check what
// is really visible.
void MainWindowTest::panel()
{
    QDockWidget *dock = ui->dockWidget_2;
    QCOMPARE(dock->windowTitle(), QStringLiteral("Find and Replace"));
    QVERIFY(dock->isFloating());
    QCOMPARE(dock->allowedAreas(), Qt::NoDockWidgetArea);
    QCOMPARE(dock->widget(), ui->dockWidgetContents_2);

    // One widget's expected place in the grid. The row span has no field since it is 1 for all of
    // them, and the text is compared only for labels and buttons, so the two edit boxes leave it
    // empty.
    struct Cell
    {
        QWidget *widget;
        int row, column, columnSpan;
        QString text;
        bool enabled;
    };
    // Columns count from 0: plainFind starts at column 1 and spans 5, so it fills columns 1 to 5
    // beside its label in column 0.
    const Cell cells[] = {
        {ui->plainFind, 3, 1, 5, QString(), true},
        {ui->plainReplace, 4, 1, 5, QString(), true},
        {ui->label, 4, 0, 1, QStringLiteral("Replace with:"), true},
        {ui->label_2, 3, 0, 1, QStringLiteral("Find what:"), true},
        {ui->pushReplace, 1, 4, 1, QString::fromUtf8("Replace \u02C5"), false},
        {ui->pushPrev, 0, 3, 1, QString::fromUtf8("Find \u02C4"), false},
        {ui->pushNext, 0, 4, 1, QString::fromUtf8("Find \u02C5"), false},
        {ui->pushFindAll, 0, 5, 1, QStringLiteral("Find All"), false},
        {ui->pushReplaceAll, 1, 5, 1, QStringLiteral("Replace All"), false},
        {ui->pushMatch, 1, 2, 1, QStringLiteral("Match..."), true},
        {ui->pushReplacePrev, 1, 3, 1, QString::fromUtf8("Replace \u02C4"), false},
    };
    for (const Cell &cell : cells) {
        // indexOf() gives -1 for a widget that is not in this layout. The check stops there,
        // before the position variables, which start uninitialised, are read.
        const int index = ui->gridLayout->indexOf(cell.widget);
        QVERIFY2(index >= 0, qPrintable(cell.widget->objectName()));
        int row, column, rowSpan, columnSpan;
        ui->gridLayout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, cell.row);
        QCOMPARE(column, cell.column);
        QCOMPARE(rowSpan, 1);
        QCOMPARE(columnSpan, cell.columnSpan);
        QCOMPARE(cell.widget->isEnabled(), cell.enabled);
        if (auto *label = qobject_cast<QLabel *>(cell.widget))
            QCOMPARE(label->text(), cell.text);
        if (auto *button = qobject_cast<QPushButton *>(cell.widget))
            QCOMPARE(button->text(), cell.text);
    }
    // Tab has to leave these boxes for the focus order to work from the keyboard. A document with
    // a maximum block count drops blocks from its start once over the limit, and keeps no undo
    // history.
    for (QPlainTextEdit *box : {ui->plainFind, ui->plainReplace}) {
        QVERIFY(box->tabChangesFocus());
        QCOMPARE(box->document()->maximumBlockCount(), 5000);
    }
    QVERIFY(ui->plainFind->inputMethodHints() & Qt::ImhMultiLine);

    window->show();
    dock->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // isHidden() tells that the button itself was hidden, whereas a false isVisible() could also
    // come from a hidden parent. Both buttons keep their cells in the grid checked above.
    QVERIFY(ui->pushFindAll->isHidden());
    QVERIFY(ui->pushReplaceAll->isHidden());
    QVERIFY(ui->pushNext->isVisible());
    QVERIFY(dock->isFloating());
}

void MainWindowTest::focusChain()
{
    // The editor leaves the chain when it becomes the central widget; the panel
    // is a window of its own, so Tab never crossed between the two anyway.
    const QList<QWidget *> order{ui->pushPrev,        ui->pushNext,    ui->pushFindAll,    ui->pushMatch,
                                 ui->pushReplacePrev, ui->pushReplace, ui->pushReplaceAll, ui->plainFind,
                                 ui->plainReplace};
    // The chain also runs through widgets not in the list, so each step skips those until it meets
    // a listed one. From pushPrev the first listed widget met must be pushNext.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *next = order[i]->nextInFocusChain();
        // Stops at the expected widget, at a listed one that comes too early, or back at the
        // start. Without the last condition a missing widget would make this loop endless.
        while (next != order[i + 1] && !order.contains(next) && next != order[i])
            next = next->nextInFocusChain();
        QVERIFY2(next == order[i + 1], qPrintable(order[i]->objectName() + " -> " + next->objectName()));
    }
}

// The missing and the empty file both leave the editor empty; only the title tells them apart,
// since an empty file is still opened under its name.
void MainWindowTest::startUp_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("no argument") << QStringList() << "Untitled - Kivo" << "";
    QTest::newRow("one file") << QStringList{"first.txt"} << "first.txt - Kivo" << "first";
    QTest::newRow("two files, the last wins") << QStringList{"first.txt", "second.txt"} << "second.txt - Kivo"
                                              << "second";
    QTest::newRow("missing file") << QStringList{"missing.txt"} << "Untitled - Kivo" << "";
    QTest::newRow("empty file") << QStringList{"empty.txt"} << "empty.txt - Kivo" << "";
}

void MainWindowTest::startUp()
{
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // All three files are written for every row, while missing.txt is never created.
    QVERIFY(writeBytes(dir->filePath("first.txt"), "first"));
    QVERIFY(writeBytes(dir->filePath("second.txt"), "second"));
    QVERIFY(writeBytes(dir->filePath("empty.txt"), ""));

    // The first argument stands for the program's name, as in argv, and the files follow it with
    // their full paths.
    QStringList arguments{"kivo"};
    for (const QString &file : files)
        arguments << dir->filePath(file);
    prepareMainWindow(*window, arguments);

    // Applying the layout mode is no edit: the file shows unchanged, Undo has
    // nothing to take back, and closing asks nothing.
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(ui->textEdit->toPlainText(), text);
    // The current file must be empty exactly when the title says "Untitled".
    QCOMPARE(MainWindowProbe::currentFile(*window).isEmpty(), title.startsWith(QLatin1String("Untitled")));
    QVERIFY(!ui->actionUndo->isEnabled());
    // The disabled action does not prove that the editor has no history, so the undo key is also
    // sent to the editor itself.
    QTest::keyClick(ui->textEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ui->textEdit->toPlainText(), text);
    window->show();
    ModalAnswerer modals;
    QVERIFY(window->close());
    QCOMPARE(modals.titles(), QStringList());
}

// The star follows different rules with and without a file. An untitled text loses it when
// emptied; a titled one keeps it, even after undo or when emptied.
void MainWindowTest::titleFollowsEdits()
{
    prepareMainWindow(*window, {"kivo"});
    QTest::keyClicks(ui->textEdit, "ab");
    QCOMPARE(window->windowTitle(), QStringLiteral("*Untitled - Kivo"));
    ui->textEdit->selectAll();
    QTest::keyClick(ui->textEdit, Qt::Key_Delete);
    QCOMPARE(window->windowTitle(), QStringLiteral("Untitled - Kivo"));
    // The mark has gone from the title but the window still counts as modified, so the title
    // cannot stand in for the flag.
    QVERIFY(MainWindowProbe::modified(*window));

    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    window->loadFile(path);
    QCOMPARE(window->windowTitle(), QStringLiteral("notes.txt - Kivo"));
    QVERIFY(!ui->actionUndo->isEnabled());
    QTest::keyClick(ui->textEdit, Qt::Key_X);
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    ui->textEdit->undo();
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    ui->textEdit->selectAll();
    QTest::keyClick(ui->textEdit, Qt::Key_Delete);
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
}

// Switches by the action and then by the setter, which must also check the action. The path is
// expected with forward slashes, as filePath() gives it.
void MainWindowTest::fullAddressToggle()
{
    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    window->loadFile(path);
    QTest::keyClick(ui->textEdit, Qt::Key_X);
    ui->actionFull_Address->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("*") + path + QStringLiteral(" - Kivo"));
    ui->actionFull_Address->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    window->setFullAddress(true);
    QVERIFY(ui->actionFull_Address->isChecked());
    QCOMPARE(window->windowTitle(), QStringLiteral("*") + path + QStringLiteral(" - Kivo"));
}

// Each "\b" in the typed column is sent as a Backspace, so five of them empty "notes". The answer
// is 0 and unused where no question is expected. Emptying an untitled text closes without asking,
// but emptying a loaded file asks.
void MainWindowTest::closeQuestion_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");

    QTest::newRow("untitled, untouched") << false << "" << false << 0 << true;
    QTest::newRow("untitled, typed and deleted") << false << "a\b" << false << 0 << true;
    QTest::newRow("untitled, typed, Ok") << false << "a" << true << int(QMessageBox::Ok) << true;
    QTest::newRow("untitled, typed, Cancel") << false << "a" << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("titled, unmodified") << true << "" << false << 0 << true;
    QTest::newRow("titled, emptied, Cancel") << true << "\b\b\b\b\b" << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("titled, edited, Ok") << true << "a" << true << int(QMessageBox::Ok) << true;
}

void MainWindowTest::closeQuestion()
{
    QFETCH(bool, titled);
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, closed);

    if (titled) {
        QVERIFY(writeBytes(dir->filePath("notes.txt"), "notes"));
        window->loadFile(dir->filePath("notes.txt"));
        // The Backspaces of the emptied row delete the loaded text only from its end; at the start
        // they would change nothing.
        ui->textEdit->moveCursor(QTextCursor::End);
    }
    window->show();
    for (QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(ui->textEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(ui->textEdit, QString(c));
    }

    ModalAnswerer modals;
    // close() returns only after the question has been answered, so the answer is queued
    // beforehand.
    if (asked)
        modals.answer(answer);
    QCOMPARE(window->close(), closed);
    QCOMPARE(modals.titles(), asked ? QStringList{"Exit"} : QStringList());
    if (asked)
        QCOMPARE(modals.seen.first().text, QStringLiteral("File has changed. Continue?"));
    // A refused close must leave the window on screen, which can be told only because it was shown
    // before typing.
    QCOMPARE(window->isVisible(), !closed);
}

// Loads a file, changes it on disk and saves without an edit; the file must then hold exactly the
// bytes first loaded.
void MainWindowTest::saveWritesBackByteForByte()
{
    const QString path = dir->filePath("corpus.txt");
    QFile corpus(QStringLiteral(KIVO_CORPUS));
    QVERIFY(corpus.open(QIODevice::ReadOnly));
    const QByteArray bytes = corpus.readAll();
    QVERIFY(writeBytes(path, bytes));
    prepareMainWindow(*window, {"kivo", path});
    // With other content on disk, a save that wrote nothing could not pass the comparison below.
    QVERIFY(writeBytes(path, "overwritten"));
    ModalAnswerer modals;
    modals.answer(QMessageBox::Save); // overwrite what was written meanwhile
    ui->actionSave->trigger();
    QCOMPARE(modals.titles(), QStringList{"Save"});
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(window->windowTitle(), QStringLiteral("corpus.txt - Kivo"));
    QVERIFY(!MainWindowProbe::modified(*window));
}

// QTextDocument::toPlainText() turns no-break spaces into spaces and line separators into
// newlines. Saving must keep both characters, as well as the file's CR LF line end.
void MainWindowTest::saveOverExistingFileKeepsNoBreakSpace()
{
    const QString path = dir->filePath("notes.txt");
    // The literal is split because a hex escape takes in every hex digit after it, and "b" would
    // be read as part of \xA0.
    QVERIFY(writeBytes(path, "a\xC2\xA0" "b\r\nc"));
    window->loadFile(path);
    ui->textEdit->moveCursor(QTextCursor::End);
    ui->textEdit->insertPlainText(QString::fromUtf8("\u2028d"));
    ui->actionSave->trigger();
    // The last three escaped bytes are U+2028 in UTF-8, the separator inserted above.
    QCOMPARE(readBytes(path), QByteArray("a\xC2\xA0" "b\r\nc\xE2\x80\xA8" "d"));
}

// The row's label is only for the reader; the test chooses its fault by the column, where
// "directory" picks one branch and anything else the other.
void MainWindowTest::saveFailureWarnsAndKeepsMark_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing directory") << "missing directory";
    QTest::newRow("path is a directory") << "directory";
}

void MainWindowTest::saveFailureWarnsAndKeepsMark()
{
    QFETCH(QString, fault);
    QVERIFY(QDir(dir->path()).mkdir("sub"));
    // The name holds markup on purpose: in a rich text message the tags would vanish from the
    // name, so the test wants the name whole and the format plain.
    const QString path = dir->filePath("sub/<b>notes<b>.txt");
    QVERIFY(writeBytes(path, "notes"));
    window->loadFile(path);
    QTest::keyClick(ui->textEdit, Qt::Key_X);
    // Taken after the key press, so it includes the mark that a failed save must leave in place.
    const QString title = window->windowTitle();

    // Both faults are made after loading, so that only the save meets them: either a directory
    // takes the file's name, or the directory that held the file is gone.
    if (fault == QLatin1String("directory")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir->path()).mkdir("sub/<b>notes<b>.txt"));
    } else {
        QVERIFY(QDir(dir->filePath("sub")).removeRecursively());
    }

    ModalAnswerer modals;
    modals.answer(QMessageBox::Ok);
    ui->actionSave->trigger();
    QCOMPARE(modals.seen.size(), 1);
    QVERIFY(modals.seen.first().text.contains(QStringLiteral("<b>notes<b>.txt")));
    QCOMPARE(modals.seen.first().format, Qt::PlainText);
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(MainWindowProbe::modified(*window));
}

void MainWindowTest::aboutBoxes()
{
    // Reads the icon from the application's resources and encodes it here, so the box must embed
    // the same image and not merely some data URI.
    QFile icon(QStringLiteral(":/Images/icons/rtl16.png"));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    const QString inlined = QStringLiteral("src=\"data:image/png;base64,%1\" align=\"middle\"")
                                .arg(QString::fromLatin1(icon.readAll().toBase64()));

    ModalAnswerer modals;
    modals.answer(QMessageBox::Ok);
    ui->actionAbout->trigger();
    QCOMPARE(modals.titles(), QStringList{"About"});
    const SeenModal about = modals.seen.first();
    QCOMPARE(about.className, QStringLiteral("QMessageBox"));
    QVERIFY(about.text.startsWith(QStringLiteral("<div dir=\"ltr\"><b><center>Kivo ver %1</center></b><br>")
                                      .arg(isolated(QStringLiteral("1.1.0")))));
    QVERIFY(about.text.contains(inlined));
    QVERIFY(about.text.contains(QStringLiteral("http://www.famfamfam.com/lab/icons/silk/")));
    QVERIFY(about.text.endsWith(
        QStringLiteral("<br><br>Kivo is free software under the "
                       "<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU General Public License</a>, "
                       "version 3 or any later version. The Silk icons are by Mark James, under "
                       "<a href=\"https://creativecommons.org/licenses/by/3.0/\">Creative Commons Attribution 3.0</a>."
                       "</div>")));
    QCOMPARE(about.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(about.icon, QMessageBox::Information);

    // The second box needs an answer of its own. The recorded titles add up over both boxes, so
    // the last check lists "About" again.
    modals.answer(QMessageBox::Ok);
    ui->actionAbout_Qt->trigger();
    QCOMPARE(modals.titles(), QStringList({"About", "About Qt"}));
}

// The moc include comes last because the Q_OBJECT class is defined in this source file, not in a
// header; without it the class's meta-object would be missing at link time.
KIVO_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
