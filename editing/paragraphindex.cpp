// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphindex.h"

#include "document/parallel.h"

#include <cmath>

namespace {

// Gives the first step of the descents through the Fenwick trees, 4 for 5 chunks. For no chunks it
// still gives 1, which the callers' bounds check against n turns down.
int highestPowerOfTwoUpTo(int n)
{
    int power = 1;
    while (power * 2 <= n)
        power *= 2;
    return power;
}

} // namespace

qreal ParagraphIndex::Estimate::heightOf(int length) const
{
    if (!wraps)
        return lineHeight;
    // At 8 a character and a line width of 300, 100 characters make 800 / 300, rounded up to 3
    // lines. An empty paragraph still counts as one line.
    return lineHeight * qMax<qreal>(1, std::ceil(length * charWidth / lineWidth));
}

void ParagraphIndex::setEstimate(const Estimate &estimate)
{
    // The table must follow every change of the estimate, as plain paragraphs store no height and
    // get theirs from it. Heights already summed in chunks and trees stay as they were until the
    // caller rebuilds them.
    current = estimate;
    for (int length = 0; length < shortLengths; ++length)
        shortHeights[length] = float(current.heightOf(length));
}

void ParagraphIndex::assign(const Estimate &estimate, const QVector<Paragraph> &paragraphs)
{
    assign(estimate, paragraphs.size(), [&paragraphs](int number) { return paragraphs.at(number); });
}

ParagraphIndex::Paragraph ParagraphIndex::plainParagraph(int length) const
{
    Paragraph paragraph;
    paragraph.length = length;
    paragraph.height = estimatedHeight(length);
    return paragraph;
}

// Whether all there is to know of the paragraph is its length.
bool ParagraphIndex::isPlain(const Paragraph &paragraph) const
{
    // The length is checked before the height because a negative one would index the table out of
    // bounds. Comparing floats for equality works, since an untouched estimate came from the same
    // function.
    return paragraph.stamp == 0 && paragraph.shapedWith == 0 && !paragraph.singleLine && !paragraph.partial
           && !paragraph.readied && paragraph.width == unknownWidth && paragraph.length >= 0
           && paragraph.height == estimatedHeight(paragraph.length);
}

namespace {

// Each length in as many bytes of seven bits as it takes, the high bit set in
// all but the last; five hold any.
uchar *encodeLength(uchar *out, int length)
{
    quint32 value = quint32(length);
    // 300 becomes 0xAC 0x02: its low seven bits, 44, with the high bit set, then 300 >> 7 = 2.
    // nextLength() reads back 44 + (2 << 7).
    while (value >= 0x80) {
        *out++ = uchar(value | 0x80);
        value >>= 7;
    }
    *out++ = uchar(value);
    return out;
}

QByteArray squeezed(QByteArray bytes, const uchar *end)
{
    // The end pointer lies in the caller's buffer, which this copy still shares. constData() keeps
    // it shared, where data() would detach and make the difference meaningless.
    bytes.resize(int(end - reinterpret_cast<const uchar *>(bytes.constData())));
    bytes.squeeze();
    return bytes;
}

} // namespace

