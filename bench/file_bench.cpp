// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include "app/startup.h"
#include "document/textfile.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

// The whole start-up with a file named on the command line: the window built,
// the file read and decoded, the stored layout mode applied, the first paint of
// the whole document.
void openAtStartUp(benchmark::State &state, qint64 bytes)
{
    const QString path = writeDocumentFile(QStringLiteral("open.txt"), bytes);
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        prepareMainWindow(*window, {QStringLiteral("kivo"), path});
        if (!showUntilPainted(*window) || !untilLoaded(*window))
            return reportUnpainted(state);
        // Without the pause, destroying the window and its document would count as part of
        // opening. The explicit reset matters too: left to the end of the body, the pointer would
        // free the window after the clock is running again.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    labelWithSize(state, bytes);
}

// The same done the straightforward way: a text stream, the toolkit's own
// layout, and the layout mode applied as the document's text option.
void openStraightforwardly(benchmark::State &state, qint64 bytes)
{
    const QString path = writeDocumentFile(QStringLiteral("plain.txt"), bytes);
    for (auto _ : state) {
        auto edit = std::make_unique<QTextEdit>();
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QTextStream stream(&file);
        // Qt 5 would otherwise decode a file without a byte order mark by the locale's codec.
        stream.setCodec("UTF-8");
        edit->setPlainText(stream.readAll());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(Qt::LayoutDirectionAuto);
        edit->document()->setDefaultTextOption(option);
        if (!showUntilPainted(*edit, edit.get()))
            return reportUnpainted(state);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
    labelWithSize(state, bytes);
}

// Times a change of the window's width up to the next paint. The document is opened once, before
// the loop, so loading it does not count.
void resizeWindow(benchmark::State &state, qint64 bytes)
{
    ShownWindow shown;
    shown.open(mixedDocument(bytes));
    bool wider = true;
    for (auto _ : state) {
        // The widths run 700, 640, 700 and so on. Each round has to ask for a new width, since a
        // window resized to the size it already has gets no resize event.
        const int width = wider ? 700 : 640;
        wider = !wider;
        if (!shown.untilPainted([&] { shown.window.resize(width, 400); }))
            return reportUnpainted(state);
    }
    labelWithSize(state, bytes);
}

// The load is waited for ahead of the loop, so only trigger() is timed. No events are run between
// rounds here, so work that a save left to the event loop would go unmeasured.
void saveDocumentFile(benchmark::State &state, qint64 bytes)
{
    ShownWindow shown;
    shown.window.loadFile(writeDocumentFile(QStringLiteral("save.txt"), bytes));
    untilLoaded(shown.window);
    QAction *save = shown.action("actionSave");
    for (auto _ : state)
        save->trigger();
    labelWithSize(state, bytes);
}

// What saving cannot beat: the same bytes handed to write(2) and made durable.
void writeBytesDirectly(benchmark::State &state, qint64 bytes)
{
    const QByteArray data = mixedDocument(bytes).toUtf8();
    // Kept in a variable of its own because open(2) below is given a pointer into this array each
    // round.
    const QByteArray path = QFile::encodeName(scratchPath(QStringLiteral("direct.txt")));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        qint64 written = 0;
        // write(2) may take fewer bytes than it is offered. With 10 bytes of data and a first call
        // that takes 6, the second starts at offset 6 and offers the remaining 4.
        while (fd >= 0 && written < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::fsync(fd);
        ::close(fd);
    }
    labelWithSize(state, bytes);
}

// Returns the number after `key` in this process's status file, or 0 when the file cannot be
// opened or has no such line. The key includes the colon.
qint64 statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Read in one go because files in /proc report a size of 0, so a loop that asks atEnd() would
    // stop before the first line.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:", a line "VmRSS:   20480 kB" is cut to "20480 kB" by mid() and trimmed(),
        // and its first word gives 20480.
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// How much memory saving takes beyond what the open document holds: the peak
// resident size is reset just before the save (Linux: clear_refs 5).
void measureSavePeak(benchmark::State &state, qint64 bytes, const QString &peakName, const QString &sizeName)
{
    ShownWindow shown;
    const QString path = writeDocumentFile(QStringLiteral("peak.txt"), bytes);
    shown.window.loadFile(path);
    untilLoaded(shown.window);
    QAction *save = shown.action("actionSave");
    for (auto _ : state) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return state.SkipWithError("the peak resident size cannot be reset here");
        // QFile buffers the write, so the "5" reaches the kernel only here. The close has to come
        // before the readings and the save, or the peak would still be that of earlier work.
        clear.close();
        const qint64 before = statusKilobytes("VmRSS:");
        save->trigger();
        const qint64 peak = statusKilobytes("VmHWM:");
        // Kilobytes become bytes, the unit of the file size this is divided by: 200000 before and
        // a peak of 260000 record 61440000. A peak read below the starting size counts as 0.
        recordFigure(peakName, double(qMax<qint64>(0, peak - before)) * 1024);
    }
    recordFigure(sizeName, double(QFile(path).size()));
    labelWithSize(state, bytes);
}

