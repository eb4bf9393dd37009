// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Drives a real main window through its menu actions, key presses and dialogs, and checks what the
// editor, the actions, the clipboard and the saved file show afterwards. Qt Test runs init() and
// cleanup() around each data row, so each row starts with a new window and an empty clipboard.
// Most tests load text through load(), put the cursor or the focus in place, trigger an action,
// then compare. Helpers contain test macros that leave just the helper on failure, so a caller
// that has to stop must ask whether the test has failed.
const QChar zwnj(0x200C);
const QChar rlm(0x200F);
const QChar lrm(0x200E);

// Persian and English with all three marks and an empty paragraph: a layout
// switch that lost or changed any of them shows.
const QString mixedText = QString::fromUtf8("\u0633\u0644\u0627\u0645\u200C\u0647\u0627 Kivo\n"
                                            "12 \u200F- abc \u200E\u0645\u0646\n"
                                            "\n"
                                            "last line");

// Expected or actual enabled flags of the six edit actions. Rows and states() fill it by position,
// so reordering the fields silently changes the meaning of each row.
struct ActionStates
{
    bool cut, copy, paste, undo, redo, selectAll;
};

} // namespace

// Lets the struct be a test data column and be read back with QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ActionStates)

class EditingTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test finds these two by name and calls them before and after each row, not once per test
    // function.
    void init();
    void cleanup();

    // A slot named like a test plus _data supplies that test's rows. Renaming one of the pair
    // without the other leaves the test without its columns.
    void enabledStates_data();
    void enabledStates();
    void commandsActOnTheEditorWhateverHasFocus();

    void markIsInsertedAndSavedAsUtf8_data();
    void markIsInsertedAndSavedAsUtf8();
    void marksWithFocusInFindBox_data();
    void marksWithFocusInFindBox();

    void layoutModes_data();
    void layoutModes();
    void layoutModeOnEmptyDocument();
    void layoutModeRestoresSelectionForward_data();
    void layoutModeRestoresSelectionForward();
    void layoutSwitchKeepsEveryParagraphLaidOut_data();
    void layoutSwitchKeepsEveryParagraphLaidOut();

    void fontDialog_data();
    void fontDialog();

private:
    void load(const QByteArray &bytes);
    void showWithFocusIn(QWidget *widget);
    void apply(const QString &step);
    ActionStates states() const;
};

void EditingTest::init()
{
    // Cleared before the window exists, so that the Paste states in the rows start from a known
    // clipboard and not from what an earlier row or another program left there.
    QApplication::clipboard()->clear();
    createWindow();
}

void EditingTest::cleanup()
{
    destroyWindow();
}

// Goes through a real file in the fixture's directory, so a later Save writes back to the same
// path. On failure the macros return from here and the caller carries on.
void EditingTest::load(const QByteArray &bytes)
{
    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, bytes));
    window->loadFile(path);
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
}

// Needed where a result depends on keyboard focus. Activation and focus arrive through the event
// loop, so each is waited for before the test sends keys or triggers actions.
void EditingTest::showWithFocusIn(QWidget *widget)
{
    window->show();
    ui->dockWidget_2->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Activates the window the widget is in, which for a widget in a floating dock is not the main
    // window; the wait below asks for the same one.
    widget->activateWindow();
    widget->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    QTRY_VERIFY(widget->hasFocus());
}

// Reads the flags in the field order of ActionStates: cut, copy, paste, undo, redo, select all.
ActionStates EditingTest::states() const
{
    return {ui->actionCut->isEnabled(),  ui->actionCopy->isEnabled(), ui->actionPaste->isEnabled(),
            ui->actionUndo->isEnabled(), ui->actionRedo->isEnabled(), ui->actionSelect_All->isEnabled()};
}

