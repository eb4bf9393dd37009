// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphanalysis.h"

#include "document/parallel.h"
#include "document/qtrelease.h"
#include "editing/bidiformatting.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// The toolkit analyses a paragraph whole and on one thread: its runs and its
// characters' attributes, the memory of all its glyphs cleared beforehand. For
// a paragraph of millions of characters that takes seconds at each change of
// direction. Its analysis is filled in here, from parts analysed by the
// toolkit's own code, in its private structures as this one release lays them
// out; with another, the toolkit analyses every paragraph itself.
#if QT_VERSION == KIVO_PRIVATE_QT_RELEASE

#include <QtCore/private/qunicodetools_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A part is about this long; a paragraph shorter than two is analysed whole.
constexpr int partLength = 1 << 16;
// The characters on either side of a part read with it for the attributes:
// where a character may break depends on its neighbours.
constexpr int attributeContext = 128;
// The deepest embedding level of the bidi algorithm; embeddings past it
// overflow and are counted only.
constexpr ushort deepestLevel = 125;
// The bidi algorithm gives up pairing brackets past this depth; so does the
// toolkit, for the whole run of text, which cannot be followed part by part.
constexpr int bracketDepth = 63;
// The toolkit splits runs longer than this.
constexpr int longestItem = 4096;
// A candidate cut is kept for every so many characters; which of them are
// outside bracket pairs is known only at the paragraph's end.
constexpr int candidateSpacing = 1024;

enum Kind : uchar {
    Plain,
    OpeningBracket,
    ClosingBracket,
    Embedding,
    Override,
    PopFormatting,
    Isolate,
    PopIsolate,
    BoundaryNeutral,
    Unsupported,
};

// How the bidi algorithm sees each UTF-16 unit, for the scan that finds cuts.
const std::array<uchar, 0x10000> &kinds()
{
    static const std::array<uchar, 0x10000> table = [] {
        std::array<uchar, 0x10000> kinds{};
        for (uint unit = 0; unit < 0x10000; ++unit) {
            const QChar c = QChar(ushort(unit));
            if (c.isSurrogate())
                continue;
            switch (bidiFormattingOf(c)) {
            case BidiFormatting::Embedding:
                kinds[unit] = Embedding;
                continue;
            case BidiFormatting::Override:
                kinds[unit] = Override;
                continue;
            case BidiFormatting::PopFormatting:
                kinds[unit] = PopFormatting;
                continue;
            case BidiFormatting::Isolate:
                kinds[unit] = Isolate;
                continue;
            case BidiFormatting::FirstStrongIsolate: // its direction is its content's, read ahead
                kinds[unit] = Unsupported;
                continue;
            case BidiFormatting::PopIsolate:
                kinds[unit] = PopIsolate;
                continue;
            case BidiFormatting::None:
                break;
            }
            switch (c.direction()) {
            case QChar::DirB:
                kinds[unit] = unit == QChar::ParagraphSeparator ? Unsupported : BoundaryNeutral;
                break;
            case QChar::DirBN:
                kinds[unit] = BoundaryNeutral;
                break;
            case QChar::DirON:
                if (c.hasMirrored() && c.category() == QChar::Punctuation_Open)
                    kinds[unit] = OpeningBracket;
                else if (c.hasMirrored() && c.category() == QChar::Punctuation_Close)
                    kinds[unit] = ClosingBracket;
                break;
            default:
                break;
            }
        }
        return kinds;
    }();
    return table;
}

ushort nextLevel(ushort level, bool rightToLeft)
{
    return rightToLeft ? ushort((level + 1) | 1) : ushort((level + 2) & ~1);
}

// Scripts whose characters break as the generic rules say, with no
// dictionary or cluster rules that would reach across a cut.
bool breaksGenerically(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Hebrew:
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Thaana:
    case QChar::Script_Georgian:
        return true;
    default:
        return false;
    }
}

// Whether `unit` is a letter strong in the direction of embedding `level`,
// of a script that breaks generically: one a part may start with, or end
// with before such a letter.
bool isCuttingLetter(ushort unit, ushort level)
{
    if (QChar::isSurrogate(unit) || !QChar::isLetter(unit) || !breaksGenerically(QChar::script(unit)))
        return false;
    const QChar::Direction direction = QChar::direction(unit);
    return (level & 1) ? direction == QChar::DirR || direction == QChar::DirAL : direction == QChar::DirL;
}

