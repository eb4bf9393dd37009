#ifndef KIVO_PARAGRAPHINDEX_H
#define KIVO_PARAGRAPHINDEX_H

#include <QtGlobal>

#include <vector>

// What the editor's layout keeps of one paragraph.
struct ParagraphRecord
{
    qreal height = 0;
    int length = 0;         // in characters, with the paragraph separator
    quint32 laidOutIn = 0;  // the layout generation, 0 for an estimated height
};

// The records of all paragraphs of a document, in order, such that the top of a
// paragraph, the paragraph at a height and a change of one record take
// logarithmic time, and replacing a range of paragraphs by others costs in
// proportion to the paragraphs involved, not to the document.
//
// Records are kept in chunks of a few hundred; a Fenwick tree over the chunks
// sums their paragraph counts and heights. Heights are kept to 1/64 pixel and
// summed as integers, so that a top is exact however many heights changed
// before it.
class ParagraphIndex
{
public:
    void assign(const std::vector<ParagraphRecord> &records);
    // Replaces `removedCount` records from `first` on by `inserted`.
    void replace(int first, int removedCount, const std::vector<ParagraphRecord> &inserted);

    int size() const { return recordCount; }
    const ParagraphRecord &at(int paragraph) const;
    void set(int paragraph, const ParagraphRecord &record);
    // Calls `update` on every record, in order, for a change of all of them.
    template <typename Update>
    void updateAll(Update update);

    // Of the paragraph `paragraph`, which may be size() for the end.
    qreal top(int paragraph) const;
    qreal total() const;
    // The paragraph whose height range holds `y`: the first one whose bottom
    // is below `y`, the last one below the bottom, 0 when there are none.
    int paragraphAt(qreal y) const;

    // The height as it is kept: to 1/64 pixel, and not negative.
    static qreal roundedHeight(qreal height);

private:
    struct Chunk
    {
        std::vector<ParagraphRecord> records;
        qint64 heightUnits = 0;
    };
    struct Sums
    {
        int count = 0;
        qint64 heightUnits = 0;
    };
    struct Place
    {
        int chunk = 0;
        int offset = 0;        // within the chunk
        qint64 unitsBefore = 0; // of the chunks before it
    };

    Place locate(int paragraph) const;
    void replaceChunks(int firstChunk, int lastChunk, std::vector<ParagraphRecord> &&records);
    void addToChunk(int chunk, int countDelta, qint64 unitsDelta);
    void recountAll();
    void rebuildTree();

    std::vector<Chunk> chunks;
    std::vector<Sums> tree; // Fenwick tree over the chunks, 1-based
    int recordCount = 0;
};

template <typename Update>
void ParagraphIndex::updateAll(Update update)
{
    for (Chunk &chunk : chunks) {
        for (ParagraphRecord &record : chunk.records)
            update(record);
    }
    recountAll();
}

#endif
