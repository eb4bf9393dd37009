// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include "document/diskwatch.h"
#include "document/textfile.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeDocumentFile(const QString &name, qint64 bytes)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(mixedDocument(bytes).toUtf8());
    return path;
}

// Save as the window does it: the look at the file before writing, and the
// watch set on the file written. The watch's signals of the editor's own
// writes are taken in as well.
void saveWatched(benchmark::State &state, qint64 bytes)
{
    ShownWindow shown;
    shown.window.loadFile(writeDocumentFile(QStringLiteral("watched.txt"), bytes));
    untilLoaded(shown.window);
    QAction *save = shown.action("actionSave");
    for (auto _ : state) {
        save->trigger();
        QCoreApplication::processEvents();
    }
    labelWithSize(state, bytes);
}

// The same text written the same way, with no watch.
void saveUnwatched(benchmark::State &state, qint64 bytes)
{
    ShownWindow shown;
    const QString path = writeDocumentFile(QStringLiteral("unwatched.txt"), bytes);
    shown.window.loadFile(path);
    untilLoaded(shown.window);
    shown.window.findChild<FileWatch *>()->stop();
    for (auto _ : state) {
        QString reason;
        if (!saveDocument(path, *shown.edit->document(), TextEncoding::Utf8, &reason))
            return state.SkipWithError(qPrintable(reason));
        QCoreApplication::processEvents();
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
    const QString watched = registerTimed(QStringLiteral("DiskWatch/SaveWatched/%1").arg(label),
        [](benchmark::State &state) { saveWatched(state, scaledSize(savedDocument)); }, 3);
    const QString unwatched = registerTimed(QStringLiteral("DiskWatch/SaveUnwatched/%1").arg(label),
        [](benchmark::State &state) { saveUnwatched(state, scaledSize(savedDocument)); }, 3);
    addRatio(QStringLiteral("save with the file watched / without, %1").arg(label), watched, unwatched, 1.05);
    const QString rearm = registerTimed(QStringLiteral("DiskWatch/CheckAndRearm"), checkAndRearm);
    addTime(QStringLiteral("the watch's look before a save and its new watch after"), rearm, 1);
    return true;
}();

} // namespace