// Whether a left-to-right paragraph of `text` goes through the bidi
// algorithm: the toolkit's test, a character that is right to left, an
// Arabic number or an explicit embedding or isolate.
bool runsBidiAlgorithm(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        if (c.unicode() < 0x590)
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAN:
        case QChar::DirAL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            return false;
        }
    });
}

struct Cut
{
    int position;
    QString openings; // the embeddings open there, outermost first
};

struct Part
{
    int start = 0;
    int end = 0;
    QString openings;
    std::vector<int> unpaired; // brackets the part reads as other punctuation
    QScriptItemArray items;
    bool hasBidi = false;
};

// Brackets pair within a run of text at one level, up to bracketDepth open.
struct BracketRun
{
    struct Open
    {
        ushort closing;
        int pair;
    };
    int level = -1; // of the last character the bidi algorithm counts as content
    int sequence = -1;
    int depth = 0;
    std::array<Open, bracketDepth> open;
};

// What one pass over a paragraph finds: the places it may be cut at, and its
// brackets, paired as the bidi algorithm pairs them.
struct ParagraphScan
{
    struct Pair
    {
        int first;
        int second; // -1 while open
        int sequence;
    };
    std::vector<Cut> candidates;
    std::vector<Pair> pairs; // in the order they open
    std::vector<std::pair<int, int>> brackets; // every bracket's position and sequence
    std::vector<bool> overflowed;              // by sequence: past bracketDepth, none pair

    // Takes the bracket `unit` at `position` in `run`.
    void takeBracket(BracketRun &run, ushort unit, bool opening, int position);
};

// A closing bracket closes the opening one whose mirror it is, or the canonical
// equivalent of that: RIGHT-POINTING ANGLE BRACKET and RIGHT ANGLE BRACKET.
bool closes(ushort closing, ushort unit)
{
    constexpr ushort rightPointingAngleBracket = 0x232A;
    constexpr ushort rightAngleBracket = 0x3009;
    return closing == unit || (closing == rightAngleBracket && unit == rightPointingAngleBracket)
           || (closing == rightPointingAngleBracket && unit == rightAngleBracket);
}

void ParagraphScan::takeBracket(BracketRun &run, ushort unit, bool opening, int position)
{
    brackets.emplace_back(position, run.sequence);
    if (overflowed[size_t(run.sequence)])
        return;
    if (opening && run.depth == bracketDepth) {
        overflowed[size_t(run.sequence)] = true;
    } else if (opening) {
        run.open[size_t(run.depth++)] = {ushort(QChar::mirroredChar(unit)), int(pairs.size())};
        pairs.push_back({position, -1, run.sequence});
    } else {
        for (int p = run.depth - 1; p >= 0; --p) {
            if (closes(run.open[size_t(p)].closing, unit)) {
                pairs[size_t(run.open[size_t(p)].pair)].second = position;
                run.depth = p;
                return;
            }
        }
    }
}

