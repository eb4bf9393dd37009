// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/searchcache.h"

#include "search/searchkey.h"

#include "document/bulkdocument.h"
#include "document/parallel.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The document's own paragraph, line and frame marks read as line feeds and
// no-break spaces as spaces, as its plain text gives them.
void asPlainUnits(ushort *units, int size)
{
    int i = 0;
#ifdef __SSE2__
    // Eight at a time, and most eights hold none of them.
    const __m128i pairMask = _mm_set1_epi16(short(0xFFFE));
    const __m128i separators = _mm_set1_epi16(0x2028);
    const __m128i frameMarks = _mm_set1_epi16(short(0xFDD0));
    const __m128i noBreakSpace = _mm_set1_epi16(0x00A0);
    const __m128i lineFeed = _mm_set1_epi16('\n');
    const __m128i space = _mm_set1_epi16(' ');
    for (; i + 8 <= size; i += 8) {
        auto *at = reinterpret_cast<__m128i *>(units + i);
        const __m128i unit = _mm_loadu_si128(at);
        const __m128i pair = _mm_and_si128(unit, pairMask);
        const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi16(pair, separators), _mm_cmpeq_epi16(pair, frameMarks));
        const __m128i spaces = _mm_cmpeq_epi16(unit, noBreakSpace);
        if (_mm_movemask_epi8(_mm_or_si128(lineEnd, spaces)) == 0)
            continue;
        __m128i plain = _mm_or_si128(_mm_andnot_si128(lineEnd, unit), _mm_and_si128(lineEnd, lineFeed));
        plain = _mm_or_si128(_mm_andnot_si128(spaces, plain), _mm_and_si128(spaces, space));
        _mm_storeu_si128(at, plain);
    }
#endif
    for (; i < size; ++i) {
        const ushort unit = units[i];
        const bool lineEnd = (unit & 0xFFFE) == 0x2028 || (unit & 0xFFFE) == 0xFDD0;
        units[i] = lineEnd ? ushort('\n') : unit == 0x00A0 ? ushort(' ') : unit;
    }
}

void keyInPlace(QString &text, bool matchCase, bool matchVariants)
{
    auto *units = reinterpret_cast<ushort *>(text.data());
    asPlainUnits(units, text.size());
    writeSearchKey(units, units, text.size(), matchCase, matchVariants);
}

} // namespace

QString plainTextOfRaw(QString raw)
{
    asPlainUnits(reinterpret_cast<ushort *>(raw.data()), raw.size());
    return raw;
}

// A large document's key is made in parts, each in a thread of its own that
// copies its part of the text and turns it into the key where it stands; the
// parts do not split a surrogate pair, whose key is one character's.
QString searchKeyOfDocument(const QTextDocument &document, bool matchCase, bool matchVariants)
{
    const int size = document.characterCount() - 1;
    const int parts = partsFor(size_t(size), 1024 * 1024);
    if (parts == 1) {
        QString key = document.toRawText();
        keyInPlace(key, matchCase, matchVariants);
        return key;
    }
    std::vector<int> cuts{0};
    for (int k = 1; k < parts; ++k) {
        int cut = qMax(cuts.back(), int(qint64(size) * k / parts));
        if (cut > 0 && cut < size && document.characterAt(cut - 1).isHighSurrogate())
            ++cut;
        cuts.push_back(cut);
    }
    cuts.push_back(size);
    QString key(size, Qt::Uninitialized);
    preferHugePages(key.data(), size_t(size) * sizeof(QChar));
    auto *units = reinterpret_cast<ushort *>(key.data());
    inParallel(parts, [&](int k) {
        const int from = cuts[size_t(k)];
        const int to = cuts[size_t(k) + 1];
        copyRawText(document, from, to, key.data() + from);
        asPlainUnits(units + from, to - from);
        writeSearchKey(units + from, units + from, to - from, matchCase, matchVariants);
    });
    return key;
}

