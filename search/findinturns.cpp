// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/findinturns.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

FindInTurns::FindInTurns(QTextEdit *editor, std::unique_ptr<DocumentFinder> finder,
                         std::chrono::nanoseconds turnTime, QObject *parent)
    : QObject(parent)
    , editor(editor)
    , document(editor->document())
    , revision(editor->document()->revision())
    , finder(std::move(finder))
    , turnTime(turnTime)
{
}

FindInTurns::~FindInTurns()
{
    setGoingOn(false);
}

bool FindInTurns::start()
{
    if (finder->searchFor(turnTime))
        return true;
    setGoingOn(true);
    nextTurnSoon();
    return false;
}

void FindInTurns::setGoingOn(bool on)
{
    if (on == goingOn)
        return;
    goingOn = on;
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

void FindInTurns::finishNow()
{
    turn(std::chrono::hours(1));
}

void FindInTurns::turn(std::chrono::nanoseconds budget)
{
    if (!goingOn)
        return; // finished at once already
    if (!documentUnchanged()) {
        setGoingOn(false);
        emit abandoned();
        return;
    }
    if (!finder->searchFor(budget)) {
        nextTurnSoon();
        return;
    }
    setGoingOn(false);
    emit finished(finder->result());
}
