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
    QTimer::singleShot(0, this, &FindInTurns::takeTurn);
    return false;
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
        QTimer::singleShot(0, this, &FindInTurns::takeTurn);
}