QString searchKeyOfDocumentRange(const QTextDocument &document, int from, int to, bool matchCase,
                                 bool matchVariants)
{
    QString text;
    text.reserve(qMax(0, to - from));
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = block.position();
        const QString paragraph = block.text();
        const int first = qMax(from, start) - start;
        const int last = qMin(to, start + paragraph.size()) - start;
        if (last > first)
            text.append(paragraph.constData() + first, last - first);
        if (start + paragraph.size() < to)
            text.append(QLatin1Char('\n'));
    }
    keyInPlace(text, matchCase, matchVariants);
    return text;
}

namespace {

using Piece = DocumentFinder::Piece;

// The pieces of [from, to), nearest `near` (from or to) first.
void addPieces(std::vector<Piece> *pieces, int from, int to, int pieceUnits, bool fromTheStart)
{
    if (fromTheStart) {
        for (int start = from; start < to; start += pieceUnits)
            pieces->push_back({start, int(qMin<qint64>(to, qint64(start) + pieceUnits))});
    } else {
        for (int end = to; end > from; end -= pieceUnits)
            pieces->push_back({int(qMax<qint64>(from, qint64(end) - pieceUnits)), end});
    }
}

struct PieceSearch
{
    const QTextDocument &document;
    const QChar *rawText; // where the document's raw text stands, if it does
    const QString &pattern;
    bool forward;
    bool matchCase;
    bool matchVariants;
    int size; // of the plain text

    // The first (or last) match that starts in the piece, found in the key of
    // the piece and of what a match starting at its end may reach; `buffer`
    // is kept from piece to piece.
    int find(const Piece &piece, QString &buffer) const
    {
        // A surrogate pair keys as one character, of which lowering changes
        // the second half alone.
        int start = piece.from;
        if (start > 0 && document.characterAt(start).isLowSurrogate()
            && document.characterAt(start - 1).isHighSurrogate())
            --start;
        const int end = int(qMin<qint64>(size, qint64(piece.to) + pattern.size() - 1));
        if (end - piece.from < pattern.size())
            return -1;
        buffer.resize(end - start);
        auto *units = reinterpret_cast<ushort *>(buffer.data());
        if (rawText) {
            // Keyed on the way: the key leaves the marks that become line
            // feeds and spaces, and those, as they are.
            writeSearchKey(reinterpret_cast<const ushort *>(rawText + start), units, end - start, matchCase,
                           matchVariants);
            asPlainUnits(units, end - start);
        } else {
            copyRawText(document, start, end, buffer.data());
            keyInPlace(buffer, matchCase, matchVariants);
        }
        const int first = piece.from - start;
        const int last = piece.to - 1 - start; // the last start a match may have
        const int found = forward ? buffer.indexOf(pattern, first, Qt::CaseSensitive)
                                  : buffer.lastIndexOf(pattern, last, Qt::CaseSensitive);
        if (found < first || found > last)
            return -1;
        return start + found;
    }
};

} // namespace

DocumentFinder::DocumentFinder(const QTextDocument &document, const QString &pattern, int from, bool forward,
                               bool matchCase, bool matchVariants, int pieceUnits)
    : document(document)
    , pattern(pattern)
    , forward(forward)
    , matchCase(matchCase)
    , matchVariants(matchVariants)
    , size(document.characterCount() - 1)
{
    if (pattern.isEmpty() || pattern.size() > size)
        return;
    pieceUnits = qMax(1, pieceUnits);
    from = qBound(0, from, size);
    if (forward) {
        addPieces(&pieces, from, size, pieceUnits, true);
        addPieces(&pieces, 0, from, pieceUnits, true);
    } else {
        addPieces(&pieces, 0, from, pieceUnits, false);
        addPieces(&pieces, from, size, pieceUnits, false);
    }
    threads = qMin(int(pieces.size()), partsFor(size_t(size), size_t(pieceUnits)));
    found.assign(pieces.size(), -1);
}

