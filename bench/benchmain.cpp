// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>


namespace {

// Prints as the console reporter does and keeps each benchmark's time per
// iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as means are left out, as are failed runs; the iteration check also
            // keeps the division from hitting zero. The accumulated time is in seconds over all
            // iterations: 6 s over 3 iterations is kept as 2 s.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                recordFigure(QString::fromStdString(run.benchmark_name()),
                           run.real_accumulated_time / double(run.iterations));
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform while being built. A value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::vector<char *> arguments;
    QString corpus = QStringLiteral(KIVO_CORPUS_SAMPLE);
    // Starting at 0 keeps the program's name first. A trailing --corpus without a value stays
    // among the arguments passed on.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quickRun = true;
        else if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
        else
            arguments.push_back(argv[i]);
    }
    // QApplication keeps references to this count and the array, so both must outlive it and the
    // vector must not grow from here on.
    int count = int(arguments.size());
    // The windows' recovery journals go to a folder of the run's own.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    prepareToolkit();
    QApplication app(count, arguments.data());
    if (!useCorpus(corpus))
        return 1;
    std::printf("corpus: %s\n", qPrintable(corpus));

    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios();
    benchmark::Shutdown();
    return 0;
}