// The first phase: follows the embedding levels and the brackets through the
// paragraph, and notes a candidate cut every candidateSpacing characters or
// so, before a letter strong in the direction of the embedding around it,
// after another such letter or after a space that follows a letter, outside
// isolates and overrides. Each candidate keeps the embeddings open there.
// False if the paragraph holds what the parts cannot follow.
bool scanParagraph(const QString &text, bool rightToLeft, ParagraphScan *scan)
{
    struct Level
    {
        ushort level;
        bool override;
        bool isolate;
        int opening; // where the embedding opens, -1 for the paragraph
        bool content = false; // whether a character counted as content came in it
    };
    const std::array<uchar, 0x10000> &kind = kinds();
    const ushort *units = reinterpret_cast<const ushort *>(text.constData());
    const int length = text.size();

    std::vector<Level> levels{{ushort(rightToLeft ? 1 : 0), false, false, -1}};
    // An isolate's text is a run of its own, and the run around it goes on after it.
    std::vector<BracketRun> runs(1);
    int overflowingEmbeddings = 0; // opened past the deepest level, as the algorithm counts them
    int overflowingIsolates = 0;
    scan->candidates.reserve(size_t(length / candidateSpacing) + 1);
    int nextCandidate = 0;
    QString openings; // the embeddings open, as the last candidate saw them
    bool embeddingsChanged = true;
    bool levelKept = false; // since the last character counted as content
    bool isolated = false;  // an isolate opened somewhere
    bool emptyEmbedding = false; // an embedding closed with no content in it

    for (int i = 0; i < length; ++i) {
        const ushort unit = units[i];
        const Kind what = Kind(kind[unit]);
        if (what == Plain && levelKept && i < nextCandidate)
            continue;
        switch (what) {
        case Unsupported:
            return false;
        case Embedding:
        case Override: {
            levelKept = false;
            embeddingsChanged = true;
            const ushort level = nextLevel(levels.back().level, opensRightToLeft(QChar(unit)));
            if (level <= deepestLevel && overflowingEmbeddings == 0 && overflowingIsolates == 0)
                levels.push_back({level, what == Override, false, i});
            else if (overflowingIsolates == 0)
                ++overflowingEmbeddings;
            continue;
        }
        case PopFormatting:
            levelKept = false;
            embeddingsChanged = true;
            if (overflowingIsolates > 0) {
            } else if (overflowingEmbeddings > 0) {
                --overflowingEmbeddings;
            } else if (levels.size() >= 2 && !levels.back().isolate) {
                emptyEmbedding = emptyEmbedding || !levels.back().content;
                levels.pop_back();
            }
            continue;
        case BoundaryNeutral:
            continue;
        case PopIsolate:
            levelKept = false;
            embeddingsChanged = true;
            if (overflowingIsolates > 0) {
                --overflowingIsolates;
            } else if (runs.size() > 1) {
                overflowingEmbeddings = 0;
                while (!levels.back().isolate)
                    levels.pop_back();
                levels.pop_back();
                runs.pop_back();
            }
            break;
        default:
            break;
        }
        Level &current = levels.back();
        BracketRun &run = runs.back();
        current.content = true;
        if (current.level != run.level) {
            run.level = current.level;
            run.sequence = int(scan->overflowed.size());
            run.depth = 0;
            scan->overflowed.push_back(false);
        }
        levelKept = true;
        if (what == Isolate) {
            isolated = true;
            const ushort level = nextLevel(current.level, opensRightToLeft(QChar(unit)));
            if (level <= deepestLevel && overflowingEmbeddings == 0 && overflowingIsolates == 0) {
                levels.push_back({level, false, true, i});
                runs.emplace_back();
                levelKept = false;
            } else {
                ++overflowingIsolates;
            }
            continue;
        }
        if (current.override)
            continue;
        if (what == OpeningBracket || what == ClosingBracket) {
            scan->takeBracket(run, unit, what == OpeningBracket, i);
            continue;
        }
        if (i < nextCandidate || runs.size() > 1 || overflowingIsolates > 0 || i < 2
            || !isCuttingLetter(unit, current.level))
            continue;
        const ushort before = units[i - 1];
        const bool afterSpace = before == ' ' && !QChar::isSurrogate(units[i - 2]) && QChar::isLetter(units[i - 2]);
        if (!afterSpace && !isCuttingLetter(before, current.level))
            continue;
        if (embeddingsChanged) {
            openings.clear();
            for (const Level &level : levels) {
                if (level.opening >= 0)
                    openings += text.at(level.opening);
            }
            // Beyond the deepest level every further embedding overflows.
            constexpr ushort leftToRightEmbedding = 0x202A;
            openings += QString(overflowingEmbeddings, QChar(leftToRightEmbedding));
            embeddingsChanged = false;
        }
        scan->candidates.push_back({i, openings});
        nextCandidate = i + candidateSpacing;
    }
    // Once a paragraph holds an isolate, the toolkit begins a new level run,
    // and a new bracket sequence, at an embedding with nothing in it: wherever
    // the isolate is, a part without it would not do the same.
    return !(isolated && emptyEmbedding);
}

