#include "editing/paragraphindex.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr qreal unitsPerPixel = 64;
// A chunk holds at most maxChunkSize records and, unless it is the only one, at
// least minChunkSize: a change within a chunk touches a few kilobytes, and a
// chunk is split or merged only after a quarter of its size was added or removed.
constexpr int maxChunkSize = 512;
constexpr int minChunkSize = maxChunkSize / 4;

qint64 unitsOf(const ParagraphRecord &record)
{
    return qRound64(record.height * unitsPerPixel);
}

template <typename Iterator>
qint64 unitsOf(Iterator begin, Iterator end)
{
    qint64 units = 0;
    for (Iterator record = begin; record != end; ++record)
        units += unitsOf(*record);
    return units;
}

int highestPowerOfTwoUpTo(int n)
{
    int power = 1;
    while (power * 2 <= n)
        power *= 2;
    return power;
}

std::vector<ParagraphRecord> withRoundedHeights(std::vector<ParagraphRecord> records)
{
    for (ParagraphRecord &record : records)
        record.height = ParagraphIndex::roundedHeight(record.height);
    return records;
}

} // namespace

qreal ParagraphIndex::roundedHeight(qreal height)
{
    return qRound64(qMax<qreal>(0, height) * unitsPerPixel) / unitsPerPixel;
}

void ParagraphIndex::assign(const std::vector<ParagraphRecord> &records)
{
    chunks.clear();
    recordCount = int(records.size());
    replaceChunks(0, -1, withRoundedHeights(records));
}

void ParagraphIndex::replace(int first, int removedCount, const std::vector<ParagraphRecord> &inserted)
{
    Q_ASSERT(first >= 0 && removedCount >= 0 && first + removedCount <= recordCount);
    if (removedCount == 0 && inserted.empty())
        return;
    std::vector<ParagraphRecord> records = withRoundedHeights(inserted);
    const int insertedCount = int(records.size());
    const bool atEnd = first == recordCount;
    recordCount += insertedCount - removedCount;
    if (chunks.empty()) {
        replaceChunks(0, -1, std::move(records));
        return;
    }

    const Place start = atEnd ? Place{int(chunks.size()) - 1, int(chunks.back().records.size()), 0} : locate(first);
    Chunk &chunk = chunks[start.chunk];
    const int chunkSize = int(chunk.records.size());
    const int newSize = chunkSize - removedCount + insertedCount;
    const bool staysInChunk = start.offset + removedCount <= chunkSize && newSize > 0 && newSize <= maxChunkSize
        && (newSize >= minChunkSize || chunks.size() == 1);
    if (staysInChunk) {
        const auto removedBegin = chunk.records.begin() + start.offset;
        const qint64 unitsDelta = unitsOf(records.begin(), records.end())
            - unitsOf(removedBegin, removedBegin + removedCount);
        const int overwritten = qMin(removedCount, insertedCount);
        std::copy(records.begin(), records.begin() + overwritten, removedBegin);
        if (removedCount > overwritten)
            chunk.records.erase(removedBegin + overwritten, removedBegin + removedCount);
        else
            chunk.records.insert(removedBegin + overwritten, records.begin() + overwritten, records.end());
        chunk.heightUnits += unitsDelta;
        addToChunk(start.chunk, newSize - chunkSize, unitsDelta);
        return;
    }

    // The records before the range in its first chunk and after it in its last
    // one join the inserted ones, and all of them make new chunks.
    const Place last = removedCount > 0 ? locate(first + removedCount - 1) : start;
    const int lastEnd = removedCount > 0 ? last.offset + 1 : start.offset;
    const std::vector<ParagraphRecord> &before = chunk.records;
    const std::vector<ParagraphRecord> &after = chunks[last.chunk].records;
    std::vector<ParagraphRecord> joined;
    joined.reserve(start.offset + insertedCount + after.size() - lastEnd);
    joined.insert(joined.end(), before.begin(), before.begin() + start.offset);
    joined.insert(joined.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    joined.insert(joined.end(), after.begin() + lastEnd, after.end());
    replaceChunks(start.chunk, last.chunk, std::move(joined));
}

const ParagraphRecord &ParagraphIndex::at(int paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < recordCount);
    const Place place = locate(paragraph);
    return chunks[place.chunk].records[place.offset];
}

void ParagraphIndex::set(int paragraph, const ParagraphRecord &record)
{
    Q_ASSERT(paragraph >= 0 && paragraph < recordCount);
    const Place place = locate(paragraph);
    Chunk &chunk = chunks[place.chunk];
    ParagraphRecord &kept = chunk.records[place.offset];
    const qint64 oldUnits = unitsOf(kept);
    kept = record;
    kept.height = roundedHeight(record.height);
    const qint64 unitsDelta = unitsOf(kept) - oldUnits;
    if (unitsDelta != 0) {
        chunk.heightUnits += unitsDelta;
        addToChunk(place.chunk, 0, unitsDelta);
    }
}

