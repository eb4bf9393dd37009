// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_FINDINTURNS_H
#define KIVO_FINDINTURNS_H

#include "search/searchcache.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

QT_BEGIN_NAMESPACE
class QTextDocument;
class QTextEdit;
QT_END_NAMESPACE

// Searches the editor's document a turn at a time from the event loop, so that
// the window goes on painting and scrolling while a large document is read.
// Stops with no result when the editor's document changes or is replaced,
// which would leave the search reading text that is no longer there.
class FindInTurns : public QObject
{
    Q_OBJECT

public:
    // Each turn searches for about `turnTime`.
    FindInTurns(QTextEdit *editor, std::unique_ptr<DocumentFinder> finder, std::chrono::nanoseconds turnTime,
                QObject *parent = nullptr);
    ~FindInTurns() override;
    // Takes the first turn at once; true when that was enough, and then
    // result() is known and finished is not emitted. Otherwise the mouse
    // pointer shows the program busy until the search ends.
    bool start();
    // Searches the rest at once, for a command that cannot wait for it.
    void finishNow();
    int result() const { return finder->result(); }

signals:
    // Where the match starts, -1 for none.
    void finished(int found);
    void abandoned();

private:
    // Whether the search goes on between turns, with the busy pointer shown.
    void setGoingOn(bool on);
    bool documentUnchanged() const;
    void nextTurnSoon();
    void takeTurn() { turn(turnTime); }
    void turn(std::chrono::nanoseconds budget);

    QPointer<QTextEdit> editor;
    QPointer<QTextDocument> document;
    int revision;
    std::unique_ptr<DocumentFinder> finder;
    const std::chrono::nanoseconds turnTime;
    bool goingOn = false;
};

#endif