// Runs one named step of an enabledStates row. Keys are sent straight to the editor, so these
// steps need no shown window and no focus.
void EditingTest::apply(const QString &step)
{
    QTextEdit *edit = ui->textEdit;
    if (step == "type") {
        QTest::keyClick(edit, Qt::Key_A);
    } else if (step == "home") {
        QTest::keyClick(edit, Qt::Key_Home);
    } else if (step == "select") {
        // Shift+Home selects back to the start of the line: after "type" the cursor is at 1, so
        // the selection is the one typed letter.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    } else if (step == "deselect") {
        // Moving without Shift drops the selection and leaves the cursor after the text.
        QTest::keyClick(edit, Qt::Key_End);
    } else if (step == "undo") {
        ui->actionUndo->trigger();
    } else if (step == "redo") {
        ui->actionRedo->trigger();
    } else if (step == "cut") {
        ui->actionCut->trigger();
    } else if (step == "copy") {
        ui->actionCopy->trigger();
    } else if (step == "paste") {
        ui->actionPaste->trigger();
    } else if (step == "selectAll") {
        ui->actionSelect_All->trigger();
    } else if (step == "loadEmpty") {
        load("");
    } else if (step == "new") {
        ModalAnswerer modals;
        // The answer is set up before the trigger, because a modal message box would hold up the
        // trigger until it is closed.
        modals.answer(QMessageBox::Ok);
        ui->actionNew->trigger();
        QVERIFY(edit->document()->isEmpty());
    } else if (step == "fillClipboard") {
        // Fills the clipboard without touching the editor, as another program would. The window
        // has to notice it by some later event.
        QApplication::clipboard()->setText("pasted");
    } else if (step == "activate") {
        // Delivered directly, so the row does not depend on the window system really activating a
        // window. sendEvent returns after the event is handled, so the event can live on the
        // stack.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activation);
    } else {
        // A misspelt step fails the row instead of being skipped, which could leave the expected
        // states true by accident.
        QFAIL(qPrintable("unknown step " + step));
    }
}

void EditingTest::enabledStates_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<ActionStates>("expected");

    // Cut, Copy, Paste, Undo, Redo, Select All. The clipboard starts empty.
    QTest::newRow("at start, Paste whatever the clipboard") << QStringList() << ActionStates{0, 0, 1, 0, 0, 1};
    // Activation makes the window look at the clipboard: empty here, so Paste goes from enabled,
    // as in the row above, to disabled.
    QTest::newRow("first activation") << QStringList{"activate"} << ActionStates{0, 0, 0, 0, 0, 1};
    QTest::newRow("edit") << QStringList{"type"} << ActionStates{0, 0, 0, 1, 0, 1};
    QTest::newRow("selection made") << QStringList{"type", "select"} << ActionStates{1, 1, 0, 1, 0, 1};
    QTest::newRow("selection cleared") << QStringList{"type", "select", "deselect"}
                                       << ActionStates{0, 0, 0, 1, 0, 1};
    // Paste turns on without an activation: selecting all the text after the clipboard was filled
    // is enough for it to be looked at again.
    QTest::newRow("Select All, clipboard filled") << QStringList{"type", "fillClipboard", "selectAll"}
                                                  << ActionStates{1, 1, 1, 1, 0, 1};
    QTest::newRow("undo") << QStringList{"type", "undo"} << ActionStates{0, 0, 0, 0, 1, 1};
    QTest::newRow("redo") << QStringList{"type", "undo", "redo"} << ActionStates{0, 0, 0, 1, 0, 1};
    QTest::newRow("edit after undo") << QStringList{"type", "undo", "type"} << ActionStates{0, 0, 0, 1, 0, 1};
    // Home between the two letters keeps them from joining into one undo step, since the second
    // goes in at position 0 and not after the first. One undo then leaves one step to undo and one
    // to redo.
    QTest::newRow("one of two edits undone") << QStringList{"type", "home", "type", "undo"}
                                             << ActionStates{0, 0, 0, 1, 1, 1};
    // The steps before the load leave both Undo and Redo enabled, so the row shows that loading
    // clears both histories. The next row asks the same of New.
    QTest::newRow("load of an empty file") << QStringList{"type", "home", "type", "undo", "loadEmpty"}
                                           << ActionStates{0, 0, 0, 0, 0, 1};
    QTest::newRow("New") << QStringList{"type", "home", "type", "undo", "new"} << ActionStates{0, 0, 0, 0, 0, 1};
    // Copy fills the clipboard itself, so Paste follows at once, and the selection stays, which
    // keeps Cut and Copy enabled.
    QTest::newRow("copy") << QStringList{"type", "select", "copy"} << ActionStates{1, 1, 1, 1, 0, 1};
    QTest::newRow("cut") << QStringList{"type", "select", "cut"} << ActionStates{0, 0, 1, 1, 0, 1};
    QTest::newRow("paste") << QStringList{"fillClipboard", "activate", "paste"} << ActionStates{0, 0, 1, 1, 0, 1};
    // Paste stays disabled here: its state is not refreshed by the clipboard change alone. The two
    // rows below add the events that do refresh it, an activation and a cursor move.
    QTest::newRow("clipboard filled elsewhere, not yet seen") << QStringList{"type", "fillClipboard"}
                                                              << ActionStates{0, 0, 0, 1, 0, 1};
    QTest::newRow("clipboard filled elsewhere, then activation")
        << QStringList{"type", "fillClipboard", "activate"} << ActionStates{0, 0, 1, 1, 0, 1};
    QTest::newRow("clipboard filled elsewhere, then cursor move")
        << QStringList{"type", "fillClipboard", "home"} << ActionStates{0, 0, 1, 1, 0, 1};
}

