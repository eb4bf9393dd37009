// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_INPUTQUEUE_H
#define KIVO_INPUTQUEUE_H

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

QT_BEGIN_NAMESPACE
class QEvent;
class QTextDocument;
class QTextEdit;
class QWidget;
QT_END_NAMESPACE

class DocumentLoader;

// Holds back what the user does to the editor while a file loads, so that the
// window never waits for the text still to come. The editor's keys, input
// method, mouse presses, context menu and text drops, and the commands given
// to defer(), are kept in order and run, in that order, on the whole document
// once the loader has put it in place and the window has taken it. A load
// that is stopped or fails drops them with the text they were meant for.
// Wheel and scroll bar go on at once: they need only what is shown. The same
// holding serves any long command that reads the document a little at a time
// between the window's turns: hold() starts it, release() ends it and runs
// what came in the meantime.
class InputQueue : public QObject
{
    Q_OBJECT

public:
    InputQueue(QTextEdit *editor, DocumentLoader *loader);

    // Queues `command` and returns true while a load is under way or its
    // queue is still to be run, or while held; false, with nothing done,
    // otherwise.
    bool defer(std::function<void()> command);
    // Runs what is queued now, if the load has put in its document.
    void replay();
    // Holds what the user does until release(), as during a load.
    void hold();
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holding() const;
    void loadEnded();
    void replaySoon();

    QTextEdit *editor;
    QWidget *viewport;
    QPointer<DocumentLoader> loader;
    std::deque<std::function<void()>> queue;
    QPointer<QTextDocument> heldDocument; // the editor's, when the first was queued
    bool replayDue = false;
    bool running = false;
    bool held = false;
};

#endif