// The second phase: a candidate inside a bracket pair is no cut; of the rest,
// the first a part's length after the last cut is. In a sequence that
// overflowed no brackets pair, and where the bidi algorithm does not run at
// all (`paired` false) none do.
std::vector<Cut> chooseCuts(ParagraphScan &scan, bool paired)
{
    std::vector<Cut> cuts;
    auto pair = scan.pairs.cbegin();
    int pairedUntil = -1;
    int lastCut = 0;
    for (Cut &candidate : scan.candidates) {
        for (; pair != scan.pairs.cend() && pair->first < candidate.position; ++pair) {
            if (paired && !scan.overflowed[size_t(pair->sequence)])
                pairedUntil = std::max(pairedUntil, pair->second);
        }
        if (pairedUntil >= candidate.position || candidate.position - lastCut < partLength)
            continue;
        lastCut = candidate.position;
        cuts.push_back(std::move(candidate));
    }
    return cuts;
}

// The third phase: the brackets in sequences where the algorithm gave up
// pairing, which a part must read as other punctuation. False if one has a
// script of its own (Tibetan, Ogham), which other punctuation does not.
bool collectUnpaired(const ParagraphScan &scan, const QString &text, std::vector<int> *unpaired)
{
    for (const auto &bracket : scan.brackets) {
        if (!scan.overflowed[size_t(bracket.second)])
            continue;
        if (QChar::script(text.at(bracket.first).unicode()) != QChar::Script_Common)
            return false;
        unpaired->push_back(bracket.first);
    }
    return true;
}

// Where `text` may be cut, about every partLength characters, each part then
// analysed as the whole paragraph analyses it: the characters either side of
// a cut resolve to the direction around it in a part as in the whole, and a
// part after it starts with the embeddings open there. Returns false if the
// paragraph holds what the parts cannot follow.
bool findCuts(const QString &text, bool rightToLeft, std::vector<Cut> *cuts, std::vector<int> *unpaired)
{
    ParagraphScan scan;
    if (!scanParagraph(text, rightToLeft, &scan))
        return false;
    *cuts = chooseCuts(scan, rightToLeft || runsBidiAlgorithm(text));
    return collectUnpaired(scan, text, unpaired);
}

// The runs of `part`, found by the toolkit in the part's text after the
// embeddings open where it starts, placed in the paragraph. The letter after
// the part is read with it: the space before that letter would otherwise
// end the text, and trailing spaces go to the paragraph's level.
void itemizePart(Part *part, const QString &text, const QTextOption &option, const QFont &font)
{
    const int length = part->end - part->start;
    const int skipped = part->openings.size();
    QString partText = QString::fromRawData(text.constData() + part->start,
                                            length + (part->end < text.size() ? 1 : 0));
    if (skipped > 0 || !part->unpaired.empty())
        partText = part->openings + partText; // a copy of its own
    for (int position : part->unpaired)
        partText[skipped + position - part->start] = QLatin1Char('!');
    QTextEngine engine(partText, font);
    engine.option = option;
    engine.itemize();
    const QScriptItemArray &items = engine.layoutData->items;
    part->items.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const int end = i + 1 < items.size() ? items.at(i + 1).position : partText.size();
        if (end <= skipped)
            continue;
        const int position = std::max(items.at(i).position - skipped, 0);
        if (position >= length)
            break;
        part->items.append(QScriptItem(part->start + position, items.at(i).analysis));
    }
    part->hasBidi = engine.layoutData->hasBidi;
}

