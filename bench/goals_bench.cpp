// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include "app/settings.h"
#include "app/startup.h"
#include "document/documentloader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

// How the editor copes with large files and long lines: start-up to the first
// paint and to a complete load, edits and searches in the middle of a large
// document against a small one, and files of long lines.

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString &name, const QString &text)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

// Written once a run: several benchmarks open the same file.
QString shortLinesFile(qint64 bytes)
{
    const QString name = QStringLiteral("lines-%1.txt").arg(bytes);
    const QString path = scratch().filePath(name);
    return QFileInfo::exists(path) ? path : writeFile(name, mixedDocument(bytes));
}

// The same text as one paragraph.
QString oneLineFile(qint64 bytes)
{
    QString text = mixedDocument(bytes);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return writeFile(QStringLiteral("line-%1.txt").arg(bytes), text);
}

// Start-up as the program does it, with `path` on the command line (none when
// empty), to the first paint of the editor, and with `whole` until the whole
// file is in; the spelling check as the settings have it, on unless
// `spellingChecked` is false. The window is taken down untimed.
void startUp(benchmark::State &state, const QString &path, bool whole, bool spellingChecked = true)
{
    {
        QSettings settings(QStringLiteral("KivoBench"), QStringLiteral("StartUp"));
        settings.clear();
        settings.setValue(settingsKey::spellCheck, spellingChecked);
    }
    QStringList arguments{QStringLiteral("kivo")};
    if (!path.isEmpty())
        arguments << path;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        QSettings settings(QStringLiteral("KivoBench"), QStringLiteral("StartUp"));
        prepareMainWindow(*window, arguments, settings);
        if (!showUntilPainted(*window))
            return reportUnpainted(state);
        if (whole && !untilLoaded(*window))
            return state.SkipWithError("the load did not end");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The longest time the event loop goes without turning, from start() on: a
// timer that should fire every few milliseconds notes the longest gap between
// its shots.
struct StallWatch
{
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    QTimer ticks;

    void start()
    {
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [this] { tick(); });
        sinceLast.start();
        ticks.start();
    }
    void tick()
    {
        longest = qMax(longest, sinceLast.nsecsElapsed());
        sinceLast.start();
    }
    // In seconds, the gap up to now included.
    double longestSeconds()
    {
        tick();
        return double(longest) / 1e9;
    }
};

