// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <random>

// Generates the benchmarks' documents and turns their measured times into a closing table. Rows
// are declared during static initialisation and refer to figures by name; values arrive under
// those names while the benchmarks run, and printRatios joins the two. The stores are
// function-local statics, so they exist at the first declaration whichever source file is
// initialised first. A successful useCorpus must precede mixedDocument, which picks from the lines
// it loads.
bool quickRun = false;

namespace {

// A ratio of two figures, or with an empty denominator a time on its own;
// with `difference` the numerator's time less the denominator's.
struct Ratio
{
    QString label, numerator, denominator;
    double goal;
    bool difference = false;
};

QVector<Ratio> &ratios()
{
    static QVector<Ratio> all;
    return all;
}

QHash<QString, double> &figures()
{
    static QHash<QString, double> all;
    return all;
}

QStringList &corpusLines()
{
    static QStringList lines;
    return lines;
}

QString &corpusFile()
{
    static QString path;
    return path;
}

} // namespace

bool useCorpus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kivo_bench: cannot read the corpus %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    // Dropping empty parts means a file of nothing but newlines counts as holding no text.
    corpusLines() = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (corpusLines().isEmpty()) {
        std::fprintf(stderr, "kivo_bench: the corpus %s holds no text\n", qPrintable(path));
        return false;
    }
    // Set last, so a failed call leaves corpusPath() unchanged, even if the lines were already
    // replaced.
    corpusFile() = path;
    return true;
}

QString corpusPath()
{
    return corpusFile();
}

qint64 scaledSize(qint64 bytes)
{
    // In a quick run 10 MB becomes 104857 bytes, while 1 KB would give 10 and is raised to 256.
    return quickRun ? qMax<qint64>(bytes / 100, 256) : bytes;
}

QString sizeLabel(qint64 bytes)
{
    // Whole-number division cuts the fraction off: 104857 bytes reads "102KB", and anything below
    // 1024 reads "0KB".
    if (bytes >= MB)
        return QStringLiteral("%1MB").arg(bytes / MB);
    return QStringLiteral("%1KB").arg(bytes / KB);
}

QString mixedDocument(qint64 bytes, unsigned seed)
{
    const QStringList &lines = corpusLines();
    std::mt19937 random(seed);
    // Both bounds are inclusive, hence the minus one; an empty corpus would make the range
    // invalid.
    std::uniform_int_distribution<int> pick(0, lines.size() - 1);
    QString text;
    qint64 size = 0;
    while (size < bytes) {
        const QString &line = lines.at(pick(random));
        text += line;
        text += QLatin1Char('\n');
        // Counts UTF-8 bytes rather than QChars, since a Persian letter takes two bytes; the
        // result can pass the requested size by part of the last line.
        size += line.toUtf8().size() + 1;
    }
    return text;
}

QString scratchPath(const QString &name)
{
    // Created on the first call and shared by later ones, so the same name gives the same path.
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void runEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The 5 ms limit lets the clock be checked between batches; a single slow handler can still
    // overrun the total.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   12345 kB" yields 12345.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QString writeDocumentFile(const QString &name, qint64 bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(mixedDocument(bytes).toUtf8());
    return path;
}

void addRatio(const QString &label, const QString &numerator, const QString &denominator, double goal)
{
    ratios().append({label, numerator, denominator, goal});
}

void addTime(const QString &label, const QString &name, double goalMs)
{
    // The empty denominator is what marks this row as a plain time for printRatios.
    ratios().append({label, name, QString(), goalMs});
}

void addExtraTime(const QString &label, const QString &name, const QString &baseline, double goalMs)
{
    ratios().append({label, name, baseline, goalMs, true});
}

void recordFigure(const QString &name, double value)
{
    // A new name is inserted explicitly, because a default-created 0 would win every later
    // minimum.
    auto it = figures().find(name);
    if (it == figures().end())
        figures().insert(name, value);
    else
        *it = std::min(*it, value);
}

void printRatios()
{
    std::printf("\ncorpus: %s\n", qPrintable(corpusPath()));
    std::printf("\n%-64s %10s %8s  %s\n", "figure", "value", "goal", "");
    for (const Ratio &ratio : ratios()) {
        if (ratio.denominator.isEmpty()) {
            // Times are kept in seconds and goals in milliseconds, hence the factor of 1000; -1
            // stands for a figure never recorded.
            const double seconds = figures().value(ratio.numerator, -1);
            if (seconds < 0)
                std::printf("%-64s %10s\n", qPrintable(ratio.label), "(not run)");
            else if (ratio.goal <= 0)
                std::printf("%-64s %8.1f ms\n", qPrintable(ratio.label), seconds * 1e3);
            else
                std::printf("%-64s %8.1f ms %5.0f ms  %s\n", qPrintable(ratio.label), seconds * 1e3, ratio.goal,
                            seconds * 1e3 <= ratio.goal ? "met" : "MISSED");
            continue;
        }
        const double top = figures().value(ratio.numerator, -1);
        const double bottom = figures().value(ratio.denominator, -1);
        // A zero denominator is treated as not run too, which keeps the division below defined.
        if (top < 0 || bottom <= 0) {
            std::printf("%-64s %10s %8.2f  (not run)\n", qPrintable(ratio.label), "-", ratio.goal);
            continue;
        }
        if (ratio.difference) {
            // 0.250 s against a baseline of 0.245 s gives 5 ms extra; a faster numerator gives a
            // negative value.
            const double extraMs = (top - bottom) * 1e3;
            std::printf("%-64s %8.2f ms %5.2f ms  %s\n", qPrintable(ratio.label), extraMs, ratio.goal,
                        extraMs <= ratio.goal ? "met" : "MISSED");
            continue;
        }
        const double value = top / bottom;
        std::printf("%-64s %10.2f %8.2f  %s\n", qPrintable(ratio.label), value, ratio.goal,
                    value <= ratio.goal ? "met" : "MISSED");
    }
}

QString registerTimed(const QString &name, std::function<void(benchmark::State &)> run, int iterations)
{
    auto *benchmark = benchmark::RegisterBenchmark(name.toStdString().c_str(), std::move(run));
    benchmark->Unit(benchmark::kMillisecond);
    // With 0 the library chooses the iteration count and leaves the name as it is.
    if (iterations == 0)
        return name;
    benchmark->Iterations(iterations);
    // The library appends this suffix to the name it reports, so "X" run 3 times is recorded as
    // "X/iterations:3"; returning anything else would leave its row at "not run".
    return name + QStringLiteral("/iterations:%1").arg(iterations);
}
