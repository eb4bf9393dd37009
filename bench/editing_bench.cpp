// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include <QAction>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr qint64 largeDocument = 10 * MB;
constexpr qint64 smallDocument = 1 * KB;
void openDocument(benchmark::State &state, qint64 bytes)
{
    const QString text = mixedDocument(bytes);
    ShownWindow editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.edit->clear();
        state.ResumeTiming();
        if (!editor.untilPainted([&] { editor.edit->setPlainText(text); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

// The action of the mode to switch to, wrapped and unwrapped right-to-left in turn.
QAction *otherLayoutMode(ShownWindow &editor, bool &wrapped)
{
    wrapped = !wrapped;
    return editor.action(wrapped ? "actionWord_Wrap" : "actionRight_To_Left");
}

// Switches between wrapped and unwrapped right-to-left lines on a document that
// the editor has finished laying out, as after a user has read it for a while.
// With the cursor in the middle the editor must lay out the first half anew to
// show it there.
void switchLayout(benchmark::State &state, qint64 bytes, bool cursorInTheMiddle)
{
    ShownWindow editor;
    editor.open(mixedDocument(bytes));
    if (cursorInTheMiddle)
        editor.placeCursorInTheMiddle();
    bool wrapped = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor.layOutCompletely();
        QAction *mode = otherLayoutMode(editor, wrapped);
        state.ResumeTiming();
        if (!editor.untilPainted([&] { mode->trigger(); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

void typeInTheMiddle(benchmark::State &state, qint64 bytes)
{
    ShownWindow editor;
    editor.open(mixedDocument(bytes));
    editor.layOutCompletely();
    editor.placeCursorInTheMiddle();
    editor.untilPainted();
    for (auto _ : state) {
        if (!editor.untilPainted([&] { editor.typeLetter(); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

// The first letter typed right after a document was opened, while the editor
// is still laying it out: at the cursor's place after opening, the start, and
// in the middle, where the cursor is put first as a click would put it.
void typeRightAfterOpening(benchmark::State &state, qint64 bytes, bool inTheMiddle)
{
    const QString text = mixedDocument(bytes);
    ShownWindow editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.open(text);
        state.ResumeTiming();
        if (inTheMiddle)
            editor.placeCursorInTheMiddle();
        if (!editor.untilPainted([&] { editor.typeLetter(); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

QString benchmarkName(const char *what, qint64 bytes)
{
    return QStringLiteral("Editing/%1/%2").arg(QLatin1String(what), sizeLabel(bytes));
}

// Benchmarks whose every iteration needs an untimed preparation of seconds run
// a fixed number of times, which the benchmark library appends to their names.
constexpr int preparedIterations = 5;

QString addPrepared(const QString &name, std::function<void(benchmark::State &)> run)
{
    return registerTimed(name, std::move(run), preparedIterations);
}

// Names carry the nominal sizes; each run labels itself with the size it used,
// which --quick shrinks.
const bool registered = [] {
    const QString open = addPrepared(benchmarkName("OpenToFirstPaint", largeDocument), [](benchmark::State &state) {
        openDocument(state, scaledSize(largeDocument));
    });
    const QString layoutSwitch =
        addPrepared(benchmarkName("LayoutSwitchToFirstPaint", largeDocument),
                    [](benchmark::State &state) { switchLayout(state, scaledSize(largeDocument), false); });
    addPrepared(benchmarkName("LayoutSwitchToFirstPaint/CursorInTheMiddle", largeDocument),
                [](benchmark::State &state) { switchLayout(state, scaledSize(largeDocument), true); });
    addPrepared(benchmarkName("FirstKeystrokeAfterOpening/AtTheStart", largeDocument),
                [](benchmark::State &state) { typeRightAfterOpening(state, scaledSize(largeDocument), false); });
    addPrepared(benchmarkName("FirstKeystrokeAfterOpening/InTheMiddle", largeDocument),
                [](benchmark::State &state) { typeRightAfterOpening(state, scaledSize(largeDocument), true); });

    const QString largeKeystroke = benchmarkName("KeystrokeInTheMiddle", largeDocument);
    const QString smallKeystroke = benchmarkName("KeystrokeInTheMiddle", smallDocument);
    registerTimed(largeKeystroke, [](benchmark::State &state) { typeInTheMiddle(state, scaledSize(largeDocument)); });
    registerTimed(smallKeystroke, [](benchmark::State &state) { typeInTheMiddle(state, smallDocument); });

    addRatio(QStringLiteral("layout switch / open, to first paint"), layoutSwitch, open, 1);
    addRatio(QStringLiteral("keystroke in the middle, 10 MB / 1 KB"), largeKeystroke, smallKeystroke, 10);
    return true;
}();

} // namespace