// The flags the toolkit's bidi algorithm gives the character at `position`
// before it resolves anything: they follow from its class alone, and a run
// carries those of the character it starts with.
ushort bidiFlagsAt(const QString &text, int position)
{
    const ushort unit = text.at(position).unicode();
    if (QChar::isLowSurrogate(unit) && position > 0 && QChar::isHighSurrogate(text.at(position - 1).unicode()))
        return 0;
    uint codePoint = unit;
    if (QChar::isHighSurrogate(unit) && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        codePoint = QChar::surrogateToUcs4(unit, text.at(position + 1).unicode());
    switch (QChar::direction(codePoint)) {
    case QChar::DirON:
        return QChar::mirroredChar(codePoint) != codePoint ? QScriptAnalysis::BidiMirrored : 0;
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirBN:
        return QScriptAnalysis::BidiMaybeResetToParagraphLevel | QScriptAnalysis::BidiBN;
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirWS:
        return QScriptAnalysis::BidiMaybeResetToParagraphLevel;
    case QChar::DirS:
    case QChar::DirB:
        return QScriptAnalysis::BidiResetToParagraphLevel;
    default:
        return 0;
    }
}

bool sameRun(const QScriptAnalysis &a, const QScriptAnalysis &b)
{
    return a.bidiLevel == b.bidiLevel && a.flags == b.flags && a.script == b.script
           && a.flags < QScriptAnalysis::SpaceTabOrObject;
}

// The parts' runs as the toolkit makes them for the whole paragraph: a run
// continues across a cut, and is split every longestItem characters from
// where it starts. Each run has the bidi flags of its first character, none
// where the paragraph does not go through the bidi algorithm at all.
QScriptItemArray joinedItems(const std::vector<Part> &parts, const QString &text, bool hasBidi)
{
    const int length = text.size();
    int count = 0;
    for (const Part &part : parts)
        count += part.items.size();
    QScriptItemArray joined;
    joined.reserve(count + count / 8);
    int runStart = -1;
    QScriptAnalysis run{};
    const auto endRun = [&](int end) {
        for (int split = runStart + longestItem; runStart >= 0 && split < end; split += longestItem)
            joined.append(QScriptItem(split, run));
    };
    for (const Part &part : parts) {
        for (const QScriptItem &item : part.items) {
            if (runStart >= 0 && sameRun(item.analysis, run))
                continue;
            endRun(item.position);
            joined.append(item);
            runStart = item.position;
            run = item.analysis;
            if (run.flags >= QScriptAnalysis::SpaceTabOrObject)
                runStart = -1;
        }
    }
    endRun(length);
    for (QScriptItem &item : joined)
        item.analysis.bidiFlags = hasBidi ? bidiFlagsAt(text, item.position) : 0;
    return joined;
}

// Gives the paragraph's layout data the memory the toolkit would make for
// its attributes, log clusters and glyphs, zeroed as the toolkit zeroes it
// but not written, so that only what is shaped is ever touched. The amounts
// and their order are those of QTextEngine::LayoutData::reallocate(), for as
// many glyphs as QTextEngine::ensureSpace() asks for a paragraph's length:
// half as many again, rounded up to a multiple of 16.
bool allocateGlyphMemory(QTextEngine::LayoutData *data)
{
    constexpr qint64 glyphRounding = 16;
    const qint64 length = data->string.size();
    const qint64 glyphs = (length * 3 / 2 + glyphRounding - 1) / glyphRounding * glyphRounding;
    constexpr qint64 word = sizeof(void *);
    // Each of the three blocks has a word to spare, the glyphs two.
    const qint64 attributeWords = qint64(sizeof(QCharAttributes)) * length / word + 1;
    const qint64 clusterWords = qint64(sizeof(unsigned short)) * length / word + 1;
    const qint64 glyphWords = glyphs * QGlyphLayout::SpaceNeeded / word + 2;
    const qint64 words = attributeWords + clusterWords + glyphWords;
    if (glyphs * QGlyphLayout::SpaceNeeded > INT_MAX || words > INT_MAX)
        return false;
    void **memory = static_cast<void **>(std::calloc(size_t(words), sizeof(void *)));
    if (!memory)
        return false;
    if (!data->memory_on_stack)
        std::free(data->memory);
    data->memory = memory;
    data->memory_on_stack = false;
    data->allocated = int(words);
    data->logClustersPtr = reinterpret_cast<unsigned short *>(memory + attributeWords);
    data->glyphLayout = QGlyphLayout(reinterpret_cast<char *>(memory + attributeWords + clusterWords), int(glyphs));
    data->used = 0;
    return true;
}

// The attributes of the characters of `part`, read with those around it.
void attributePart(const Part &part, const QString &text, const QScriptItemArray &items,
                   QCharAttributes *attributes)
{
    const int length = text.size();
    const int from = std::max(part.start - attributeContext, 0);
    const int to = std::min(part.end + attributeContext, length);
    QVarLengthArray<QUnicodeTools::ScriptItem, 256> scripts;
    auto item = std::upper_bound(items.cbegin(), items.cend(), from,
                                 [](int position, const QScriptItem &item) { return position < item.position; });
    if (item != items.cbegin())
        --item;
    for (; item != items.cend() && item->position < to; ++item)
        scripts.append({std::max(item->position, from) - from, int(item->analysis.script)});
    std::vector<QCharAttributes> read(size_t(to - from) + 1);
    QUnicodeTools::initCharAttributes(reinterpret_cast<const ushort *>(text.constData()) + from, to - from,
                                      scripts.constData(), scripts.size(), read.data(),
                                      QUnicodeTools::CharAttributeOptions(QUnicodeTools::DefaultOptionsCompat
                                                                          | QUnicodeTools::HangulLineBreakTailoring));
    // The last part also gives the attributes after the paragraph's end.
    const int count = part.end - part.start + (part.end == length ? 1 : 0);
    std::memcpy(attributes + part.start, read.data() + (part.start - from), size_t(count) * sizeof(QCharAttributes));
}

bool formatsAreUniform(const QTextBlock &block)
{
    const QTextDocument *document = block.document();
    if (document->defaultFont().capitalization() != QFont::MixedCase)
        return false;
    int format = -1;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (format == -1)
            format = fragment.charFormatIndex();
        else if (fragment.charFormatIndex() != format)
            return false;
    }
    return !block.charFormat().hasProperty(QTextFormat::FontCapitalization);
}

} // namespace

