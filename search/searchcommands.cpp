// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "editing/inputqueue.h"
#include "search/findinturns.h"
#include "search/qmatch.h"
#include "search/searchcache.h"
#include "search/searchkey.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QTextCursor>

// Finds and replaces text in the editor by comparing search keys instead of the texts themselves.
// A key is as long as its text, so an index in the key is also a cursor position in the document.
// findMatch searches either a cached key, kept current from recorded changes, or, when a large
// document has no current key, the document itself in turns. Both ways end in showFoundMatch,
// which takes the match's length from the searchPattern that findMatch set. replaceMatch splices
// its own change into the cached key and then goes on to findMatch.
QString MainWindow::searchKey(const QString &text) const
{
    return searchKeyOf(text, matchCase, matchYK);
}

// Every change of the document outside a replacement is recorded, and the key
// of what it changed is spliced into the cached key at the next search.
void MainWindow::followDocumentForSearch()
{
    QTextDocument *document = ui->textEdit->document();
    connect(document, &QTextDocument::contentsChange, this, [this, document](int from, int removed, int added) {
        // A replacement splices the key itself, so recording it here as well would count the same
        // change twice.
        if (!replacing)
            searchTextChanges.record(from, removed, added, document->characterCount());
    });
}

void MainWindow::bringSearchTextUpToDate()
{
    const QTextDocument &document = *ui->textEdit->document();
    // The stale flag is tested first, so that changes are spliced only into a key they belong to;
    // when apply returns false, the key is built anew below.
    if (!searchTextStale && searchTextChanges.apply(searchText, document, matchCase, matchYK))
        return;
    searchText = searchKeyOfDocument(document, matchCase, matchYK);
    // The new key already holds these changes; left recorded, they would be applied to it again.
    searchTextChanges.reset();
    searchTextStale = false;
}

void MainWindow::findMatch(bool forward)
{
    const QString findText = ui->plainFind->document()->toPlainText();
    if (findText.isEmpty())
        return;
    // The stored call keeps only the direction, so the find text and the cursor are read afresh
    // when it runs.
    if (inputQueue->defer([this, forward] { findMatch(forward); }))
        return;
    searchPattern = searchKey(findText);
    const QTextCursor cursor = ui->textEdit->textCursor();
    const int start = cursor.selectionStart();
    const QTextDocument &document = *ui->textEdit->document();
    if (searchTextStale && document.characterCount() > searchedInPiecesAbove) {
        // The key of a large document would take as much memory again, and
        // long to make: the document is searched a piece at a time instead.
        findInPieces(forward && cursor.hasSelection() ? start + 1 : start, forward);
        return;
    }
    bringSearchTextUpToDate();
    int found;
    if (forward) {
        // Starting one past the selection's start skips the match just shown but not one that
        // overlaps it: with 0 to 2 selected in "aaa", the next "aa" is found at 1.
        const int from = cursor.hasSelection() ? start + 1 : start;
        found = from > searchText.size() ? -1 : searchText.indexOf(searchPattern, from, Qt::CaseSensitive);
        if (found < 0)
            found = searchText.indexOf(searchPattern, 0, Qt::CaseSensitive);
    } else {
        // A match need only start before the selection, and may reach into it. With start at 0 the
        // argument is -1, which QString counts from the end, so the search wraps at once.
        found = searchText.lastIndexOf(searchPattern, start - 1, Qt::CaseSensitive);
        if (found < 0)
            found = searchText.lastIndexOf(searchPattern, -1, Qt::CaseSensitive);
    }
    showFoundMatch(found);
}

// What the search does not find at once it goes on looking for between the
// window's turns, holding back the user's input to the document meanwhile.
void MainWindow::findInPieces(int from, bool forward)
{
    auto search = new FindInTurns(ui->textEdit,
                                  std::make_unique<DocumentFinder>(*ui->textEdit->document(), searchPattern, from,
                                                                   forward, matchCase, matchYK, searchPieceUnits),
                                  searchTurnTime, this);
    if (search->start()) {
        showFoundMatch(search->result());
        delete search;
        return;
    }
    // Each of the two handlers below releases this hold; without that the input would stay held
    // back.
    inputQueue->hold();
    searchInTurns = search;
    // What was held back comes after the match is shown, or after the box
    // that says there is none.
    connect(search, &FindInTurns::finished, this, [this, search](int found) {
        // The search is still emitting its signal here, so it must not be deleted directly.
        search->deleteLater();
        showFoundMatch(found);
        inputQueue->release();
    });
    connect(search, &FindInTurns::abandoned, this, [this, search] {
        search->deleteLater();
        inputQueue->release();
    });
}

