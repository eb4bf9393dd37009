// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include "document/bulkdocument.h"
#include "document/textfile.h"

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

// What the reader does before the build: the file's bytes decoded, their line
// ends normalised, the text looked through, the bytes' checksum taken.
void decodeBytes(benchmark::State &state, qint64 bytes)
{
    const QByteArray file = mixedDocument(bytes).toUtf8();
    for (auto _ : state) {
        DecodedText decoded = decodeFile(file);
        benchmark::DoNotOptimize(decoded.checksum);
        state.PauseTiming();
        decoded = DecodedText();
        state.ResumeTiming();
    }
}

const bool registered = [] {
    for (qint64 bytes : {10 * MB, 50 * MB, 100 * MB}) {
        const QString label = sizeLabel(bytes);
        const QString atOnce = registerTimed(QStringLiteral("DocumentBuild/AtOnce/%1").arg(label),
                                             [bytes](benchmark::State &state) { buildDocument(state, scaledSize(bytes), true); }, 3);
        const QString typed = registerTimed(QStringLiteral("DocumentBuild/InsertText/%1").arg(label),
                                            [bytes](benchmark::State &state) { buildDocument(state, scaledSize(bytes), false); }, 1);
        const QString decoded = registerTimed(QStringLiteral("DocumentBuild/Decode/%1").arg(label),
                                              [bytes](benchmark::State &state) { decodeBytes(state, scaledSize(bytes)); }, 3);
        addTime(QStringLiteral("document of %1 built at once").arg(label), atOnce);
        addTime(QStringLiteral("file of %1 decoded").arg(label), decoded);
        addRatio(QStringLiteral("document of %1 built at once / through the cursor").arg(label), atOnce, typed, 0.1);
    }
    return true;
}();

} // namespace
