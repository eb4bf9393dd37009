// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include "document/diskwatch.h"
#include "document/textfile.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Saves the same text in turns, as the window saves it (the look at the file
// before writing, the watch set on the file written, and the watch's signals
// of the editor's own writes taken in) and written the same way with no watch.
// Each is kept at its fastest: in turns and so, the disk's ups and downs fall
// on both alike.
void saveWatchedAndUnwatched(benchmark::State &state, qint64 bytes, const QString &watchedName,
                             const QString &unwatchedName)
{
    ShownWindow shown;
    const QString path = writeDocumentFile(QStringLiteral("watched.txt"), bytes);
    shown.window.loadFile(path);
    untilLoaded(shown.window);
    QAction *save = shown.action("actionSave");
    auto *watch = shown.window.findChild<FileWatch *>();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        save->trigger();
        QCoreApplication::processEvents();
        recordFigure(watchedName, double(timer.nsecsElapsed()) / 1e9);

        watch->stop();
        timer.restart();
        QString reason;
        if (!saveDocument(path, *shown.edit->document(), TextEncoding::Utf8, &reason))
            return state.SkipWithError(qPrintable(reason));
        QCoreApplication::processEvents();
        recordFigure(unwatchedName, double(timer.nsecsElapsed()) / 1e9);
        watch->watch(path, identifyFile(path));
    }
    labelWithSize(state, bytes);
}

// What the watch adds to a save on its own: the look at the file before, and
// after, the watch set on the new file that took the old one's place.
void checkAndRearm(benchmark::State &state)
{
    const QString path = writeDocumentFile(QStringLiteral("small.txt"), KB);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray other = name + ".new";
    FileWatch watch;
    watch.watch(path, identifyFile(path));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::copy(path, QFile::decodeName(other));
        ::rename(other.constData(), name.constData());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(watch.changeSinceKnown());
        watch.watch(path, identifyFile(path));
    }
}

constexpr qint64 savedDocument = 100 * MB;

const bool registered = [] {
    const QString label = sizeLabel(savedDocument);
    const QString watched = QStringLiteral("DiskWatch/SaveWatched/%1").arg(label);
    const QString unwatched = QStringLiteral("DiskWatch/SaveUnwatched/%1").arg(label);
    registerTimed(QStringLiteral("DiskWatch/SaveWithAndWithoutWatch/%1").arg(label),
                  [watched, unwatched](benchmark::State &state) {
                      saveWatchedAndUnwatched(state, scaledSize(savedDocument), watched, unwatched);
                  }, 5);
    addTime(QStringLiteral("save of %1, the file watched").arg(label), watched);
    addTime(QStringLiteral("save of %1, no watch").arg(label), unwatched);
    addRatio(QStringLiteral("save with the file watched / without, %1").arg(label), watched, unwatched, 1.05);
    const QString rearm = registerTimed(QStringLiteral("DiskWatch/CheckAndRearm"), checkAndRearm);
    addTime(QStringLiteral("the watch's look before a save and its new watch after"), rearm, 1);
    return true;
}();

} // namespace