int analyseInParts(QTextLayout *layout, const QString &text)
{
    static const bool sameRelease = runsOnTheQtItWasBuiltWith();
    if (!sameRelease)
        return 0;
    const QTextOption option = layout->textOption();
    const QTextOption::Flags shown = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators
                                     | QTextOption::ShowDocumentTerminator;
    QTextEngine *engine = layout->engine();
    const QTextBlock block = engine->block;
    if (!block.isValid() || text.size() != block.length() - 1 || text.size() < 2 * partLength
        || option.textDirection() == Qt::LayoutDirectionAuto
        || (option.flags() & shown) || !layout->preeditAreaText().isEmpty() || !layout->formats().isEmpty()
        || !formatsAreUniform(block))
        return 0;
    const bool rightToLeft = option.textDirection() == Qt::RightToLeft;
    std::vector<Cut> cuts;
    std::vector<int> unpaired;
    if (!findCuts(text, rightToLeft, &cuts, &unpaired) || cuts.empty())
        return 0;

    std::vector<Part> parts(cuts.size() + 1);
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i].start = i == 0 ? 0 : cuts[i - 1].position;
        parts[i].end = i < cuts.size() ? cuts[i].position : text.size();
        if (i > 0)
            parts[i].openings = std::move(cuts[i - 1].openings);
        const auto from = std::lower_bound(unpaired.cbegin(), unpaired.cend(), parts[i].start);
        const auto to = std::lower_bound(from, unpaired.cend(), parts[i].end + 1);
        parts[i].unpaired.assign(from, to);
    }
    const QFont font = block.document()->defaultFont();
    onEveryCore(int(parts.size()), [&](int i) { itemizePart(&parts[size_t(i)], text, option, font); });

    // Where characters may break does not depend on the direction: after a
    // layout switch the attributes of the analysis replaced still hold.
    std::unique_ptr<QTextEngine::LayoutData> replaced(engine->layoutData);
    engine->layoutData = nullptr;
    engine->invalidate();
    engine->clearLineData();
    // What validate() makes of a paragraph with no text of its own to show.
    engine->layoutData = new QTextEngine::LayoutData();
    QTextEngine::LayoutData *data = engine->layoutData;
    data->string = text;
    if (!allocateGlyphMemory(data))
        return 0;
    data->hasBidi = std::any_of(parts.cbegin(), parts.cend(), [](const Part &part) { return part.hasBidi; });
    data->items = joinedItems(parts, text, data->hasBidi);
    QCharAttributes *attributes = reinterpret_cast<QCharAttributes *>(data->memory);
    if (replaced && replaced->haveCharAttributes && replaced->string == text) {
        std::memcpy(attributes, replaced->memory, size_t(text.size() + 1) * sizeof(QCharAttributes));
    } else {
        onEveryCore(int(parts.size()),
                   [&](int i) { attributePart(parts[size_t(i)], text, data->items, attributes); });
    }
    data->haveCharAttributes = true;
    data->layoutState = QTextEngine::InLayout;
    return int(parts.size());
}

#else

int analyseInParts(QTextLayout *, const QString &)
{
    return 0;
}

#endif
