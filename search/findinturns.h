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
    // How long one turn searches.
    static constexpr std::chrono::milliseconds turn{25};

    FindInTurns(QTextEdit *editor, std::unique_ptr<DocumentFinder> finder, QObject *parent = nullptr);
    ~FindInTurns() override;
    // Takes the first turn at once; true when that was enough, and then
    // result() is known and finished is not emitted. Otherwise the mouse
    // pointer shows the program busy until the search ends.
    bool start();
    int result() const { return finder->result(); }

signals:
    // Where the match starts, -1 for none.
    void finished(int found);
    void abandoned();

private:
    void showBusy(bool on);
    bool documentUnchanged() const;
    void nextTurnSoon();
    void takeTurn();

    QPointer<QTextEdit> editor;
    QPointer<QTextDocument> document;
    int revision;
    std::unique_ptr<DocumentFinder> finder;
    bool busy = false;
};

#endif
