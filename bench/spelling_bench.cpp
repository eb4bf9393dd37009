// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "editing/spellchecker.h"
#include "editing/wordsegments.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

// Spell checking of what a window shows: the paragraphs of a screenful checked
// the first time, with every word new to the checker, and again, as after a
// keystroke; and the words of one long paragraph found.

namespace {

constexpr int paragraphsOnAScreen = 50;
constexpr int charactersInAParagraph = 120;

// A screenful of paragraphs of the corpus's lines, each of about a line and a
// half of a window.
QStringList screenful(unsigned seed)
{
    const QStringList lines = mixedDocument(64 * KB, seed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList paragraphs;
    QString paragraph;
    for (const QString &line : lines) {
        if (paragraphs.size() == paragraphsOnAScreen)
            break;
        paragraph += paragraph.isEmpty() ? line : QLatin1Char(' ') + line;
        if (paragraph.size() >= charactersInAParagraph) {
            paragraphs.append(paragraph);
            paragraph.clear();
        }
    }
    return paragraphs;
}

std::unique_ptr<SpellChecker> loadedChecker(benchmark::State &state)
{
    auto checker = std::make_unique<SpellChecker>(scratchPath(QStringLiteral("words.txt")));
    if (!checker->hasAnyDictionary()) {
        state.SkipWithError("no Hunspell dictionary is installed");
        return nullptr;
    }
    checker->waitUntilLoaded(60000);
    return checker;
}

int misspellingsOnScreen(SpellChecker &checker, const QStringList &paragraphs)
{
    int count = 0;
    for (const QString &paragraph : paragraphs)
        count += checker.misspellingsIn(paragraph).size();
    return count;
}

// Each round with a checker of its own, so that every word is looked up in
// the dictionaries.
void firstCheckOfAScreenful(benchmark::State &state)
{
    const QStringList paragraphs = screenful(1);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SpellChecker> checker = loadedChecker(state);
        state.ResumeTiming();
        if (!checker)
            return;
        benchmark::DoNotOptimize(misspellingsOnScreen(*checker, paragraphs));
        state.PauseTiming();
        checker.reset();
        state.ResumeTiming();
    }
}

void checkOfAScreenfulAgain(benchmark::State &state)
{
    const QStringList paragraphs = screenful(2);
    std::unique_ptr<SpellChecker> checker = loadedChecker(state);
    if (!checker)
        return;
    state.counters["Misspelt"] = misspellingsOnScreen(*checker, paragraphs);
    for (auto _ : state)
        benchmark::DoNotOptimize(misspellingsOnScreen(*checker, paragraphs));
}

// Until the checker says they are read. The memory they take is the counter
// RssGrowthMB, of the first round: later ones reuse what the first let go.
void readingTheDictionaries(benchmark::State &state)
{
    qint64 growth = -1;
    for (auto _ : state) {
        const qint64 before = residentKilobytes();
        std::unique_ptr<SpellChecker> checker = loadedChecker(state);
        if (!checker)
            return;
        if (growth < 0)
            growth = residentKilobytes() - before;
        state.PauseTiming();
        checker.reset();
        state.ResumeTiming();
    }
    state.counters["RssGrowthMB"] = double(growth) / 1024;
}

void wordsOfALongParagraph(benchmark::State &state, qint64 bytes)
{
    QString paragraph = mixedDocument(bytes);
    paragraph.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(checkableWords(paragraph).size());
    state.SetBytesProcessed(state.iterations() * paragraph.toUtf8().size());
    state.SetLabel(qPrintable(sizeLabel(paragraph.toUtf8().size())));
}

const bool registered = [] {
    addTime(QStringLiteral("spelling: first check of a screenful, every word new"),
            registerTimed(QStringLiteral("Spelling/FirstCheckOfAScreenful"), firstCheckOfAScreenful, 5));
    addTime(QStringLiteral("spelling: a screenful checked again"),
            registerTimed(QStringLiteral("Spelling/CheckOfAScreenfulAgain"), checkOfAScreenfulAgain), 1);
    addTime(QStringLiteral("spelling: the three dictionaries read"),
            registerTimed(QStringLiteral("Spelling/ReadingTheDictionaries"), readingTheDictionaries, 3));
    const qint64 paragraph = 1 * MB;
    addTime(QStringLiteral("spelling: words of a paragraph of 1 MB found"),
            registerTimed(QStringLiteral("Spelling/WordsOfAParagraphOf%1").arg(sizeLabel(paragraph)),
                          [=](benchmark::State &state) { wordsOfALongParagraph(state, scaledSize(paragraph)); }));
    return true;
}();

} // namespace
