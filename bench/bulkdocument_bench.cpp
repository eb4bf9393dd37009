// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "document/bulkdocument.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

// A large file's document built from its decoded text, at once and as the
// toolkit's cursor inserts it; the document is freed untimed.

namespace {

void buildDocument(benchmark::State &state, qint64 bytes, bool atOnce)
{
    const QString text = mixedDocument(bytes);
    for (auto _ : state) {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        if (!atOnce)
            typeIn(document.get(), text);
        else if (!buildPlainDocument(document.get(), text))
            return state.SkipWithError("the toolkit is not the one the build was written for");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

const bool registered = [] {
    for (qint64 bytes : {10 * MB, 50 * MB}) {
        const qint64 scaled = scaledSize(bytes);
        const QString label = sizeLabel(bytes);
        const QString atOnce = registerTimed(QStringLiteral("DocumentBuild/AtOnce/%1").arg(label),
                                             [scaled](benchmark::State &state) { buildDocument(state, scaled, true); }, 3);
        const QString typed = registerTimed(QStringLiteral("DocumentBuild/InsertText/%1").arg(label),
                                            [scaled](benchmark::State &state) { buildDocument(state, scaled, false); }, 1);
        addTime(QStringLiteral("document of %1 built at once").arg(label), atOnce);
        addRatio(QStringLiteral("document of %1 built at once / through the cursor").arg(label), atOnce, typed, 0.1);
    }
    return true;
}();

} // namespace