// The label takes the nominal size, while scaledSize() is applied inside the benchmark bodies, so
// a name stays the same however a run is scaled.
QString name(const char *what, qint64 bytes)
{
    return QStringLiteral("File/%1/%2").arg(QLatin1String(what), sizeLabel(bytes));
}

// The baseline of the resize ratio, passed on without scaledSize().
constexpr qint64 smallDocument = 1 * KB;
constexpr qint64 saveDocument = 50 * MB;

// The lambda is called at once to initialise the constant, which registers the benchmarks during
// static initialisation. The bodies run later, so they capture sizes and names by value:
// references to these locals would dangle by then.
const bool registered = [] {
    for (qint64 bytes : {1 * MB, 10 * MB}) {
        const QString open = registerTimed(name("OpenAtStartUp", bytes),
                                 [bytes](benchmark::State &state) { openAtStartUp(state, scaledSize(bytes)); }, 3);
        const QString plain =
            registerTimed(name("OpenStraightforwardly", bytes),
                [bytes](benchmark::State &state) { openStraightforwardly(state, scaledSize(bytes)); }, 1);
        addRatio(QStringLiteral("open at start-up / straightforward open, %1").arg(sizeLabel(bytes)), open, plain,
                 1);
    }

    const QString largeResize = registerTimed(name("ResizeWindow", 10 * MB), [](benchmark::State &state) {
        resizeWindow(state, scaledSize(10 * MB));
    });
    const QString smallResize = registerTimed(name("ResizeWindow", smallDocument),
                                    [](benchmark::State &state) { resizeWindow(state, smallDocument); });
    addRatio(QStringLiteral("window resize, 10 MB / 1 KB"), largeResize, smallResize, 10);

    const QString save = registerTimed(name("Save", saveDocument),
                             [](benchmark::State &state) { saveDocumentFile(state, scaledSize(saveDocument)); }, 3);
    const QString direct = registerTimed(name("WriteBytesDirectly", saveDocument), [](benchmark::State &state) {
        writeBytesDirectly(state, scaledSize(saveDocument));
    }, 3);
    // Saving also turns the document's UTF-16 into UTF-8, which write(2) is spared.
    addRatio(QStringLiteral("save / write(2) of the same bytes, 50 MB"), save, direct, 5);

    // These two name figures, not benchmarks. measureSavePeak() records under them and addRatio()
    // refers to the same strings, so both must be given identical names.
    const QString peak = name("SavePeakMemory", saveDocument);
    const QString size = name("SavedBytes", saveDocument);
    registerTimed(name("MeasureSavePeak", saveDocument), [peak, size](benchmark::State &state) {
        measureSavePeak(state, scaledSize(saveDocument), peak, size);
    }, 1);
    // A save may hold one copy of the document's characters, two bytes each.
    addRatio(QStringLiteral("peak memory of a save / file size, 50 MB"), peak, size, 2);
    return true;
}();

} // namespace
