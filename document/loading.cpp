// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "document/documentloader.h"
#include "editing/editorlayout.h"
#include "editing/inputqueue.h"
#include "search/findinturns.h"
#include "ui_mainwindow.h"

void MainWindow::setUpLoading()
{
    loader = new DocumentLoader(
        ui->textEdit, &EditorLayout::readyLongParagraphs,
        [this](QTextDocument *document, QVector<int> paragraphLengths, QVector<int> readied) {
            installEditorLayout(document, std::move(paragraphLengths), std::move(readied));
        });
    loadProgress = new LoadProgress(ui->textEdit);
    connect(loader, &DocumentLoader::progressed, loadProgress, &LoadProgress::setPercent);
    connect(loader, &DocumentLoader::ended, loadProgress, &LoadProgress::end);
    connect(loader, &DocumentLoader::completed, this, [this] { takeLoadedDocument(); });
    // The text shown so far is not the file's: the document must not keep its name.
    connect(loader, &DocumentLoader::failed, this, [this] { reportFailedLoad(currentFile); });
    inputQueue = new InputQueue(ui->textEdit, loader);
    connect(ui->textEdit, &PlainTextEditor::aboutToEdit, this, [this] { finishWorkUnderWay(); });
}

// A command that cannot wait (a save above all) first puts in what is still
// to come, and the match of a search going on, and then the input held back
// for them.
void MainWindow::finishWorkUnderWay()
{
    if (loader->isLoading()) {
        loadProgress->showNow();
        loader->complete();
    }
    if (searchInTurns)
        searchInTurns->finishNow();
    inputQueue->replay();
}

// Ends the load as a load in one step ends, with the document built apart.
void MainWindow::takeLoadedDocument()
{
    followDocumentForSearch();
    followDocumentForRecovery();
    searchTextStale = true;
    updateTitle(false);
    takeLoadedFileDetails();
}