void ParagraphIndex::compact(Chunk &chunk) const
{
    QByteArray lengths(chunk.paragraphs.size() * 5, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(lengths.data());
    for (const Paragraph &paragraph : qAsConst(chunk.paragraphs))
        out = encodeLength(out, paragraph.length);
    chunk.lengths = squeezed(lengths, out);
    // The empty vector is what marks the chunk as plain, so it comes after the lengths are stored.
    // Everything but the lengths is lost here, so callers first check each paragraph with
    // isPlain(); count and height stay in the chunk.
    chunk.paragraphs = QVector<Paragraph>();
}

ParagraphIndex::Chunk ParagraphIndex::plainChunk(const int *lengths, int count) const
{
    Chunk chunk;
    chunk.count = count;
    QByteArray encoded(count * 5, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(encoded.data());
    for (int i = 0; i < count; ++i) {
        out = encodeLength(out, lengths[i]);
        chunk.height += estimatedHeight(lengths[i]);
    }
    chunk.lengths = squeezed(encoded, out);
    // No paragraph here has a known width, so the widest stays 0 and widestWidth() need not look.
    chunk.widestKnown = true;
    return chunk;
}

void ParagraphIndex::assignLengths(const Estimate &estimate, const int *lengths, int count)
{
    setEstimate(estimate);
    chunks = QVector<Chunk>((count + chunkSize - 1) / chunkSize);
    const int parts = partsFor(size_t(chunks.size()), 64);
    // Taken once before the threads start, so that any detaching happens here and each part then
    // writes only its own elements.
    Chunk *made = chunks.data();
    inParallel(parts, [&](int part) {
        // Each part ends where the next begins: 10 chunks in 3 parts give 0 to 3, 3 to 6 and 6 to
        // 10, ends excluded. The 64-bit product cannot overflow.
        const int first = int(qint64(chunks.size()) * part / parts);
        const int end = int(qint64(chunks.size()) * (part + 1) / parts);
        for (int c = first; c < end; ++c) {
            const int start = c * chunkSize;
            made[c] = plainChunk(lengths + start, qMin(count, start + chunkSize) - start);
        }
    });
    rebuildTrees();
}

QVector<ParagraphIndex::Paragraph> ParagraphIndex::paragraphsOf(const Chunk &chunk) const
{
    if (!chunk.isPlain())
        return chunk.paragraphs;
    QVector<Paragraph> paragraphs;
    paragraphs.reserve(chunk.count);
    const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
    for (int i = 0; i < chunk.count; ++i)
        paragraphs.append(plainParagraph(nextLength(&lengths)));
    return paragraphs;
}

// The chunk, with its paragraphs in full, for a change to one of them.
ParagraphIndex::Chunk &ParagraphIndex::detailed(int number)
{
    Chunk &chunk = chunks[number];
    if (chunk.isPlain()) {
        // Decoded before the lengths are dropped, as they are the only record of a plain chunk.
        chunk.paragraphs = paragraphsOf(chunk);
        chunk.lengths = QByteArray();
    }
    return chunk;
}

void ParagraphIndex::rebuildTrees()
{
    const int n = chunks.size();
    heightTree.fill(0, n + 1);
    countTree.fill(0, n + 1);
    count = 0;
    for (int i = 1; i <= n; ++i) {
        const Chunk &chunk = chunks.at(i - 1);
        count += chunk.count;
        heightTree[i] += chunk.height;
        countTree[i] += chunk.count;
        // Node i, counted from 1, sums the i & -i chunks ending at chunk i. Passing each finished
        // sum to its parent, as from 6 to 8, builds both trees in one pass.
        const int parent = i + (i & -i);
        if (parent <= n) {
            heightTree[parent] += heightTree[i];
            countTree[parent] += countTree[i];
        }
    }
}

// The chunk holding paragraph `number`, and the paragraph's place in it.
int ParagraphIndex::chunkOf(int number, int *offset) const
{
    const int n = chunks.size();
    int position = 0;
    int remaining = number;
    for (int step = highestPowerOfTwoUpTo(n); step > 0; step /= 2) {
        // With chunks of 512, 512 and 300, paragraph 1100 steps over the first two and is left
        // with offset 76 in the third. Equality steps on too, so paragraph 512 opens the second
        // chunk. A number not below count ends past the last chunk.
        if (position + step <= n && countTree[position + step] <= remaining) {
            position += step;
            remaining -= countTree[position];
        }
    }
    *offset = remaining;
    return position;
}

ParagraphIndex::Paragraph ParagraphIndex::at(int number) const
{
    int offset = 0;
    const Chunk &chunk = chunks.at(chunkOf(number, &offset));
    if (!chunk.isPlain())
        return chunk.paragraphs.at(offset);
    const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
    for (int i = 0; i < offset; ++i)
        nextLength(&lengths);
    return plainParagraph(nextLength(&lengths));
}

ParagraphIndex::Paragraph &ParagraphIndex::edit(int number)
{
    int offset = 0;
    Chunk &chunk = detailed(chunkOf(number, &offset));
    // The caller may change the width through the reference, so the cached widest is given up
    // beforehand. A height changed that way would miss the chunk's sum and the trees, which
    // setHeight() keeps in step.
    chunk.widestKnown = false;
    return chunk.paragraphs[offset];
}

qreal ParagraphIndex::widestWidth() const
{
    qreal widest = 0;
    for (const Chunk &chunk : chunks) {
        if (!chunk.widestKnown) {
            // Starting from 0 keeps unknownWidth, which is negative, from counting. A plain chunk
            // has no paragraphs to loop over and gets 0.
            chunk.widest = 0;
            for (const Paragraph &paragraph : chunk.paragraphs)
                chunk.widest = qMax<qreal>(chunk.widest, paragraph.width);
            chunk.widestKnown = true;
        }
        widest = qMax(widest, chunk.widest);
    }
    return widest;
}

void ParagraphIndex::setHeight(int number, qreal height)
{
    int offset = 0;
    const int index = chunkOf(number, &offset);
    Chunk &chunk = detailed(index);
    Paragraph &paragraph = chunk.paragraphs[offset];
    const qreal delta = height - paragraph.height;
    paragraph.height = height;
    chunk.height += delta;
    // Visits just the nodes whose sums include this chunk: for index 4 of 10 chunks, nodes 5, 6
    // and 8.
    for (int i = index + 1; i < heightTree.size(); i += i & -i)
        heightTree[i] += delta;
}

qreal ParagraphIndex::top(int number) const
{
    if (number >= count)
        return total();
    int offset = 0;
    const int index = chunkOf(number, &offset);
    qreal sum = 0;
    // Sums the chunks before this one: for index 6, node 6 holds chunks 4 and 5, and node 4 holds
    // chunks 0 to 3.
    for (int i = index; i > 0; i -= i & -i)
        sum += heightTree[i];
    const Chunk &chunk = chunks.at(index);
    if (chunk.isPlain()) {
        const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
        for (int i = 0; i < offset; ++i)
            sum += estimatedHeight(nextLength(&lengths));
    } else {
        const Paragraph *paragraph = chunk.paragraphs.constData();
        for (int i = 0; i < offset; ++i)
            sum += paragraph[i].height;
    }
    return sum;
}

qreal ParagraphIndex::total() const
{
    qreal sum = 0;
    for (int i = chunks.size(); i > 0; i -= i & -i)
        sum += heightTree[i];
    return sum;
}

int ParagraphIndex::blockAt(qreal y) const
{
    const int n = chunks.size();
    if (count == 0 || y <= 0)
        return 0;
    int index = 0;
    int before = 0;
    qreal remaining = y;
    for (int step = highestPowerOfTwoUpTo(n); step > 0; step /= 2) {
        // A height exactly on a chunk's lower edge belongs to the next chunk, as it does between
        // paragraphs below.
        if (index + step <= n && heightTree[index + step] <= remaining) {
            index += step;
            remaining -= heightTree[index];
            before += countTree[index];
        }
    }
    if (index == n)
        return count - 1;
    const Chunk &chunk = chunks.at(index);
    const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
    for (int i = 0; i < chunk.count; ++i) {
        const float height =
            chunk.isPlain() ? estimatedHeight(nextLength(&lengths)) : chunk.paragraphs.at(i).height;
        // With three paragraphs 20 high, 45 leaves 25, then 5, and stops at the third.
        if (height > remaining)
            break;
        remaining -= height;
        ++before;
    }
    // Rounding in the sums may let the loop pass the last paragraph, so the result is capped.
    return qMin(before, count - 1);
}

// Paragraphs first..first+removed-1 give way to `inserted`; the chunks they
// touched are cut anew.
void ParagraphIndex::replace(int first, int removed, const QVector<Paragraph> &inserted)
{
    if (chunks.isEmpty()) {
        assign(current, inserted);
        return;
    }
    int offset = 0;
    // A position at or past the end appends to the last chunk.
    const int firstChunk = first >= count ? chunks.size() - 1 : chunkOf(first, &offset);
    if (first >= count)
        offset = chunks.at(firstChunk).count;
    QVector<Paragraph> merged = paragraphsOf(chunks.at(firstChunk)).mid(0, offset);
    merged += inserted;
    int lastChunk = firstChunk;
    int skip = offset + removed; // paragraphs of the touched chunks that are gone
    // With chunks of 512, removing 600 from 500 on gives a skip of 1100, then 588, then 76, so the
    // third chunk keeps what follows its first 76.
    while (skip > chunks.at(lastChunk).count && lastChunk + 1 < chunks.size()) {
        skip -= chunks.at(lastChunk).count;
        ++lastChunk;
    }
    merged += paragraphsOf(chunks.at(lastChunk)).mid(skip);
    // A small neighbour joins in, so that deletions leave no trail of tiny chunks.
    if (lastChunk + 1 < chunks.size() && merged.size() < chunkSize / 2) {
        ++lastChunk;
        merged += paragraphsOf(chunks.at(lastChunk));
    }
    // Cuts the merged paragraphs into chunks of at most chunkSize, compacting those that are all
    // plain. When nothing is left there are no pieces, and the old chunks just go.
    const QVector<Chunk> pieces = chunked(merged.size(), [&merged](int number) { return merged.at(number); });
    chunks.erase(chunks.begin() + firstChunk, chunks.begin() + lastChunk + 1);
    for (int i = 0; i < pieces.size(); ++i)
        chunks.insert(firstChunk + i, pieces.at(i));
    // Chunks after the change have moved, so the old sums no longer match their indexes.
    rebuildTrees();
}
