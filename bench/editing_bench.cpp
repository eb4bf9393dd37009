#include "benchsupport.h"

#include "app/mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr qint64 largeDocument = 10 * MB;
constexpr qint64 smallDocument = 1 * KB;
constexpr int patienceMs = 60000;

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
        return false;
    }
};

// A shown main window and the parts of it the benchmarks drive.
struct Editor
{
    MainWindow window;
    QTextEdit *edit = window.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    std::unique_ptr<PaintWatch> watch;

    Editor()
    {
        window.show();
        QElapsedTimer clock;
        clock.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < patienceMs)
            QApplication::processEvents();
        watch = std::make_unique<PaintWatch>(edit->viewport());
        untilPainted();
    }

    QAction *action(const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }

    // Runs `change` and the event loop until the editor has painted the result.
    bool untilPainted(const std::function<void()> &change = {})
    {
        watch->painted = false;
        if (change)
            change();
        QElapsedTimer clock;
        clock.start();
        while (!watch->painted && clock.elapsed() < patienceMs)
            QApplication::processEvents();
        return watch->painted;
    }

    void open(const QString &text)
    {
        untilPainted([&] { edit->setPlainText(text); });
    }

    void layOutCompletely() { edit->document()->documentLayout()->documentSize(); }

    void placeCursorInTheMiddle()
    {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(edit->document()->characterCount() / 2);
        edit->setTextCursor(cursor);
    }

    void typeLetter()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &release);
    }
};

void reportUnpainted(benchmark::State &state)
{
    state.SkipWithError("the editor did not paint");
}

void labelWithSize(benchmark::State &state, qint64 bytes)
{
    state.SetLabel(sizeLabel(bytes).toStdString());
}

void openDocument(benchmark::State &state, qint64 bytes)
{
    const QString text = mixedDocument(bytes);
    Editor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.edit->clear();
        state.ResumeTiming();
        if (!editor.untilPainted([&] { editor.edit->setPlainText(text); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

// Switches between wrapped and unwrapped right-to-left lines on a document that
// the editor has finished laying out, as after a user has read it for a while.
// With the cursor in the middle the editor must lay out the first half anew to
// show it there.
void switchLayout(benchmark::State &state, qint64 bytes, bool cursorInTheMiddle)
{
    Editor editor;
    editor.open(mixedDocument(bytes));
    if (cursorInTheMiddle)
        editor.placeCursorInTheMiddle();
    bool wrapped = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor.layOutCompletely();
        QAction *mode = editor.action(wrapped ? "actionRight_To_Left" : "actionWord_Wrap");
        wrapped = !wrapped;
        state.ResumeTiming();
        if (!editor.untilPainted([&] { mode->trigger(); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

void undoLayoutSwitch(benchmark::State &state, qint64 bytes)
{
    Editor editor;
    editor.open(mixedDocument(bytes));
    QAction *undo = editor.action("actionUndo");
    bool wrapped = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor.layOutCompletely();
        QAction *mode = editor.action(wrapped ? "actionRight_To_Left" : "actionWord_Wrap");
        wrapped = !wrapped;
        editor.untilPainted([&] { mode->trigger(); });
        editor.layOutCompletely();
        state.ResumeTiming();
        if (!editor.untilPainted([&] { undo->trigger(); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

void typeInTheMiddle(benchmark::State &state, qint64 bytes)
{
    Editor editor;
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
    Editor editor;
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

void add(const QString &name, std::function<void(benchmark::State &)> run)
{
    benchmark::RegisterBenchmark(name.toStdString().c_str(), std::move(run))->Unit(benchmark::kMillisecond);
}

// Benchmarks whose every iteration needs an untimed preparation of seconds run
// a fixed number of times, which the benchmark library appends to their names.
constexpr int preparedIterations = 5;

QString addPrepared(const QString &name, std::function<void(benchmark::State &)> run)
{
    benchmark::RegisterBenchmark(name.toStdString().c_str(), std::move(run))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(preparedIterations);
    return name + QStringLiteral("/iterations:%1").arg(preparedIterations);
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
    const QString undo =
        addPrepared(benchmarkName("UndoLayoutSwitchToFirstPaint", largeDocument),
                    [](benchmark::State &state) { undoLayoutSwitch(state, scaledSize(largeDocument)); });
    addPrepared(benchmarkName("FirstKeystrokeAfterOpening/AtTheStart", largeDocument),
                [](benchmark::State &state) { typeRightAfterOpening(state, scaledSize(largeDocument), false); });
    addPrepared(benchmarkName("FirstKeystrokeAfterOpening/InTheMiddle", largeDocument),
                [](benchmark::State &state) { typeRightAfterOpening(state, scaledSize(largeDocument), true); });

    const QString largeKeystroke = benchmarkName("KeystrokeInTheMiddle", largeDocument);
    const QString smallKeystroke = benchmarkName("KeystrokeInTheMiddle", smallDocument);
    add(largeKeystroke, [](benchmark::State &state) { typeInTheMiddle(state, scaledSize(largeDocument)); });
    add(smallKeystroke, [](benchmark::State &state) { typeInTheMiddle(state, smallDocument); });

    addRatio(QStringLiteral("layout switch / open, to first paint"), layoutSwitch, open, 1);
    addRatio(QStringLiteral("undo of a layout switch / open, to first paint"), undo, open, 2);
    addRatio(QStringLiteral("keystroke in the middle, 10 MB / 1 KB"), largeKeystroke, smallKeystroke, 10);
    return true;
}();

} // namespace
