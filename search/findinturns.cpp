// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/findinturns.h"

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

bool FindInTurns::start()
{
    if (finder->searchFor(turn))
        return true;
    nextTurnSoon();
    return false;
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
        emit abandoned();
        return;
    }
    if (finder->searchFor(turn))
        emit finished(finder->result());
    else
        nextTurnSoon();
}