// The longest stall of the event loop from start-up with a large file until
// the whole of it is in and painted.
void longestStallWhileLoading(benchmark::State &state, const QString &path, const QString &figure)
{
    QSettings(QStringLiteral("KivoBench"), QStringLiteral("StartUp")).clear();
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        QSettings settings(QStringLiteral("KivoBench"), QStringLiteral("StartUp"));
        StallWatch stalls;
        stalls.start();
        prepareMainWindow(*window, {QStringLiteral("kivo"), path}, settings);
        if (!showUntilPainted(*window) || !untilLoaded(*window))
            return reportUnpainted(state);
        QApplication::processEvents();
        recordFigure(figure, stalls.longestSeconds());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// What a user does while a large file loads, from its first paint on: each
// step is sent as the user's input would come, a few tens of milliseconds
// apart; `done` tells, once the file is in, whether the steps took effect.
struct ActionWhileLoading
{
    const char *name;
    int steps;
    std::function<void(MainWindow &, QTextEdit *)> step;
    std::function<bool(MainWindow &, QTextEdit *)> done;
};

void sendKey(QWidget *to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

const std::vector<ActionWhileLoading> &actionsWhileLoading()
{
    static const std::vector<ActionWhileLoading> actions{
        {"Typing", 10, [](MainWindow &, QTextEdit *edit) { sendKey(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
         [](MainWindow &, QTextEdit *edit) {
             return edit->document()->begin().text().startsWith(QStringLiteral("aaaaaaaaaa"));
         }},
        {"PageDownHeld", 20, [](MainWindow &, QTextEdit *edit) { sendKey(edit, Qt::Key_PageDown); },
         [](MainWindow &, QTextEdit *edit) { return edit->textCursor().blockNumber() > 20; }},
        {"ScrollBarToTheEnd", 10,
         [](MainWindow &, QTextEdit *edit) { edit->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); },
         [](MainWindow &, QTextEdit *edit) { return edit->verticalScrollBar()->value() > 0; }},
        {"CtrlEnd", 1, [](MainWindow &, QTextEdit *edit) { sendKey(edit, Qt::Key_End, Qt::ControlModifier); },
         [](MainWindow &, QTextEdit *edit) { return edit->textCursor().atEnd(); }},
        {"Find", 1,
         [](MainWindow &window, QTextEdit *) {
             window.findChild<QPlainTextEdit *>(QStringLiteral("plainFind"))->setPlainText(QStringLiteral("the last line"));
             window.findChild<QPushButton *>(QStringLiteral("pushNext"))->click();
         },
         [](MainWindow &, QTextEdit *edit) {
             const QTextCursor cursor = edit->textCursor();
             return cursor.selectedText() == QStringLiteral("the last line")
                    && cursor.position() >= edit->document()->characterCount() - 3;
         }},
        {"LayoutSwitch", 1,
         [](MainWindow &window, QTextEdit *) { window.findChild<QAction *>(QStringLiteral("actionLeft_To_Right"))->trigger(); },
         [](MainWindow &, QTextEdit *edit) {
             return edit->document()->defaultTextOption().wrapMode() == QTextOption::NoWrap
                    && edit->document()->defaultTextOption().textDirection() == Qt::LeftToRight;
         }},
    };
    return actions;
}

// A file of `bytes` of mixed lines whose last line ends with "the last line".
QString fileWithALastLine(qint64 bytes)
{
    const QString name = QStringLiteral("last-line-%1.txt").arg(bytes);
    const QString path = scratch().filePath(name);
    return QFileInfo::exists(path) ? path : writeFile(name, mixedDocument(bytes) + QStringLiteral("the last line\n"));
}

// The longest time the event loop went without turning, from the first paint
// of start-up with a large file, while `action` goes on, until the file is in
// and the action has taken effect.
void longestStallOfAnActionWhileLoading(benchmark::State &state, const QString &path,
                                        const ActionWhileLoading &action, const QString &figure)
{
    QSettings(QStringLiteral("KivoBench"), QStringLiteral("StartUp")).clear();
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        auto *edit = window->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        QSettings settings(QStringLiteral("KivoBench"), QStringLiteral("StartUp"));
        prepareMainWindow(*window, {QStringLiteral("kivo"), path}, settings);
        if (!showUntilPainted(*window))
            return reportUnpainted(state);
        if (!window->findChild<DocumentLoader *>()->isLoading())
            return state.SkipWithError("the file was in before its first paint");
        StallWatch stalls;
        int stepsLeft = action.steps;
        QTimer steps;
        steps.setInterval(30);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (stepsLeft-- > 0)
                action.step(*window, edit);
        });
        stalls.start();
        steps.start();
        if (!untilLoaded(*window))
            return reportUnpainted(state);
        QElapsedTimer settling;
        settling.start();
        while ((stepsLeft > 0 || !action.done(*window, edit)) && settling.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double longest = stalls.longestSeconds();
        if (!action.done(*window, edit))
            return state.SkipWithError("the action did not take effect");
        recordFigure(figure, longest);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

QString name(const QString &what, qint64 bytes)
{
    return QStringLiteral("Goals/%1/%2").arg(what, sizeLabel(bytes));
}

// A shown window with a document of `bytes` bytes and the cursor in its middle,
// at the start of a paragraph, laid out there and painted.
struct MiddleOfDocument
{
    ShownWindow shown;

    explicit MiddleOfDocument(const QString &text)
    {
        shown.open(text);
        toParagraphStartNearTheMiddle();
        shown.untilPainted();
    }

    void toParagraphStartNearTheMiddle()
    {
        QTextCursor cursor = shown.edit->textCursor();
        cursor.setPosition(shown.edit->document()->characterCount() / 2);
        cursor.movePosition(QTextCursor::NextBlock);
        shown.edit->setTextCursor(cursor);
    }

    bool press(Qt::Key key, const QString &text = QString())
    {
        return shown.untilPainted([&] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(shown.edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(shown.edit, &release);
        });
    }
};

// A spelt letter is a letter typed with the spelling check on, each followed
// by an untimed pause long enough for the check of the view that follows it;
// a paused letter is one typed with the same pauses and the check off, as the
// pause alone makes the next keystroke slower (its memory is no longer in the
// processor's caches).
enum class Edit { Letter, PausedLetter, SpeltLetter, Enter, JoiningBackspace };

// Long enough for the dictionaries to be read and the view checked.
void waitForTheFirstCheck()
{
    runEventsFor(quickRun ? 100 : 2000);
}

// Long enough for the check of the view after a key, and untimed.
void pauseForTheCheck(benchmark::State &state)
{
    state.PauseTiming();
    runEventsFor(quickRun ? 1 : 80);
    state.ResumeTiming();
}

void editInTheMiddle(benchmark::State &state, qint64 bytes, Edit edit)
{
    MiddleOfDocument document(mixedDocument(bytes));
    if (edit == Edit::SpeltLetter) {
        document.shown.action("actionCheck_Spelling")->trigger();
        waitForTheFirstCheck();
    }
    for (auto _ : state) {
        bool painted = false;
        switch (edit) {
        case Edit::Letter:
            painted = document.press(Qt::Key_A, QStringLiteral("a"));
            break;
        case Edit::PausedLetter:
        case Edit::SpeltLetter:
            painted = document.press(Qt::Key_A, QStringLiteral("a"));
            pauseForTheCheck(state);
            break;
        case Edit::Enter:
            painted = document.press(Qt::Key_Return, QStringLiteral("\r"));
            break;
        case Edit::JoiningBackspace:
            painted = document.press(Qt::Key_Backspace);
            state.PauseTiming();
            document.toParagraphStartNearTheMiddle();
            document.shown.untilPainted();
            state.ResumeTiming();
            break;
        }
        if (!painted)
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

// Page Down in the middle of a document, with the spelling check on or off,
// each followed by an untimed pause in which the check of the new page runs.
void pageDownInTheMiddle(benchmark::State &state, qint64 bytes, bool spellingChecked)
{
    MiddleOfDocument document(mixedDocument(bytes));
    document.shown.window.setSpellingChecked(spellingChecked);
    waitForTheFirstCheck();
    for (auto _ : state) {
        if (!document.press(Qt::Key_PageDown))
            return reportUnpainted(state);
        pauseForTheCheck(state);
    }
    labelWithSize(state, bytes);
}

// Find "Find ˅" for a space, after typing a letter and with the document
// unchanged since the last Find, in turns so that both meet the same state of
// the machine. Either Find starts from a cursor without a selection, as typing
// leaves it, so that both select a match anew. Keeps the mean time of each.
void findInTheMiddle(benchmark::State &state, qint64 bytes, const QString &afterKeystroke, const QString &unchanged)
{
    MiddleOfDocument document(mixedDocument(bytes));
    MainWindow &window = document.shown.window;
    window.findChild<QPlainTextEdit *>(QStringLiteral("plainFind"))->setPlainText(QStringLiteral(" "));
    QPushButton *next = window.findChild<QPushButton *>(QStringLiteral("pushNext"));
    next->click();
    QTextEdit *edit = document.shown.edit;
    const auto timedFind = [next] {
        QElapsedTimer timer;
        timer.start();
        next->click();
        return timer.nsecsElapsed();
    };
    qint64 afterKeystrokeNs = 0;
    qint64 unchangedNs = 0;
    for (auto _ : state) {
        document.press(Qt::Key_A, QStringLiteral("a"));
        afterKeystrokeNs += timedFind();
        document.shown.untilPainted([edit] {
            QTextCursor cursor = edit->textCursor();
            cursor.clearSelection();
            edit->setTextCursor(cursor);
        });
        unchangedNs += timedFind();
    }
    recordFigure(afterKeystroke, double(afterKeystrokeNs) / 1e9 / state.iterations());
    recordFigure(unchanged, double(unchangedNs) / 1e9 / state.iterations());
    labelWithSize(state, bytes);
}

void pasteInTheMiddle(benchmark::State &state, qint64 bytes, qint64 pasted)
{
    MiddleOfDocument document(mixedDocument(bytes));
    QApplication::clipboard()->setText(mixedDocument(pasted, 2));
    QAction *paste = document.shown.action("actionPaste");
    QAction *undo = document.shown.action("actionUndo");
    for (auto _ : state) {
        if (!document.shown.untilPainted([&] { paste->trigger(); }))
            return reportUnpainted(state);
        state.PauseTiming();
        undo->trigger();
        document.shown.untilPainted();
        state.ResumeTiming();
    }
    labelWithSize(state, bytes);
}

// Each round switches to the layout `from` untimed, then to `to`, timed.
void switchLayoutOfLongLines(benchmark::State &state, int lines, qint64 lineBytes, const char *from, const char *to)
{
    ShownWindow shown;
    QString text;
    for (int i = 0; i < lines; ++i) {
        QString line = mixedDocument(lineBytes, unsigned(i + 1));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += line + QLatin1Char('\n');
    }
    shown.open(text);
    for (auto _ : state) {
        state.PauseTiming();
        if (!shown.untilPainted([&] { shown.action(from)->trigger(); }))
            return reportUnpainted(state);
        state.ResumeTiming();
        if (!shown.untilPainted([&] { shown.action(to)->trigger(); }))
            return reportUnpainted(state);
    }
}

// A paint of the view over a long unwrapped line laid out to its end and
// selected whole.
void repaintASelectedLongLine(benchmark::State &state, qint64 lineBytes)
{
    QString text = mixedDocument(lineBytes);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    ShownWindow shown;
    shown.open(text);
    shown.untilPainted([&] { shown.action("actionLeft_To_Right")->trigger(); });
    shown.untilPainted([&] { shown.edit->moveCursor(QTextCursor::End); });
    shown.untilPainted([&] { shown.edit->selectAll(); });
    for (auto _ : state) {
        if (!shown.untilPainted([&] { shown.edit->viewport()->update(); }))
            return reportUnpainted(state);
    }
}

void typeInALongLine(benchmark::State &state, qint64 lineBytes)
{
    QString text = mixedDocument(lineBytes);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    ShownWindow shown;
    shown.open(mixedDocument(10 * KB) + text + QLatin1Char('\n') + mixedDocument(10 * KB, 3));
    shown.placeCursorInTheMiddle();
    shown.untilPainted();
    for (auto _ : state) {
        if (!shown.untilPainted([&] { shown.typeLetter(); }))
            return reportUnpainted(state);
    }
}

const bool registered = [] {
    const qint64 small = 10 * KB;
    const QString emptyStart =
        registerTimed(QStringLiteral("Goals/StartUpEmpty"), [](benchmark::State &state) { startUp(state, QString(), false); }, 5);
    const QString smallStart = registerTimed(name(QStringLiteral("StartUpToFirstPaint"), small), [small](benchmark::State &state) {
        startUp(state, shortLinesFile(small), false);
    }, 5);
    QString largestStart;
    for (qint64 bytes : {1 * MB, 10 * MB, 50 * MB, 100 * MB}) {
        const QString large = registerTimed(name(QStringLiteral("StartUpToFirstPaint"), bytes), [bytes](benchmark::State &state) {
            startUp(state, shortLinesFile(scaledSize(bytes)), false);
        }, 3);
        addRatio(QStringLiteral("first paint at start-up, %1 / 10 KB").arg(sizeLabel(bytes)), large, smallStart, 2);
        largestStart = large;
    }
    const QString uncheckedStart =
        registerTimed(name(QStringLiteral("StartUpToFirstPaint/SpellingOff"), 100 * MB), [](benchmark::State &state) {
            startUp(state, shortLinesFile(scaledSize(100 * MB)), false, false);
        }, 3);
    addRatio(QStringLiteral("first paint at start-up, 100MB, spelling checked / not"), largestStart, uncheckedStart, 1.1);
    for (qint64 bytes : {10 * MB, 50 * MB, 100 * MB, 500 * MB}) {
        const QString loaded = registerTimed(name(QStringLiteral("StartUpUntilLoaded"), bytes), [bytes](benchmark::State &state) {
            startUp(state, shortLinesFile(scaledSize(bytes)), true);
        }, 3);
        addTime(QStringLiteral("start-up until fully loaded, %1 (against Kate in open-vs.sh)").arg(sizeLabel(bytes)),
                loaded);
    }
    addTime(QStringLiteral("empty start-up (against FeatherPad in open-vs.sh)"), emptyStart);
    for (qint64 bytes : {50 * MB, 100 * MB, 500 * MB}) {
        const QString stall = name(QStringLiteral("LongestStallWhileLoading"), bytes);
        registerTimed(stall + QStringLiteral("/Run"), [bytes, stall](benchmark::State &state) {
            longestStallWhileLoading(state, shortLinesFile(scaledSize(bytes)), stall);
        }, 1);
        addTime(QStringLiteral("longest stall of the event loop while loading %1").arg(sizeLabel(bytes)), stall, 100);
    }
    for (const ActionWhileLoading &action : actionsWhileLoading()) {
        for (qint64 bytes : {100 * MB, 500 * MB}) {
            const QString stall = name(QStringLiteral("LongestStallWhileLoading/%1").arg(QLatin1String(action.name)), bytes);
            registerTimed(stall + QStringLiteral("/Run"), [bytes, stall, &action](benchmark::State &state) {
                longestStallOfAnActionWhileLoading(state, fileWithALastLine(scaledSize(bytes)), action, stall);
            }, 1);
            addTime(QStringLiteral("longest stall while loading %1: %2").arg(sizeLabel(bytes), QLatin1String(action.name)),
                    stall, 100);
        }
    }
    const QString lineStall = QStringLiteral("Goals/LongestStallWhileLoading/OneLine/50MB");
    registerTimed(lineStall + QStringLiteral("/Run"), [lineStall](benchmark::State &state) {
        longestStallWhileLoading(state, oneLineFile(scaledSize(50 * MB)), lineStall);
    }, 1);
    addTime(QStringLiteral("longest stall of the event loop while loading a 50MB line"), lineStall, 100);

    const qint64 large = 50 * MB;
    const struct
    {
        const char *what;
        Edit edit;
    } edits[] = {{"KeystrokeInTheMiddle", Edit::Letter},
                 {"KeystrokeInTheMiddle/Paused", Edit::PausedLetter},
                 {"KeystrokeInTheMiddle/SpellingChecked", Edit::SpeltLetter},
                 {"EnterInTheMiddle", Edit::Enter},
                 {"JoiningBackspaceInTheMiddle", Edit::JoiningBackspace}};
    const qint64 largest = 100 * MB;
    // A keystroke with the check on and off, at each size: the name of each.
    QHash<qint64, QString> paused, spelt;
    for (const auto &edit : edits) {
        const Edit kind = edit.edit;
        const QString what = QLatin1String(edit.what);
        const QString inLarge = registerTimed(name(what, large), [large, kind](benchmark::State &state) {
            editInTheMiddle(state, scaledSize(large), kind);
        }, 20);
        const QString inSmall = registerTimed(name(what, small), [small, kind](benchmark::State &state) {
            editInTheMiddle(state, small, kind);
        }, 20);
        addRatio(QStringLiteral("%1, 50 MB / 10 KB").arg(what), inLarge, inSmall, 3);
        if (kind != Edit::PausedLetter && kind != Edit::SpeltLetter)
            continue;
        QHash<qint64, QString> &bySize = kind == Edit::PausedLetter ? paused : spelt;
        bySize.insert(small, inSmall);
        bySize.insert(large, inLarge);
        bySize.insert(largest, registerTimed(name(what, largest), [largest, kind](benchmark::State &state) {
            editInTheMiddle(state, scaledSize(largest), kind);
        }, 20));
    }
    for (qint64 bytes : {small, large, largest}) {
        addRatio(QStringLiteral("keystroke in the middle, %1, spelling checked / not").arg(sizeLabel(bytes)),
                 spelt.value(bytes), paused.value(bytes), 1.5);
        addExtraTime(QStringLiteral("keystroke in the middle, %1, extra with spelling checked").arg(sizeLabel(bytes)),
                     spelt.value(bytes), paused.value(bytes), 1);
    }
    const QString pageDownChecked =
        registerTimed(name(QStringLiteral("ScrollByPagesInTheMiddle/SpellingChecked"), largest), [largest](benchmark::State &state) {
            pageDownInTheMiddle(state, scaledSize(largest), true);
        }, 20);
    const QString pageDownUnchecked =
        registerTimed(name(QStringLiteral("ScrollByPagesInTheMiddle/SpellingOff"), largest), [largest](benchmark::State &state) {
            pageDownInTheMiddle(state, scaledSize(largest), false);
        }, 20);
    addRatio(QStringLiteral("Page Down in the middle, 100MB, spelling checked / not"), pageDownChecked, pageDownUnchecked,
             1.5);
    const QString findChanged = name(QStringLiteral("FindAfterKeystroke"), large);
    const QString findUnchanged = name(QStringLiteral("FindUnchanged"), large);
    registerTimed(name(QStringLiteral("FindAfterKeystrokeAndUnchanged"), large), [=](benchmark::State &state) {
        findInTheMiddle(state, scaledSize(large), findChanged, findUnchanged);
    }, 500);
    addRatio(QStringLiteral("Find after a keystroke / Find unchanged, 50 MB"), findChanged, findUnchanged, 2);
    const QString paste = registerTimed(name(QStringLiteral("Paste1MBInTheMiddle"), large), [large](benchmark::State &state) {
        pasteInTheMiddle(state, scaledSize(large), scaledSize(1 * MB));
    }, 3);
    addTime(QStringLiteral("paste of 1 MB into 50 MB"), paste, 250);

    const qint64 lineFile = 5 * MB;
    const QString longLine = registerTimed(name(QStringLiteral("StartUpUntilLoaded/OneLine"), lineFile),
                                 [lineFile](benchmark::State &state) { startUp(state, oneLineFile(scaledSize(lineFile)), true); }, 1);
    const QString shortLines = registerTimed(name(QStringLiteral("StartUpUntilLoaded/ShortLines"), lineFile),
                                   [lineFile](benchmark::State &state) { startUp(state, shortLinesFile(scaledSize(lineFile)), true); }, 1);
    addRatio(QStringLiteral("open a 5 MB line / 5 MB of short lines"), longLine, shortLines, 2);
    const struct
    {
        const char *what;
        const char *from;
        const char *to;
    } switches[] = {{"ToLeftToRight", "actionWord_Wrap", "actionLeft_To_Right"},
                    {"ToRightToLeft", "actionWord_Wrap", "actionRight_To_Left"},
                    {"ToWrapped", "actionLeft_To_Right", "actionWord_Wrap"}};
    const struct
    {
        const char *what;
        int lines;
        qint64 lineBytes;
    } longLineFiles[] = {{"200LinesOf100KB", 200, 100 * KB}, {"OneLineOf1MB", 1, 1 * MB},
                       {"OneLineOf5MB", 1, 5 * MB}, {"OneLineOf50MB", 1, 50 * MB}};
    for (const auto &file : longLineFiles) {
        for (const auto &change : switches) {
            const QString switchName = QStringLiteral("Goals/LayoutSwitch/%1/%2")
                                           .arg(QLatin1String(file.what), QLatin1String(change.what));
            const int lines = file.lines;
            const qint64 lineBytes = file.lineBytes;
            const char *from = change.from;
            const char *to = change.to;
            const QString registered = registerTimed(switchName, [=](benchmark::State &state) {
                switchLayoutOfLongLines(state, lines, scaledSize(lineBytes), from, to);
            }, 2);
            addTime(QStringLiteral("layout switch %1, %2").arg(QLatin1String(change.what), QLatin1String(file.what)),
                    registered, 1000);
        }
    }
    const QString longKeystroke = registerTimed(QStringLiteral("Goals/KeystrokeInALine/100KB"), [](benchmark::State &state) {
        typeInALongLine(state, scaledSize(100 * KB));
    }, 10);
    addTime(QStringLiteral("keystroke in a line of 100 KB"), longKeystroke, 50);
    // A line of a megabyte is laid out unwrapped in pieces; one of 5 MB is
    // too wide for the toolkit's coordinates, and wrapped.
    const QString selectedRepaint = registerTimed(QStringLiteral("Goals/RepaintSelected/OneLineOf1MB"), [](benchmark::State &state) {
        repaintASelectedLongLine(state, scaledSize(1 * MB));
    }, 10);
    addTime(QStringLiteral("repaint of a 1 MB line selected whole, unwrapped"), selectedRepaint);
    const QString hugeKeystroke = registerTimed(QStringLiteral("Goals/KeystrokeInALine/5MB"), [](benchmark::State &state) {
        typeInALongLine(state, scaledSize(5 * MB));
    }, 5);
    addTime(QStringLiteral("keystroke in a line of 5 MB"), hugeKeystroke);
    return true;
}();

} // namespace
