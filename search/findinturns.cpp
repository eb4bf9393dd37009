// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/findinturns.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

FindInTurns::FindInTurns(QTextEdit *editor, std::unique_ptr<DocumentFinder> finder, QObject *parent)
    : QObject(parent)
    , editor(editor)
    , document(editor->document())
    , revision(editor->document()->revision())
    , finder(std::move(finder))
{
}

FindInTurns::~FindInTurns()
{
    showBusy(false);
}

bool FindInTurns::start()
{
    if (finder->searchFor(turn))
        return true;
    showBusy(true);
    nextTurnSoon();
    return false;
}

void FindInTurns::showBusy(bool on)
{
    if (on == busy)
        return;
    busy = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// After a millisecond rather than at once: a call queued with no delay may
// run straight after the one that queued it, before the window's own timers,
// input and paint have had their turn.
void FindInTurns::nextTurnSoon()
{
    QTimer::singleShot(1, this, &FindInTurns::takeTurn);
}

bool FindInTurns::documentUnchanged() const
{
    return editor && document && editor->document() == document && document->revision() == revision;
}

void FindInTurns::takeTurn()
{
    if (!documentUnchanged()) {
        showBusy(false);
        emit abandoned();
        return;
    }
    if (!finder->searchFor(turn)) {
        nextTurnSoon();
        return;
    }
    showBusy(false);
    emit finished(finder->result());
}