void MainWindow::showFoundMatch(int found)
{
    if (found < 0) {
        QMessageBox::information(this, tr("Kivo"), tr("Kivo has finished searching the document."),
                                 QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    QTextCursor match = ui->textEdit->textCursor();
    match.setPosition(found, QTextCursor::MoveAnchor);
    // With a match at 4 and a pattern of 3 units, this selects 4 to 7 and leaves the cursor at 7.
    match.setPosition(found + searchPattern.size(), QTextCursor::KeepAnchor);
    ui->textEdit->setTextCursor(match);
}

void MainWindow::replaceMatch(bool forward)
{
    const QString findText = ui->plainFind->document()->toPlainText();
    if (findText.isEmpty())
        return;
    if (inputQueue->defer([this, forward] { replaceMatch(forward); }))
        return;
    if (refusedAsReadOnly())
        return;

    QTextCursor cursor = ui->textEdit->textCursor();
    const QString selected = plainTextOfRaw(cursor.selectedText());
    // Only a selection that matches the find text is replaced; with any other, the call just finds
    // the next match.
    if (!selected.isEmpty() && searchKey(selected) == searchKey(findText)) {
        // The splice below uses positions of the present document, so earlier changes must be in
        // the key first. A stale key needs no such care, as it is rebuilt whole before it is read.
        if (!searchTextStale)
            bringSearchTextUpToDate();
        replacing = true;
        const QString replacement = ui->plainReplace->document()->toPlainText();
        // This must come before insertText, which removes the selection that gives the position.
        searchText.replace(cursor.selectionStart(), selected.size(), searchKey(replacement));
        cursor.insertText(replacement);
        // The cursor now stands after the replacement, where a backward search could find a match
        // inside the new text, as when "a" becomes "aa"; it is moved to the start to prevent that.
        if (!forward && !replacement.isEmpty()) {
            QTextCursor atStart = ui->textEdit->textCursor();
            atStart.setPosition(atStart.position() - replacement.size(), QTextCursor::MoveAnchor);
            ui->textEdit->setTextCursor(atStart);
        }
        replacing = false;
    }
    findMatch(forward);
}

void MainWindow::on_pushNext_clicked()
{
    findMatch(true);
}

void MainWindow::on_pushPrev_clicked()
{
    findMatch(false);
}

void MainWindow::on_pushReplace_clicked()
{
    replaceMatch(true);
}

void MainWindow::on_pushReplacePrev_clicked()
{
    replaceMatch(false);
}

void MainWindow::on_actionFind_triggered()
{
    ui->dockWidget_2->show();
    ui->dockWidget_2->activateWindow();
    const QString selected = ui->textEdit->textCursor().selectedText();
    if (!selected.isEmpty())
        ui->plainFind->setPlainText(selected);
    // Without a selection the earlier find text stays, and selecting it all lets typing replace
    // it.
    ui->plainFind->setFocus(Qt::OtherFocusReason);
    ui->plainFind->selectAll();
}

void MainWindow::on_plainFind_textChanged()
{
    const bool enabled = !ui->plainFind->document()->isEmpty();
    ui->pushNext->setEnabled(enabled);
    ui->pushPrev->setEnabled(ui->pushNext->isEnabled());
    ui->pushReplace->setEnabled(ui->pushNext->isEnabled());
    ui->pushReplacePrev->setEnabled(ui->pushNext->isEnabled());
}

void MainWindow::on_pushMatch_clicked()
{
    qMatch dialog;
    // The flags are set before the dialog is shown, since changing them hides a visible window.
    dialog.setWindowFlags(Qt::Tool);
    dialog.exec(matchCase, matchYK, this);
}