void EditingTest::enabledStates()
{
    QFETCH(QStringList, steps);
    QFETCH(ActionStates, expected);

    for (const QString &step : steps) {
        apply(step);
        // A failure inside apply() returns from apply() alone. Without this check the remaining
        // steps would run and report misleading states.
        if (QTest::currentTestFailed())
            return;
    }
    const ActionStates actual = states();
    // Compared one by one, so that a failure names the action that is wrong.
    QCOMPARE(actual.cut, expected.cut);
    QCOMPARE(actual.copy, expected.copy);
    QCOMPARE(actual.paste, expected.paste);
    QCOMPARE(actual.undo, expected.undo);
    QCOMPARE(actual.redo, expected.redo);
    QCOMPARE(actual.selectAll, expected.selectAll);
}

// The find box has both focus and text of its own, so a command sent to the focused widget would
// change "find" or put it on the clipboard.
void EditingTest::commandsActOnTheEditorWhateverHasFocus()
{
    load("first second");
    showWithFocusIn(ui->plainFind);
    ui->plainFind->setPlainText("find");

    ui->actionSelect_All->trigger();
    ui->actionCut->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first second"));
    QVERIFY(ui->textEdit->document()->isEmpty());
    // Two pastes make two undo steps: one undo leaves a single copy of the text and one redo
    // brings the second back.
    ui->actionPaste->trigger();
    ui->actionPaste->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("first secondfirst second"));
    ui->actionUndo->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("first second"));
    ui->actionRedo->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("first secondfirst second"));
    QCOMPARE(ui->plainFind->toPlainText(), QStringLiteral("find"));
}

void EditingTest::markIsInsertedAndSavedAsUtf8_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QChar>("mark");
    QTest::addColumn<QByteArray>("bytes");
    // The selection runs from 1 to this position. With 1 it is empty, a plain cursor; with 3 it
    // covers the two Persian letters.
    QTest::addColumn<int>("selectionEnd");

    const struct
    {
        const char *action;
        QChar mark;
        const char *bytes;
    } marks[] = {{"actionZero_with_non_Joiner", zwnj, "\xE2\x80\x8C"},
                 {"actionRight_to_left_mark", rlm, "\xE2\x80\x8F"},
                 {"actionLeft_to_right_mark", lrm, "\xE2\x80\x8E"}};
    for (const auto &mark : marks) {
        QTest::addRow("%s at the cursor", mark.action) << mark.action << mark.mark << QByteArray(mark.bytes) << 1;
        QTest::addRow("%s over a selection", mark.action)
            << mark.action << mark.mark << QByteArray(mark.bytes) << 3;
    }
}

