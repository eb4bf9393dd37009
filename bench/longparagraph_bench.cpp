// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

// Reaching the end of a wrapped paragraph of tens of megabytes, by key and by
// the scroll bar, and its cost in memory; a paste of many pages into a large
// document.

namespace {

QString oneLineFile(qint64 bytes)
{
    QString text = mixedDocument(bytes);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString path = scratchPath(QStringLiteral("one-line-%1.txt").arg(bytes));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

void pressCtrl(QWidget *target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(target, &release);
}

enum class Reach { CtrlEnd, ScrollBar };

// In a file that is one line, opened as a user opens it. The first round
// starts from the paragraph laid out only at its start, as it is just after
// opening; its growth of resident memory is the counter
// RssGrowthMB. Later rounds go back to the start untimed first.
void reachTheEndOfAWrappedLine(benchmark::State &state, qint64 lineBytes, Reach reach)
{
    ShownWindow shown;
    shown.window.loadFile(oneLineFile(lineBytes));
    if (!untilLoaded(shown.window))
        return state.SkipWithError("the load did not end");
    QScrollBar *bar = shown.edit->verticalScrollBar();
    bool first = true;
    for (auto _ : state) {
        if (!first) {
            state.PauseTiming();
            shown.untilPainted([&] { pressCtrl(shown.edit, Qt::Key_Home); });
            state.ResumeTiming();
        }
        const qint64 before = residentKilobytes();
        const bool painted = shown.untilPainted([&] {
            if (reach == Reach::CtrlEnd)
                pressCtrl(shown.edit, Qt::Key_End);
            else
                bar->setValue(bar->maximum());
        });
        if (!painted)
            return reportUnpainted(state);
        if (first)
            state.counters["RssGrowthMB"] = double(residentKilobytes() - before) / 1024;
        first = false;
    }
    labelWithSize(state, lineBytes);
}

enum class Source { OtherProgram, SameDocument };

// Into the middle of a document opened from a file, as a user opens one: text
// put on the clipboard by another program, or copied from the document's
// start with Copy.
void pasteIntoTheMiddle(benchmark::State &state, qint64 bytes, qint64 pasted, Source source)
{
    ShownWindow shown;
    shown.window.loadFile(writeDocumentFile(QStringLiteral("paste-%1.txt").arg(bytes), bytes));
    if (!untilLoaded(shown.window))
        return state.SkipWithError("the load did not end");
    QTextCursor cursor = shown.edit->textCursor();
    if (source == Source::SameDocument) {
        cursor.setPosition(int(pasted), QTextCursor::KeepAnchor);
        shown.edit->setTextCursor(cursor);
        shown.action("actionCopy")->trigger();
    } else {
        QApplication::clipboard()->setText(mixedDocument(pasted, 2));
    }
    cursor.setPosition(shown.edit->document()->characterCount() / 2);
    cursor.movePosition(QTextCursor::NextBlock);
    shown.edit->setTextCursor(cursor);
    shown.untilPainted();
    QAction *paste = shown.action("actionPaste");
    QAction *undo = shown.action("actionUndo");
    for (auto _ : state) {
        if (!shown.untilPainted([&] { paste->trigger(); }))
            return reportUnpainted(state);
        state.PauseTiming();
        shown.untilPainted([&] { undo->trigger(); });
        state.ResumeTiming();
    }
    labelWithSize(state, bytes);
}

// Copy of pages of a large document, until their text is read from the
// clipboard, as a paste or a clipboard manager reads it.
void copyPages(benchmark::State &state, qint64 bytes, qint64 copied)
{
    ShownWindow shown;
    shown.window.loadFile(writeDocumentFile(QStringLiteral("paste-%1.txt").arg(bytes), bytes));
    if (!untilLoaded(shown.window))
        return state.SkipWithError("the load did not end");
    QTextCursor cursor = shown.edit->textCursor();
    cursor.setPosition(int(copied), QTextCursor::KeepAnchor);
    shown.edit->setTextCursor(cursor);
    QAction *copy = shown.action("actionCopy");
    for (auto _ : state) {
        copy->trigger();
        benchmark::DoNotOptimize(QApplication::clipboard()->text().size());
    }
    labelWithSize(state, bytes);
}

const bool registered = [] {
    const qint64 line = 50 * MB;
    const struct
    {
        const char *what;
        Reach reach;
    } reaches[] = {{"CtrlEnd", Reach::CtrlEnd}, {"ScrollBarAtTheEnd", Reach::ScrollBar}};
    for (const auto &way : reaches) {
        const Reach reach = way.reach;
        const QString what = QLatin1String(way.what);
        const QString timed = registerTimed(QStringLiteral("LongParagraph/%1/WrappedLineOf%2").arg(what, sizeLabel(line)),
                                            [=](benchmark::State &state) {
                                                reachTheEndOfAWrappedLine(state, scaledSize(line), reach);
                                            }, 2);
        addTime(QStringLiteral("%1 in a wrapped line of 50 MB").arg(what), timed, 1000);
    }
    const qint64 document = 100 * MB;
    const qint64 pages = 1200 * KB; // about 400 pages of 3 KB
    const struct
    {
        const char *what;
        Source source;
    } sources[] = {{"FromAnotherProgram", Source::OtherProgram}, {"CopiedInTheDocument", Source::SameDocument}};
    for (const auto &from : sources) {
        const Source source = from.source;
        const QString paste = registerTimed(QStringLiteral("LongParagraph/Paste400PagesInTheMiddle/%1/%2")
                                                .arg(QLatin1String(from.what), sizeLabel(document)),
                                            [=](benchmark::State &state) {
                                                pasteIntoTheMiddle(state, scaledSize(document), scaledSize(pages), source);
                                            }, 3);
        addTime(QStringLiteral("paste of 400 pages into 100 MB, %1").arg(QLatin1String(from.what)), paste, 250);
    }
    const QString copy = registerTimed(QStringLiteral("LongParagraph/Copy400Pages/%1").arg(sizeLabel(document)),
                                       [=](benchmark::State &state) {
                                           copyPages(state, scaledSize(document), scaledSize(pages));
                                       }, 3);
    addTime(QStringLiteral("copy of 400 pages of 100 MB, read from the clipboard"), copy, 250);
    return true;
}();

} // namespace
