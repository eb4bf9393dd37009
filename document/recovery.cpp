// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "app/messagebar.h"
#include "document/diskwatch.h"
#include "document/documentloader.h"
#include "document/documentmessages.h"
#include "document/recoveryjournal.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QTextDocument>

namespace {

int rawLength(const QTextDocument &document)
{
    return document.characterCount() - 1;
}

// Below what else the bar says, with its buttons after those there are: what
// the load found, such as why the file is read-only, stays in view.
void showBelow(MessageBar *bar, const QString &text, const QVector<MessageAction> &actions = {})
{
    const QString shown = bar->message();
    if (shown.isEmpty())
        bar->showMessage(text, actions);
    else
        bar->showMessage(shown + QLatin1Char('\n') + text, bar->messageActions() + actions);
}

} // namespace

void MainWindow::setUpRecovery()
{
    journal = new RecoveryJournal(journalFolder(), this);
    journal->follow(JournalBase(), 0);
    followDocumentForRecovery();
}

// The editor's document, and the one that takes its place when a large file
// has loaded.
void MainWindow::followDocumentForRecovery()
{
    QTextEdit *editor = ui->textEdit;
    QTextDocument *document = editor->document();
    RecoveryJournal *writer = journal;
    connect(document, &QTextDocument::contentsChange, journal,
            [editor, document, writer](int from, int removed, int added) {
                if (document == editor->document())
                    writer->recordChange(*document, from, removed, added);
            });
}

void MainWindow::journalLoadedFile()
{
    JournalBase base;
    base.path = QFileInfo(currentFile).absoluteFilePath();
    base.identity = loader->identity();
    base.checksumKnown = true;
    base.checksum = loader->checksum();
    journal->follow(base, rawLength(*ui->textEdit->document()));
}

void MainWindow::journalSavedFile()
{
    JournalBase base;
    base.path = QFileInfo(currentFile).absoluteFilePath();
    base.identity = identifyFile(currentFile);
    journal->follow(base, rawLength(*ui->textEdit->document()));
}

void MainWindow::offerRecovery(const QString &path)
{
    // At start-up the offer for the file opened first stays.
    if (path.isEmpty() && offeredJournal)
        return;
    offeredJournal.reset();
    recoveryFilter = path;
    std::vector<AbandonedJournal> claimed = claimAbandonedJournals(journalFolder(), path);
    if (claimed.empty())
        return;
    offeredJournal = std::make_shared<AbandonedJournal>(std::move(claimed.front()));
    if (!loader->isLoading()) {
        showRecoveryOffer();
        return;
    }
    // What the load has to say when it completes would take the offer's place.
    auto *waiting = new QObject(this);
    const std::weak_ptr<AbandonedJournal> offered = offeredJournal;
    connect(loader, &DocumentLoader::ended, waiting, &QObject::deleteLater);
    connect(loader, &DocumentLoader::completed, waiting, [this, offered] {
        if (!offered.expired() && offered.lock() == offeredJournal)
            showRecoveryOffer();
    });
}

void MainWindow::showRecoveryOffer()
{
    const JournalContents &contents = offeredJournal->contents();
    const JournalBaseState state = baseStateOf(contents);
    const MessageAction discard{tr("Discard"), [this] { discardOffered(); }};
    if (state == JournalBaseState::Lost) {
        showBelow(messageBar, recoveryOffer(contents.base.path, state), {discard});
        return;
    }
    showBelow(messageBar, recoveryOffer(contents.base.path, state),
              {{tr("Recover"), [this] { recoverOffered(); }}, discard});
}

void MainWindow::discardOffered()
{
    if (!offeredJournal)
        return;
    offeredJournal->discard();
    offeredJournal.reset();
    offerRecovery(recoveryFilter);
}

// Puts the journal's edits on the text they were made on, and goes on writing
// that journal: the document is then what it was when Kivo stopped, unsaved.
void MainWindow::recoverOffered()
{
    if (!offeredJournal)
        return;
    if (hasUnsavedChanges() && !askToContinue(this, tr("Recover"), tr("File has been changed. Continue?"))) {
        showRecoveryOffer();
        return;
    }
    const std::shared_ptr<AbandonedJournal> claimed = std::move(offeredJournal);
    const JournalContents &contents = claimed->contents();
    const JournalBase &base = contents.base;
    JournalBaseState state = baseStateOf(contents);
    bool opened = state == JournalBaseState::Untitled;
    if (opened)
        newDocument();
    if (state == JournalBaseState::Unchanged) {
        opened = openRecoveryBase(base.path, base);
        if (!opened && QFileInfo(contents.baseCopy).isFile())
            state = JournalBaseState::Changed;
    }
    if (state == JournalBaseState::Changed)
        opened = openRecoveryBase(contents.baseCopy, base);
    if (!opened) {
        messageBar->showMessage(recoveryFailureMessage(base.path));
        return;
    }

    journal->stop();
    QTextDocument &document = *ui->textEdit->document();
    const bool whole = replayEdits(contents.edits, document);
    const QString path = base.path; // copied before the journal takes the contents it is in
    journal->adopt(std::move(*claimed), rawLength(document));
    updateTitle(true);
    // The offer told of the change to the file: the watch is not to tell of it
    // again as one just made, though a Save still asks before writing over it.
    if (state == JournalBaseState::Changed)
        fileWatch->takeAsTold();
    if (!whole)
        showBelow(messageBar, partialRecoveryMessage(path));
    else if (state == JournalBaseState::Changed)
        showBelow(messageBar, recoveredOnOldTextMessage(path));
}

// Loads `source` whole as the document at the base's path: the file, or the
// copy a journal kept of it as it was. False, with the document left alone or
// emptied, when it cannot be read or does not hold the bytes the journal's
// edits were made on.
bool MainWindow::openRecoveryBase(const QString &source, const JournalBase &base)
{
    const QString &path = base.path;
    if (!loader->open(source))
        return false;
    currentFile = path;
    messageBar->clearMessage();
    loader->start();
    if (loader->isLoading()) {
        loadProgress->begin(path);
        finishWorkUnderWay();
    } else {
        takeLoadedFileDetails();
    }
    ui->textEdit->document()->clearUndoRedoStacks(QTextDocument::UndoAndRedoStacks);
    updateTitle(false);
    // A load that failed on the way has left an untitled document.
    if (currentFile == path && (!base.checksumKnown || loader->checksum() == base.checksum))
        return true;
    newDocument();
    return false;
}
