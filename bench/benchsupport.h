// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_BENCHSUPPORT_H
#define KIVO_BENCHSUPPORT_H

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

// Sizes of generated documents, in bytes of UTF-8. With --quick every size is
// divided by 100, so that a run takes seconds (CI runs it that way).
qint64 scaledSize(qint64 bytes);
QString sizeLabel(qint64 bytes);

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * 1024;

// Reads the lines the documents are made of: the project's own mixed Persian
// and English sample unless --corpus names another file. False, after saying
// why, when the file cannot be read.
bool useCorpus(const QString &path);
QString corpusPath();

// A document of about `bytes` bytes of UTF-8: lines of the corpus, repeated and
// shuffled with a fixed seed.
QString mixedDocument(qint64 bytes, unsigned seed = 1);

// A path in a folder of the run's own, which goes when the run ends.
QString scratchPath(const QString &name);

// Writes a mixed document of about `bytes` bytes to the scratch path `name`
// and returns that path.
QString writeDocumentFile(const QString &name, qint64 bytes);

// Lets the event loop run for `milliseconds`, as a user pausing between keys.
void runEventsFor(int milliseconds);

// The memory the process holds resident now, in kilobytes; 0 where the system
// does not tell.
qint64 residentKilobytes();

// Registers a benchmark timed in milliseconds, run `iterations` times if that is
// not 0; returns the name its figure is kept under.
QString registerTimed(const QString &name, std::function<void(benchmark::State &)> run, int iterations = 0);

// Declares a figure printed after all benchmarks ran: the figure `numerator`
// divided by the figure `denominator`, against the goal (at most). A
// benchmark's figure is its real time per iteration, kept under its name.
void addRatio(const QString &label, const QString &numerator, const QString &denominator, double goal);

// Declares a figure printed after all benchmarks ran as it stands, in
// milliseconds, against a goal in milliseconds (none when 0).
void addTime(const QString &label, const QString &name, double goalMs = 0);

// Declares a figure printed after all benchmarks ran: how much longer the
// figure `name` is than the figure `baseline`, in milliseconds, against a goal
// in milliseconds (at most).
void addExtraTime(const QString &label, const QString &name, const QString &baseline, double goalMs);

// Keeps a figure under a name (the smallest, when kept more than once): the
// time of a benchmark's iteration, or a measurement such as a memory peak.
void recordFigure(const QString &name, double value);

// Run from main after the benchmarks: prints every declared ratio.
void printRatios();

// Set by --quick on the command line.
extern bool quickRun;

#endif
