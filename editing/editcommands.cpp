// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/settings.h"
#include "editing/inputqueue.h"
#include "ui_mainwindow.h"

#include <QEvent>
#include <QFontDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace {

const QChar zeroWidthNonJoiner(0x200C);
const QChar rightToLeftMark(0x200F);
const QChar leftToRightMark(0x200E);

// Any other code leaves the option as a default-constructed one has it.
QTextOption layoutOption(LayoutMode mode)
{
    // Starting from a default option means flags and tab stops are the toolkit's defaults,
    // whatever option the document had before.
    QTextOption option;
    switch (mode) {
    case LayoutMode::WrappedAuto:
        option.setWrapMode(QTextOption::WordWrap);
        // Each paragraph takes its direction from its own text, so right-to-left and left-to-right
        // paragraphs can stand side by side in one document.
        option.setTextDirection(Qt::LayoutDirectionAuto);
        break;
    case LayoutMode::NoWrapLeftToRight:
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        break;
    case LayoutMode::NoWrapRightToLeft:
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignRight);
        break;
    }
    return option;
}

} // namespace

// The state is asked for afresh on each call, so it is only as current as the last caller: a copy,
// a cursor move, a selection change or the window's activation.
void MainWindow::refreshPaste()
{
    ui->actionPaste->setEnabled(ui->textEdit->canPaste());
}

void MainWindow::on_actionCut_triggered()
{
    // When defer() returns true nothing is cut now; the lambda handed to it runs the whole slot
    // again, this check included.
    if (inputQueue->defer([this] { on_actionCut_triggered(); }))
        return;
    ui->textEdit->cut();
}

void MainWindow::on_actionCopy_triggered()
{
    ui->textEdit->copy();
    refreshPaste();
}

void MainWindow::on_actionPaste_triggered()
{
    if (inputQueue->defer([this] { on_actionPaste_triggered(); }))
        return;
    ui->textEdit->paste();
}

void MainWindow::on_actionUndo_triggered()
{
    ui->textEdit->undo();
}

void MainWindow::on_actionRedo_triggered()
{
    ui->textEdit->redo();
}

void MainWindow::on_actionSelect_All_triggered()
{
    if (inputQueue->defer([this] { on_actionSelect_All_triggered(); }))
        return;
    ui->textEdit->selectAll();
}

void MainWindow::on_textEdit_copyAvailable(bool b)
{
    ui->actionCopy->setEnabled(b);
    ui->actionCut->setEnabled(b);
    refreshPaste();
}

void MainWindow::on_textEdit_cursorPositionChanged()
{
    refreshPaste();
}

void MainWindow::on_textEdit_undoAvailable(bool)
{
    // The signal's flag is ignored and the document itself is asked, so the action shows the state
    // at this moment.
    ui->actionUndo->setEnabled(ui->textEdit->document()->isUndoAvailable());
}

void MainWindow::on_textEdit_redoAvailable(bool)
{
    ui->actionRedo->setEnabled(ui->textEdit->document()->isRedoAvailable());
}

bool MainWindow::event(QEvent *e)
{
    // Another program may have changed the clipboard while this window was inactive. The event
    // still goes on to the base class.
    if (e->type() == QEvent::WindowActivate)
        refreshPaste();
    return QMainWindow::event(e);
}

void MainWindow::on_actionZero_with_non_Joiner_triggered()
{
    if (ui->textEdit->hasFocus())
        insertMark(zeroWidthNonJoiner);
}

void MainWindow::on_actionRight_to_left_mark_triggered()
{
    insertMark(rightToLeftMark);
}

void MainWindow::on_actionLeft_to_right_mark_triggered()
{
    insertMark(leftToRightMark);
}

void MainWindow::insertMark(QChar mark)
{
    // The mark is captured by value, so it outlives this call. Read-only is checked after this,
    // and so is judged when the insertion really runs.
    if (inputQueue->defer([this, mark] { insertMark(mark); }))
        return;
    if (refusedAsReadOnly())
        return;
    // Selected text is replaced by the mark.
    ui->textEdit->insertPlainText(QString(mark));
}

// Only the look of the text changes: the document, its undo steps and its
// modified state stay as they were. While a file is still being loaded, the
// loaded document takes the option from the one shown.
void MainWindow::setLayoutMode(int code)
{
    // The code is not checked: one that matches no mode unchecks all three actions.
    const LayoutMode mode = LayoutMode(code);
    ui->actionWord_Wrap->setChecked(mode == LayoutMode::WrappedAuto);
    ui->actionLeft_To_Right->setChecked(mode == LayoutMode::NoWrapLeftToRight);
    ui->actionRight_To_Left->setChecked(mode == LayoutMode::NoWrapRightToLeft);

    const QTextCursor selection = ui->textEdit->textCursor();
    ui->textEdit->document()->setDefaultTextOption(layoutOption(mode));
    selectForward(selection);
}

// The selection of `selection` again, made forward: anchor at its start.
void MainWindow::selectForward(const QTextCursor &selection)
{
    // A selection made backward, with its anchor at 9 and cursor at 4, comes back with its anchor
    // at 4 and cursor at 9. Without a selection both are the same position, and the cursor stays
    // there.
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextCursor restored = selection;
    // The anchor must be set first, as MoveAnchor moves both ends; KeepAnchor then moves only the
    // cursor.
    restored.setPosition(start, QTextCursor::MoveAnchor);
    restored.setPosition(end, QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(restored);
}

void MainWindow::on_actionWord_Wrap_triggered()
{
    setLayoutMode(int(LayoutMode::WrappedAuto));
}

void MainWindow::on_actionLeft_To_Right_triggered()
{
    setLayoutMode(int(LayoutMode::NoWrapLeftToRight));
}

void MainWindow::on_actionRight_To_Left_triggered()
{
    setLayoutMode(int(LayoutMode::NoWrapRightToLeft));
}

void MainWindow::setEditorFont(const QFont &font)
{
    ui->textEdit->setFont(font);
}

void MainWindow::on_actionFont_triggered()
{
    bool accepted = false;
    // A cancelled dialog still returns a font, the one passed in, so only the flag tells whether
    // the user chose.
    const QFont font = QFontDialog::getFont(&accepted, ui->textEdit->font(), this, QString());
    if (accepted)
        setEditorFont(font);
}