void EditingTest::markIsInsertedAndSavedAsUtf8()
{
    QFETCH(QString, action);
    QFETCH(QChar, mark);
    QFETCH(QByteArray, bytes);
    QFETCH(int, selectionEnd);

    // Four characters: a, two Persian letters of two bytes each, and c. The literal is split
    // before c because a hex escape takes in each hex digit that follows, and c is one.
    load("a\xD8\xA8\xD9\x86" "c");
    showWithFocusIn(ui->textEdit);
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.setPosition(selectionEnd);
    // The anchor is at the selection's end and the cursor at 1, so the replaced selection is one
    // made backwards.
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(cursor);

    window->findChild<QAction *>(action)->trigger();

    const QString text = ui->textEdit->toPlainText();
    // The expected tail starts where the selection ended: for 1, mid(0) keeps both letters and c;
    // for 3, mid(2) keeps just c, giving a, mark, c.
    QCOMPARE(text, QStringLiteral("a") + mark + QString::fromUtf8("\xD8\xA8\xD9\x86" "c").mid(selectionEnd - 1));
    QCOMPARE(ui->textEdit->textCursor().position(), 2);
    QVERIFY(!ui->textEdit->textCursor().hasSelection());
    QVERIFY(MainWindowProbe::modified(*window));
    QVERIFY(ui->actionUndo->isEnabled());

    ui->actionSave->trigger();
    // The mark's bytes come from the row and not from toUtf8(), so the encoding is checked against
    // fixed values. For the row with 3 the file holds five bytes: a, three for the mark, and c.
    QCOMPARE(readBytes(MainWindowProbe::currentFile(*window)), "a" + bytes + text.mid(2).toUtf8());
}

// The non-joiner reaches the editor just when the editor has the focus, by shortcut or from the
// menu. The two direction marks go into the editor even with the find box focused.
void EditingTest::marksWithFocusInFindBox_data()
{
    QTest::addColumn<bool>("focusInEditor");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("editorText");

    QTest::newRow("Ctrl+Space in the editor") << true << "actionZero_with_non_Joiner" << true
                                              << QStringLiteral("ab") + zwnj + "c";
    QTest::newRow("Ctrl+Space in the find box") << false << "actionZero_with_non_Joiner" << true << "abc";
    QTest::newRow("non-joiner from the menu, find box focused")
        << false << "actionZero_with_non_Joiner" << false << "abc";
    QTest::newRow("right-to-left mark, find box focused")
        << false << "actionRight_to_left_mark" << false << QStringLiteral("ab") + rlm + "c";
    QTest::newRow("left-to-right mark, find box focused")
        << false << "actionLeft_to_right_mark" << false << QStringLiteral("ab") + lrm + "c";
}

void EditingTest::marksWithFocusInFindBox()
{
    QFETCH(bool, focusInEditor);
    QFETCH(QString, action);
    QFETCH(bool, byShortcut);
    QFETCH(QString, editorText);

    load("abc");
    ui->plainFind->setPlainText("find");
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.setPosition(2);
    ui->textEdit->setTextCursor(cursor);
    QWidget *focus = focusInEditor ? static_cast<QWidget *>(ui->textEdit) : ui->plainFind;
    showWithFocusIn(focus);

    // Counts the triggers, so a row expecting unchanged text cannot pass merely because the
    // shortcut did not reach the action.
    QSignalSpy triggered(window->findChild<QAction *>(action), &QAction::triggered);
    if (byShortcut)
        QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
    else
        window->findChild<QAction *>(action)->trigger();

    QCOMPARE(triggered.count(), 1);
    QCOMPARE(ui->textEdit->toPlainText(), editorText);
    QCOMPARE(ui->plainFind->toPlainText(), QStringLiteral("find"));
    // The document counts as modified exactly in the rows where a mark went in.
    QCOMPARE(MainWindowProbe::modified(*window), editorText != QLatin1String("abc"));
}

