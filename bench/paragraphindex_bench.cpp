#include "benchsupport.h"

#include "editing/paragraphindex.h"

#include <benchmark/benchmark.h>

#include <vector>

// The layout's paragraph index on its own: what a document change costs it in
// a short document and in one of millions of paragraphs.

namespace {

// Enough edits at one place to split the chunk there and merge it again.
constexpr int editsPerIteration = 256;

// Enter typed at the end of `editsPerIteration` successive lines in the middle,
// each replacing a paragraph by two, then as many Backspaces joining them again.
void enterAndJoinInTheMiddle(benchmark::State &state, int paragraphs)
{
    ParagraphIndex index;
    index.assign(std::vector<ParagraphRecord>(paragraphs, ParagraphRecord{18.4, 60, 0}));
    const int middle = paragraphs / 2;
    const std::vector<ParagraphRecord> split{{18, 60, 1}, {18, 1, 0}};
    const std::vector<ParagraphRecord> joined{{18, 60, 1}};
    for (auto _ : state) {
        for (int i = 0; i < editsPerIteration; ++i)
            index.replace(middle + i, 1, split);
        for (int i = editsPerIteration - 1; i >= 0; --i)
            index.replace(middle + i, 2, joined);
        benchmark::DoNotOptimize(index.total());
    }
    state.SetItemsProcessed(state.iterations() * 2 * editsPerIteration);
    state.SetLabel(std::to_string(paragraphs) + " paragraphs");
}

// Names carry the nominal counts; with --quick a large count is divided by 100.
QString add(int paragraphs, bool large)
{
    const QString name = QStringLiteral("ParagraphIndex/EnterAndJoinInTheMiddle/%1").arg(paragraphs);
    benchmark::RegisterBenchmark(name.toStdString().c_str(), [paragraphs, large](benchmark::State &state) {
        enterAndJoinInTheMiddle(state, large && quickRun ? paragraphs / 100 : paragraphs);
    })->Unit(benchmark::kMicrosecond);
    return name;
}

const bool registered = [] {
    const QString inSmall = add(3000, false);
    const QString inLarge = add(3000000, true);
    addRatio(QStringLiteral("paragraph index, Enter and join in the middle, 3,000,000 / 3,000 paragraphs"), inLarge,
             inSmall, 3);
    return true;
}();

} // namespace
