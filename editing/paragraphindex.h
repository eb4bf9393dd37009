// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHINDEX_H
#define KIVO_PARAGRAPHINDEX_H

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// What the editor's layout knows of each paragraph of a document, with the
// paragraphs' heights summed: the top of a paragraph, the paragraph at a
// height, and inserting or removing paragraphs anywhere all take time
// logarithmic in the number of paragraphs. Paragraphs go in chunks of a few
// hundred, with a Fenwick tree over the chunks' heights and counts. A chunk of
// paragraphs that were never laid out keeps only their lengths, in a byte or
// two each: most of a large document is never laid out.
class ParagraphIndex
{
public:
    static constexpr float unknownWidth = -1;

    struct Paragraph
    {
        Paragraph()
            : stamp(0)
            , singleLine(false)
            , partial(false)
            , readied(false)
        {
        }
        // Lengths in the toolkit's text layout are whole 64ths of a pixel, which a
        // float holds exactly up to 2^18 pixels.
        float height = 0;
        float width = unknownWidth; // of its widest line; unknown while its height is estimated
        int length = 0;             // to estimate its height without the document
        quint32 shapedWith = 0;     // the key generation its kept glyphs were shaped in
        quint32 stamp : 29;         // the generation it was laid out in
        quint32 singleLine : 1;
        quint32 partial : 1; // its last lines are still to be laid out
        quint32 readied : 1; // its text analysed ahead, not laid out since
    };

    // The height a paragraph not laid out counts with, from its length.
    struct Estimate
    {
        qreal lineHeight = 0;
        qreal charWidth = 0;
        qreal lineWidth = 1;
        bool wraps = true;
        qreal heightOf(int length) const;
    };

    // Paragraphs 0 to count - 1, each as `make(number)` gives it, those not laid
    // out counted with `estimate`.
    template <typename Make> void assign(const Estimate &estimate, int count, Make make)
    {
        setEstimate(estimate);
        chunks = chunked(count, make);
        rebuildTrees();
    }
    void assign(const Estimate &estimate, const QVector<Paragraph> &paragraphs);
    // Paragraphs 0 to count - 1, none laid out, of the lengths `lengthOf(number)`
    // gives, in order.
    template <typename LengthOf> void assignLengths(const Estimate &estimate, int count, LengthOf lengthOf)
    {
        setEstimate(estimate);
        chunks.clear();
        chunks.reserve(count / chunkSize + 1);
        int lengths[chunkSize];
        for (int start = 0; start < count; start += chunkSize) {
            const int end = qMin(count, start + chunkSize);
            for (int number = start; number < end; ++number)
                lengths[number - start] = lengthOf(number);
            chunks.append(plainChunk(lengths, end - start));
        }
        rebuildTrees();
    }
    // The same for lengths all known already, in threads of their own.
    void assignLengths(const Estimate &estimate, const int *lengths, int count);

    int size() const { return count; }
    Paragraph at(int number) const;
    Paragraph &edit(int number); // everything but the height
    void setHeight(int number, qreal height);
    qreal top(int number) const;
    qreal total() const;
    int blockAt(qreal y) const;
    void replace(int first, int removed, const QVector<Paragraph> &inserted);
    // The widest of all paragraphs' widths, or 0; only chunks changed since
    // the last call are looked through again.
    qreal widestWidth() const;

    template <typename Visit> void forEach(Visit visit) const
    {
        for (const Chunk &chunk : chunks) {
            if (chunk.isPlain()) {
                const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
                for (int i = 0; i < chunk.count; ++i)
                    visit(plainParagraph(nextLength(&lengths)));
            } else {
                for (const Paragraph &paragraph : chunk.paragraphs)
                    visit(paragraph);
            }
        }
    }

    // Every paragraph gets `newHeight(paragraph)` as its height, which may also
    // change the paragraph; those not laid out since they were counted with
    // an estimate are counted with `estimate` instead, so `newHeight` must give
    // them that.
    template <typename NewHeight> void setHeights(const Estimate &estimate, NewHeight newHeight)
    {
        setEstimate(estimate);
        for (Chunk &chunk : chunks) {
            chunk.height = 0;
            chunk.widestKnown = false;
            if (chunk.isPlain()) {
                const uchar *lengths = reinterpret_cast<const uchar *>(chunk.lengths.constData());
                for (int i = 0; i < chunk.count; ++i)
                    chunk.height += estimatedHeight(nextLength(&lengths));
                continue;
            }
            bool plain = true;
            for (Paragraph &paragraph : chunk.paragraphs) {
                paragraph.height = newHeight(paragraph);
                chunk.height += paragraph.height;
                plain = plain && isPlain(paragraph);
            }
            if (plain)
                compact(chunk);
        }
        rebuildTrees();
    }

private:
    static constexpr int chunkSize = 512;
    struct Chunk
    {
        QVector<Paragraph> paragraphs; // empty while the chunk is plain
        QByteArray lengths;            // while plain: those of its paragraphs, 7 bits a byte
        int count = 0;
        qreal height = 0;
        mutable qreal widest = 0; // of its paragraphs' widths, while widestKnown
        mutable bool widestKnown = false;
        bool isPlain() const { return paragraphs.isEmpty(); }
    };

    static int nextLength(const uchar **lengths)
    {
        quint32 length = 0;
        for (int shift = 0;; shift += 7) {
            const uchar byte = *(*lengths)++;
            length |= quint32(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return int(length);
        }
    }
    void setEstimate(const Estimate &estimate);
    float estimatedHeight(int length) const
    {
        return length < shortLengths ? shortHeights[length] : float(current.heightOf(length));
    }
    Paragraph plainParagraph(int length) const;
    bool isPlain(const Paragraph &paragraph) const;
    void compact(Chunk &chunk) const;
    Chunk plainChunk(const int *lengths, int count) const;
    QVector<Paragraph> paragraphsOf(const Chunk &chunk) const;
    Chunk &detailed(int chunk);
    int chunkOf(int number, int *offset) const;
    void rebuildTrees();

    template <typename Make> QVector<Chunk> chunked(int total, Make make) const
    {
        QVector<Chunk> result;
        result.reserve(total / chunkSize + 1);
        for (int start = 0; start < total; start += chunkSize) {
            Chunk chunk;
            const int end = qMin(total, start + chunkSize);
            chunk.count = end - start;
            chunk.paragraphs.reserve(end - start);
            bool plain = true;
            for (int number = start; number < end; ++number) {
                chunk.paragraphs.append(make(number));
                const Paragraph &paragraph = chunk.paragraphs.constLast();
                chunk.height += paragraph.height;
                chunk.widest = qMax<qreal>(chunk.widest, paragraph.width);
                plain = plain && isPlain(paragraph);
            }
            chunk.widestKnown = true;
            if (plain)
                compact(chunk);
            result.append(chunk);
        }
        return result;
    }

    // Most paragraphs are short: their estimates are worked out once per length.
    static constexpr int shortLengths = 256;
    Estimate current;
    float shortHeights[shortLengths] = {};
    QVector<Chunk> chunks;
    QVector<qreal> heightTree;
    QVector<int> countTree;
    int count = 0;
};

#endif
