// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/inputqueue.h"

#include "document/documentloader.h"
#include "document/filedrop.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

std::shared_ptr<QMimeData> copyOf(const QMimeData *data)
{
    auto copy = std::make_shared<QMimeData>();
    for (const QString &format : data->formats())
        copy->setData(format, data->data(format));
    return copy;
}

// What sends `event` to `target` again later; none for an event the editor
// may have at once.
std::function<void()> replayOf(QObject *target, QEvent *event)
{
    QPointer<QObject> receiver(target);
    auto send = [receiver](std::shared_ptr<QEvent> copy) {
        return [receiver, copy] {
            if (receiver)
                QCoreApplication::sendEvent(receiver, copy.get());
        };
    };
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        return send(std::make_shared<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                                key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                                key->isAutoRepeat(), ushort(key->count())));
    }
    case QEvent::InputMethod:
        return send(std::make_shared<QInputMethodEvent>(*static_cast<QInputMethodEvent *>(event)));
    case QEvent::MouseMove:
        // Without a button held it only hovers.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            return {};
        Q_FALLTHROUGH();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        return send(std::make_shared<QMouseEvent>(mouse->type(), mouse->localPos(), mouse->windowPos(),
                                                  mouse->screenPos(), mouse->button(), mouse->buttons(),
                                                  mouse->modifiers(), mouse->source()));
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        return send(std::make_shared<QContextMenuEvent>(menu->reason(), menu->pos(), menu->globalPos(),
                                                        menu->modifiers()));
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A file dropped opens at once, in place of the file loading.
        if (!FileDropFilter::droppedFile(drop->mimeData()).isEmpty())
            return {};
        // The dragged data lasts only as long as the drag.
        const std::shared_ptr<QMimeData> data = copyOf(drop->mimeData());
        const QPointF position = drop->posF();
        const Qt::DropActions actions = drop->possibleActions();
        const Qt::MouseButtons buttons = drop->mouseButtons();
        const Qt::KeyboardModifiers modifiers = drop->keyboardModifiers();
        drop->acceptProposedAction();
        return [receiver, data, position, actions, buttons, modifiers] {
            QDropEvent copy(position, actions, data.get(), buttons, modifiers);
            if (receiver)
                QCoreApplication::sendEvent(receiver, &copy);
        };
    }
    default:
        return {};
    }
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InputQueue::InputQueue(QTextEdit *editor, DocumentLoader *loader)
    : QObject(editor)
    , editor(editor)
    , viewport(editor->viewport())
    , loader(loader)
{
    editor->installEventFilter(this);
    viewport->installEventFilter(this);
    connect(loader, &DocumentLoader::ended, this, &InputQueue::loadEnded);
}

bool InputQueue::holding() const
{
    return held || (!running && loader && (loader->isLoading() || replayDue));
}

bool InputQueue::defer(std::function<void()> command)
{
    if (!holding())
        return false;
    if (queue.empty())
        heldDocument = editor->document();
    queue.push_back(std::move(command));
    return true;
}

bool InputQueue::eventFilter(QObject *watched, QEvent *event)
{
    // The editor gets other events as it is taken down, its children gone.
    const bool fromEditor = watched == editor || watched == viewport;
    if (!isInput(event->type()) || !fromEditor || !holding())
        return QObject::eventFilter(watched, event);
    std::function<void()> replayed = replayOf(watched, event);
    if (!replayed)
        return QObject::eventFilter(watched, event);
    defer(std::move(replayed));
    event->accept();
    return true;
}

// A load that has put its document in place is followed by what was queued
// for it, once the window has taken the document; any other end drops it.
void InputQueue::loadEnded()
{
    if (queue.empty())
        return;
    if (editor->document() == heldDocument) {
        queue.clear();
        return;
    }
    replaySoon();
}

// After a millisecond rather than at once, so that the window paints the
// document it has just taken before the first command runs on it: a call
// queued with no delay may run straight after the one that queued it.
void InputQueue::replaySoon()
{
    replayDue = true;
    QTimer::singleShot(1, this, &InputQueue::replay);
}

void InputQueue::hold()
{
    held = true;
}

void InputQueue::release()
{
    held = false;
    if (!queue.empty())
        replaySoon();
}

void InputQueue::replay()
{
    if (!replayDue || running || held)
        return;
    // Another file has come in the meantime: what was held was for a document gone.
    if (loader->isLoading())
        queue.clear();
    // A command run from here is not held again, unless it holds itself.
    while (!queue.empty() && !held) {
        const std::function<void()> command = std::move(queue.front());
        queue.pop_front();
        running = true;
        command();
        running = false;
    }
    replayDue = !queue.empty();
}