qreal ParagraphIndex::top(int paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph <= recordCount);
    if (paragraph == recordCount)
        return total();
    const Place place = locate(paragraph);
    const std::vector<ParagraphRecord> &records = chunks[place.chunk].records;
    return (place.unitsBefore + unitsOf(records.begin(), records.begin() + place.offset)) / unitsPerPixel;
}

qreal ParagraphIndex::total() const
{
    qint64 units = 0;
    for (int node = int(chunks.size()); node > 0; node -= node & -node)
        units += tree[node].heightUnits;
    return units / unitsPerPixel;
}

int ParagraphIndex::paragraphAt(qreal y) const
{
    if (recordCount == 0)
        return 0;
    // Multiplying by a power of two is exact: comparing units with it is
    // comparing tops with y.
    const qreal target = y * unitsPerPixel;
    const int chunkCount = int(chunks.size());
    int chunk = 0;
    int paragraph = 0;
    qint64 units = 0;
    for (int step = highestPowerOfTwoUpTo(chunkCount); step > 0; step /= 2) {
        const int next = chunk + step;
        if (next <= chunkCount && qreal(units + tree[next].heightUnits) <= target) {
            chunk = next;
            units += tree[next].heightUnits;
            paragraph += tree[next].count;
        }
    }
    if (chunk == chunkCount)
        return recordCount - 1;
    for (const ParagraphRecord &record : chunks[chunk].records) {
        units += unitsOf(record);
        if (qreal(units) > target)
            break;
        ++paragraph;
    }
    return qMin(paragraph, recordCount - 1);
}

ParagraphIndex::Place ParagraphIndex::locate(int paragraph) const
{
    const int chunkCount = int(chunks.size());
    Place place;
    int remaining = paragraph;
    for (int step = highestPowerOfTwoUpTo(chunkCount); step > 0; step /= 2) {
        const int next = place.chunk + step;
        if (next <= chunkCount && tree[next].count <= remaining) {
            place.chunk = next;
            place.unitsBefore += tree[next].heightUnits;
            remaining -= tree[next].count;
        }
    }
    place.offset = remaining;
    return place;
}

// Chunks firstChunk..lastChunk (none when lastChunk is firstChunk - 1) are
// replaced by chunks of `records`, which take in a neighbour when they are too
// few to make a chunk of their own.
void ParagraphIndex::replaceChunks(int firstChunk, int lastChunk, std::vector<ParagraphRecord> &&records)
{
    if (int(records.size()) < minChunkSize) {
        if (lastChunk + 1 < int(chunks.size())) {
            ++lastChunk;
            const std::vector<ParagraphRecord> &next = chunks[lastChunk].records;
            records.insert(records.end(), next.begin(), next.end());
        } else if (firstChunk > 0) {
            --firstChunk;
            const std::vector<ParagraphRecord> &previous = chunks[firstChunk].records;
            records.insert(records.begin(), previous.begin(), previous.end());
        }
    }

    // Even pieces of at most maxChunkSize records, so at least half of it each
    // when there are several.
    const int total = int(records.size());
    const int pieceCount = (total + maxChunkSize - 1) / maxChunkSize;
    std::vector<Chunk> pieces(pieceCount);
    for (int i = 0, from = 0; i < pieceCount; ++i) {
        const int to = int(qint64(total) * (i + 1) / pieceCount);
        pieces[i].records.assign(records.begin() + from, records.begin() + to);
        pieces[i].heightUnits = unitsOf(records.begin() + from, records.begin() + to);
        from = to;
    }

    const auto replacedBegin = chunks.begin() + firstChunk;
    const int replacedCount = lastChunk - firstChunk + 1;
    const int moved = qMin(replacedCount, pieceCount);
    std::move(pieces.begin(), pieces.begin() + moved, replacedBegin);
    if (pieceCount > moved)
        chunks.insert(replacedBegin + moved, std::make_move_iterator(pieces.begin() + moved),
                      std::make_move_iterator(pieces.end()));
    else
        chunks.erase(replacedBegin + moved, replacedBegin + replacedCount);
    rebuildTree();
}

void ParagraphIndex::addToChunk(int chunk, int countDelta, qint64 unitsDelta)
{
    for (int node = chunk + 1; node <= int(chunks.size()); node += node & -node) {
        tree[node].count += countDelta;
        tree[node].heightUnits += unitsDelta;
    }
}

void ParagraphIndex::recountAll()
{
    for (Chunk &chunk : chunks) {
        for (ParagraphRecord &record : chunk.records)
            record.height = roundedHeight(record.height);
        chunk.heightUnits = unitsOf(chunk.records.begin(), chunk.records.end());
    }
    rebuildTree();
}

void ParagraphIndex::rebuildTree()
{
    const int chunkCount = int(chunks.size());
    tree.assign(chunkCount + 1, Sums());
    for (int node = 1; node <= chunkCount; ++node) {
        tree[node].count += int(chunks[node - 1].records.size());
        tree[node].heightUnits += chunks[node - 1].heightUnits;
        const int parent = node + (node & -node);
        if (parent <= chunkCount) {
            tree[parent].count += tree[node].count;
            tree[parent].heightUnits += tree[node].heightUnits;
        }
    }
}
