// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownwindow.h"

#include "benchsupport.h"

#include "document/documentloader.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

// Longest wait for a paint, in milliseconds. untilLoaded allows ten times this, 600,000 ms, for a
// load.
constexpr int patienceMs = 60000;

} // namespace

// Notes every paint of the editor's viewport.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Lets the event go on to the viewport; true would swallow the paint itself.
        return false;
    }
};

bool showUntilPainted(QWidget &shown, QTextEdit *edit)
{
    // Watching starts before show(), so that the first paint cannot be missed.
    PaintWatch watch(edit->viewport());
    shown.show();
    QElapsedTimer clock;
    clock.start();
    while (!watch.painted && clock.elapsed() < patienceMs)
        QApplication::processEvents();
    return watch.painted;
}

bool showUntilPainted(MainWindow &window)
{
    return showUntilPainted(window, window.findChild<QTextEdit *>(QStringLiteral("textEdit")));
}

bool untilLoaded(MainWindow &window)
{
    auto *loader = window.findChild<DocumentLoader *>();
    // The loop is entered only during a load: after one that has already ended, only the timer
    // would be left to quit it.
    if (loader->isLoading()) {
        QEventLoop loop;
        QObject::connect(loader, &DocumentLoader::ended, &loop, &QEventLoop::quit);
        QTimer::singleShot(10 * patienceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A window already on screen may have nothing to repaint, and show() would not make it.
    // update() only queues a paint, which the watch set up in showUntilPainted then sees.
    window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->viewport()->update();
    // Asked again because the timer, too, can have ended the loop.
    return !loader->isLoading() && showUntilPainted(window);
}

ShownWindow::ShownWindow()
    : edit(window.findChild<QTextEdit *>(QStringLiteral("textEdit")))
{
    showUntilPainted(window);
    watch = std::make_unique<PaintWatch>(edit->viewport());
}

// Defined here, where PaintWatch is complete, as the unique_ptr needs to delete it.
ShownWindow::~ShownWindow() = default;

QAction *ShownWindow::action(const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

bool ShownWindow::untilPainted(const std::function<void()> &change)
{
    // Cleared before the change, so that a paint made while it runs counts. Without a change or a
    // pending repaint, the wait runs to its limit and gives false.
    watch->painted = false;
    if (change)
        change();
    QElapsedTimer clock;
    clock.start();
    while (!watch->painted && clock.elapsed() < patienceMs)
        QApplication::processEvents();
    return watch->painted;
}

void ShownWindow::open(const QString &text)
{
    untilPainted([&] { edit->setPlainText(text); });
}

// The editor lays a paragraph out when it is asked for the paragraph's place.
void ShownWindow::layOutCompletely()
{
    QTextDocument *document = edit->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
}

void ShownWindow::placeCursorInTheMiddle()
{
    QTextCursor cursor = edit->textCursor();
    // The count includes the final paragraph separator: an empty document has 1, and 1 / 2 gives
    // position 0, which is valid.
    cursor.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(cursor);
}

void ShownWindow::typeLetter()
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Delivered at once and straight to the editor, whichever widget has the focus.
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(edit, &release);
}

void reportUnpainted(benchmark::State &state)
{
    // This does not leave the benchmark function; the caller has to return.
    state.SkipWithError("the editor did not paint");
}

void labelWithSize(benchmark::State &state, qint64 bytes)
{
    state.SetLabel(sizeLabel(bytes).toStdString());
}
