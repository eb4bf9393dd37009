// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "document/interruptedsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// What every open and save spends looking for what unfinished saves left: a
// look through the file's folder, here one of many files, and the cache folder.
void findLeftoversInFolder(benchmark::State &state, int files)
{
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(QStringLiteral("file %1.txt").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            return state.SkipWithError("the files cannot be made");
    }
    const QString path = dir.filePath(QStringLiteral("file 0.txt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(findLeftovers(path));
}

const bool registered = [] {
    const int files = quickRun ? 100 : 10000;
    const QString name = registerTimed(QStringLiteral("Leftovers/FindInFolderOf/%1").arg(files),
                                       [files](benchmark::State &state) { findLeftoversInFolder(state, files); });
    addTime(QStringLiteral("leftovers of a file among %1 in its folder").arg(files), name, 10);
    return true;
}();

} // namespace