void EditingTest::layoutModes_data()
{
    // Modes 1, 2 and 3 are wrapped, left-to-right and right-to-left. Enum values are stored as
    // int, so the columns need no metatype of their own.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("wrapChecked");
    QTest::addColumn<bool>("leftToRightChecked");
    QTest::addColumn<bool>("rightToLeftChecked");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("alignment");

    // A default-constructed option gives the values expected for modes outside 1 to 3, so those
    // rows hold no fixed numbers that depend on the toolkit's defaults.
    const QTextOption unset;
    const int wrap = unset.wrapMode();
    const int direction = unset.textDirection();
    const int alignment = unset.alignment();
    QTest::newRow("1 again") << 1 << 1 << true << false << false << int(QTextOption::WordWrap)
                             << int(Qt::LayoutDirectionAuto) << alignment;
    QTest::newRow("1 to 2") << 1 << 2 << false << true << false << int(QTextOption::NoWrap) << int(Qt::LeftToRight)
                            << int(Qt::AlignLeft);
    QTest::newRow("2 to 3") << 2 << 3 << false << false << true << int(QTextOption::NoWrap) << int(Qt::RightToLeft)
                            << int(Qt::AlignRight);
    QTest::newRow("3 to 1") << 3 << 1 << true << false << false << int(QTextOption::WordWrap)
                            << int(Qt::LayoutDirectionAuto) << alignment;
    // Below, above and negative: with such a mode none of the three actions is checked and the
    // text option is back at its defaults, even coming from mode 3.
    for (int outside : {0, 4, -1})
        QTest::addRow("3 to %d", outside) << 3 << outside << false << false << false << wrap << direction << alignment;
}

// A layout switch changes how the text looks, never the document: no change
// is signalled, the title gets no mark, the undo steps stay as they were, and
// the selection stays, forward.
void EditingTest::layoutModes()
{
    QFETCH(int, from);
    QFETCH(int, mode);
    QFETCH(bool, wrapChecked);
    QFETCH(bool, leftToRightChecked);
    QFETCH(bool, rightToLeftChecked);
    QFETCH(int, wrap);
    QFETCH(int, direction);
    QFETCH(int, alignment);

    window->setLayoutMode(from);
    load(mixedText.toUtf8());
    QVERIFY(!window->windowTitle().startsWith('*'));
    QTextDocument *document = ui->textEdit->document();
    QVERIFY(!document->isUndoAvailable());
    // A search is run first so that the search text is known not to be stale. Otherwise the check
    // after the switch could not tell whether the switch had disturbed it.
    ui->plainFind->setPlainText(QStringLiteral("abc"));
    ui->pushNext->click();
    QVERIFY(!MainWindowProbe::searchTextStale(*window));
    QTextCursor backwards = ui->textEdit->textCursor();
    // Anchor 20 and cursor 10 reach across the first paragraph break. After the switch the same
    // range is expected with anchor 10 and cursor 20.
    backwards.setPosition(20);
    backwards.setPosition(10, QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(backwards);

    // Both spies start after loading and searching, so what they count comes from the switch
    // alone.
    QSignalSpy textChanges(ui->textEdit, &QTextEdit::textChanged);
    QSignalSpy contentsChanges(document, &QTextDocument::contentsChange);
    QAction *modeActions[] = {ui->actionWord_Wrap, ui->actionLeft_To_Right, ui->actionRight_To_Left};
    // Modes 1 to 3 go through their menu actions, mode 1 at index 0. Other values have no action
    // and are set directly.
    const auto switchMode = [&] {
        if (mode >= 1 && mode <= 3)
            modeActions[mode - 1]->trigger();
        else
            window->setLayoutMode(mode);
    };
    switchMode();

    QCOMPARE(ui->actionWord_Wrap->isChecked(), wrapChecked);
    QCOMPARE(ui->actionLeft_To_Right->isChecked(), leftToRightChecked);
    QCOMPARE(ui->actionRight_To_Left->isChecked(), rightToLeftChecked);
    const QTextOption option = document->defaultTextOption();
    QCOMPARE(int(option.wrapMode()), wrap);
    QCOMPARE(int(option.textDirection()), direction);
    QCOMPARE(int(option.alignment()), alignment);

    QCOMPARE(ui->textEdit->toPlainText(), mixedText);
    QCOMPARE(textChanges.count(), 0);
    QCOMPARE(contentsChanges.count(), 0);
    QVERIFY(!MainWindowProbe::searchTextStale(*window));
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!document->isModified());
    QVERIFY(!window->windowTitle().startsWith('*'));
    QVERIFY(!document->isUndoAvailable());
    QVERIFY(!ui->actionUndo->isEnabled());
    QVERIFY(!ui->actionRedo->isEnabled());
    QCOMPARE(ui->textEdit->textCursor().anchor(), 10);
    QCOMPARE(ui->textEdit->textCursor().position(), 20);

    // After an edit, one undo takes back exactly that edit, and a switch keeps
    // what can be redone.
    ui->textEdit->moveCursor(QTextCursor::End);
    QTest::keyClick(ui->textEdit, Qt::Key_X);
    // Back to the starting mode first, so that the next call is a real switch again in the rows
    // where the two modes differ.
    window->setLayoutMode(from);
    switchMode();
    QVERIFY(MainWindowProbe::modified(*window));
    // One step for the typed x and none for the two switches; the undo that follows must therefore
    // remove the x and nothing else.
    QCOMPARE(document->availableUndoSteps(), 1);
    ui->actionUndo->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), mixedText);
    QVERIFY(!ui->actionUndo->isEnabled());
    // Switching with a step waiting to be redone: a document edit made here would discard that
    // step, and the redo below would fail.
    switchMode();
    QVERIFY(ui->actionRedo->isEnabled());
    ui->actionRedo->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), mixedText + 'x');
}