// Each thread takes every so many pieces in order, and goes on while no piece
// before its next one has a match; a round is one piece for each thread. The
// rounds are taken in runs, each as long as the time left allows at the pace
// of the last.
bool DocumentFinder::searchFor(std::chrono::nanoseconds budget)
{
    const int count = int(pieces.size());
    QElapsedTimer timer;
    timer.start();
    while (next < count) {
        const qint64 started = timer.nsecsElapsed();
        const int end = int(qMin<qint64>(count, next + qint64(rounds) * threads));
        if (searchPieces(end)) {
            next = count;
            return true;
        }
        const int searchedRounds = (end - next + threads - 1) / threads;
        next = end;
        const qint64 perRound = qMax<qint64>(1, (timer.nsecsElapsed() - started) / searchedRounds);
        const qint64 left = budget.count() - timer.nsecsElapsed();
        rounds = int(qBound<qint64>(1, (left > 0 ? left : budget.count()) / perRound, count));
        if (left <= 0)
            break;
    }
    return next >= count;
}

// Whether a match starts in a piece from the next one up to `end`; the first
// such is the result.
bool DocumentFinder::searchPieces(int end)
{
    const int count = int(pieces.size());
    const PieceSearch search{document, rawTextInPlace(document), pattern, forward, matchCase, matchVariants, size};
    std::atomic<int> firstWithMatch{count};
    inParallel(threads, [&](int thread) {
        QString buffer;
        for (int k = next + thread; k < end && k < firstWithMatch.load(); k += threads) {
            found[size_t(k)] = search.find(pieces[size_t(k)], buffer);
            if (found[size_t(k)] < 0)
                continue;
            int first = firstWithMatch.load();
            while (k < first && !firstWithMatch.compare_exchange_weak(first, k)) {
            }
            break;
        }
    });
    if (firstWithMatch.load() == count)
        return false;
    match = found[size_t(firstWithMatch.load())];
    return true;
}

int findInDocument(const QTextDocument &document, const QString &pattern, int from, bool forward, bool matchCase,
                   bool matchVariants, int pieceUnits)
{
    DocumentFinder finder(document, pattern, from, forward, matchCase, matchVariants, pieceUnits);
    while (!finder.searchFor(std::chrono::hours(1))) {
    }
    return finder.result();
}

void KeyChanges::record(int from, int removed, int added, int characters)
{
    const int before = characters - added + removed;
    const int start = qMax(0, from);
    const int end = qMax(0, before - (from + removed));
    if (!changed) {
        changed = true;
        unchangedStart = start;
        unchangedEnd = end;
        return;
    }
    unchangedStart = qMin(unchangedStart, start);
    unchangedEnd = qMin(unchangedEnd, end);
}

bool KeyChanges::apply(QString &key, const QTextDocument &document, bool matchCase, bool matchVariants)
{
    if (!changed)
        return true;
    changed = false;
    const int plainSize = document.characterCount() - 1;
    // The final paragraph end is not part of the plain text, nor of the key.
    const int keptAtEnd = qMax(0, unchangedEnd - 1);
    int start = unchangedStart;
    int end = plainSize - keptAtEnd;
    int keyEnd = key.size() - keptAtEnd;
    if (start > end || start > keyEnd || end < 0 || keyEnd < 0)
        return false;

    // A surrogate pair is keyed as one code point: a change next to one half
    // may change the key of the other.
    const auto unitAt = [&document](int position) { return document.characterAt(position); };
    if (start > 0 && unitAt(start - 1).isHighSurrogate())
        --start;
    if (end < plainSize && unitAt(end).isLowSurrogate()) {
        ++end;
        ++keyEnd;
    }
    key.replace(start, keyEnd - start, searchKeyOfDocumentRange(document, start, end, matchCase, matchVariants));
    return key.size() == plainSize;
}
