// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "document/documentloader.h"
#include "editing/editorlayout.h"
#include "ui_mainwindow.h"

void MainWindow::setUpLoading()
{
    loader = new DocumentLoader(
        ui->textEdit, &EditorLayout::readyLongParagraphs,
        [this](QTextDocument *document, QVector<int> paragraphLengths, QVector<int> readied) {
            prepareLoadedDocument(document, std::move(paragraphLengths), std::move(readied));
        });
    loadProgress = new LoadProgress(ui->textEdit);
    connect(loader, &DocumentLoader::progressed, loadProgress, &LoadProgress::setPercent);
    connect(loader, &DocumentLoader::ended, loadProgress, &LoadProgress::end);
    connect(loader, &DocumentLoader::completed, this, [this] { loadCompleted(); });
    // The text shown so far is not the file's: the document must not keep its name.
    connect(loader, &DocumentLoader::failed, this, [this] { reportFailedLoad(currentFile); });
    connect(ui->textEdit, &PlainTextEditor::aboutToEdit, this, [this] { completeLoading(); });
}

// Every command that needs the whole document (an edit, a save, a search, a
// layout switch, selecting everything) first puts in what is still to come.
void MainWindow::completeLoading()
{
    if (!loader->isLoading())
        return;
    loadProgress->showNow();
    loader->complete();
}

// The layout mode that start-up applies while a file is loading is recorded as
// an edit on the loaded document in the reader's thread, before the long
// paragraphs are readied there: recorded afterwards, it would have a paragraph
// of megabytes analysed again. When the reader has begun already, it is
// recorded before the editor takes the document.
void MainWindow::recordLayoutEditOnArrival()
{
    layoutEditPending = true;
    layoutEditInReader = loader->readyWith([](QTextDocument *document, const QTextOption &option) {
        recordLayoutEdit(document);
        return EditorLayout::readyLongParagraphs(document, option);
    });
}

void MainWindow::prepareLoadedDocument(QTextDocument *document, QVector<int> paragraphLengths,
                                       QVector<int> readied)
{
    if (layoutEditPending && !layoutEditInReader) {
        recordLayoutEdit(document);
        readied.removeAll(document->blockCount() - 1);
    }
    layoutEditInReader = false;
    installEditorLayout(document, std::move(paragraphLengths), std::move(readied));
}

// Ends the load as a load in one step ends, with the document built apart,
// and then tells of the layout mode that start-up applied meanwhile as its
// edit, recorded before the document was shown, tells.
void MainWindow::loadCompleted()
{
    followDocumentForSearch();
    followDocumentForRecovery();
    searchTextStale = true;
    updateTitle(false);
    takeLoadedFileDetails();
    if (layoutEditPending) {
        layoutEditPending = false;
        if (!ui->textEdit->document()->isEmpty()) {
            updateTitle(true);
            on_textEdit_undoAvailable(true);
            on_textEdit_redoAvailable(false);
        }
        selectForward(ui->textEdit->textCursor());
    }
}