void EditingTest::layoutModeOnEmptyDocument()
{
    load("");
    QSignalSpy changes(ui->textEdit, &QTextEdit::textChanged);
    ui->actionRight_To_Left->trigger();

    QVERIFY(ui->actionRight_To_Left->isChecked());
    QVERIFY(!ui->actionWord_Wrap->isChecked());
    QCOMPARE(ui->textEdit->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!window->windowTitle().startsWith('*'));
    QVERIFY(!ui->textEdit->document()->isUndoAvailable());
    QVERIFY(!ui->actionUndo->isEnabled());
}

void EditingTest::layoutModeRestoresSelectionForward_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("made backwards") << 20 << 10 << 10 << 20;
    QTest::newRow("made forwards") << 10 << 20 << 10 << 20;
    QTest::newRow("from the start") << 5 << 0 << 0 << 5;
    QTest::newRow("lone cursor") << 15 << 15 << 15 << 15;
    QTest::newRow("lone cursor at the start") << 0 << 0 << 0 << 0;
    // 37 is the last valid position in the text, just after its final character.
    QTest::newRow("lone cursor at the end") << 37 << 37 << 37 << 37;
}

void EditingTest::layoutModeRestoresSelectionForward()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, start);
    QFETCH(int, end);

    load(mixedText.toUtf8());
    // Guards the positions in the rows: 37 characters plus the paragraph separator a document
    // counts at its end. Changing mixedText means reworking them.
    QCOMPARE(ui->textEdit->document()->characterCount(), 38);
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(cursor);

    window->setLayoutMode(2);

    QCOMPARE(ui->textEdit->textCursor().anchor(), start);
    QCOMPARE(ui->textEdit->textCursor().position(), end);
    // The selection still counts as one for the actions: Copy is enabled for a range and disabled
    // for a lone cursor.
    QCOMPARE(ui->actionCopy->isEnabled(), start != end);
}

void EditingTest::layoutSwitchKeepsEveryParagraphLaidOut_data()
{
    QTest::addColumn<int>("cursor");
    QTest::newRow("cursor at the start") << 0;
    QTest::newRow("cursor inside the first paragraph") << 3;
    // The first paragraph has 12 characters and the second 13; with a break after each, the empty
    // one starts at 27.
    QTest::newRow("cursor at the start of an empty paragraph") << 27;
    QTest::newRow("cursor at the end") << 37;
}

void EditingTest::layoutSwitchKeepsEveryParagraphLaidOut()
{
    QFETCH(int, cursor);
    load(mixedText.toUtf8());
    // The window is shown and given a size because the check below relies on painting; a paragraph
    // outside the view may have no lines yet.
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTextCursor place = ui->textEdit->textCursor();
    place.setPosition(cursor);
    ui->textEdit->setTextCursor(place);

    QTextDocument *document = ui->textEdit->document();
    // Repaints at once, without waiting for the event loop, then looks for a paragraph whose
    // layout has no lines, which would show as blank.
    auto everyParagraphDrawn = [this, document] {
        ui->textEdit->viewport()->repaint();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.layout()->lineCount() == 0)
                return false;
        }
        return true;
    };
    ui->actionRight_To_Left->trigger();
    QVERIFY(everyParagraphDrawn());
    QCOMPARE(document->firstBlock().layout()->textOption().textDirection(), Qt::RightToLeft);
    ui->actionWord_Wrap->trigger();
    QVERIFY(everyParagraphDrawn());
    // Wrapped mode sets an automatic direction, which each paragraph resolves from its own text:
    // the first begins with Persian and stays right to left, the last is Latin and turns left to
    // right.
    QCOMPARE(document->firstBlock().layout()->textOption().textDirection(), Qt::RightToLeft);
    QCOMPARE(document->lastBlock().layout()->textOption().textDirection(), Qt::LeftToRight);
    QCOMPARE(document->toPlainText(), mixedText);
}

void EditingTest::fontDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void EditingTest::fontDialog()
{
    QFETCH(bool, accept);

    // Two scalable families are needed, so that the font before and the font chosen differ in
    // family as well as size and both sizes can be had. With fewer than two the test fails at the
    // check below.
    QStringList families;
    const QFontDatabase fonts;
    for (const QString &family : fonts.families()) {
        if (fonts.isSmoothlyScalable(family))
            families << family;
    }
    QVERIFY(families.size() >= 2);
    const QFont before(families[0], 17);
    const QFont chosen(families[1], 11);
    window->setEditorFont(before);
    load("text");

    // Declared before the answerer because its callback writes to them by reference; they are
    // destroyed after it.
    QFont offered;
    QFont selected;
    bool answered = false;
    ModalAnswerer modals;
    // The callback runs while the trigger below is still inside the dialog, so it has to be in
    // place first. It ignores other kinds of modal window, which leaves answered false and fails
    // the test.
    modals.answerWith([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        if (!dialog)
            return;
        answered = true;
        offered = dialog->currentFont();
        dialog->setCurrentFont(chosen);
        // Read back from the dialog to prove that it took the new font. In the cancelled row this
        // shows that a different font was really on offer when it was rejected.
        selected = dialog->currentFont();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    ui->actionFont->trigger();

    QVERIFY(answered);
    QCOMPARE(offered.family(), before.family());
    QCOMPARE(offered.pointSize(), 17);
    QCOMPARE(selected.family(), chosen.family());
    const QFont font = ui->textEdit->font();
    // Accepting gives the chosen family at 11 points; cancelling leaves the earlier one at 17.
    QCOMPARE(font.family(), accept ? chosen.family() : before.family());
    QCOMPARE(font.pointSize(), accept ? 11 : 17);
    // The font belongs to the view, not the text: changing it neither marks the file modified nor
    // adds an undo step.
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!ui->actionUndo->isEnabled());
}

KIVO_TEST_MAIN(EditingTest)
#include "tst_editing.moc"
