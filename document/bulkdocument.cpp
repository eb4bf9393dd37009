// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/bulkdocument.h"

#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>

// The build writes the toolkit's private structures as they are laid out in
// this one release; with the headers of any other it is left out.
#if QT_VERSION == QT_VERSION_CHECK(5, 15, 8)

#include <QtGui/private/qfragmentmap_p.h>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextformat_p.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace {

// A member the toolkit keeps private, reached through a pointer to it that an
// explicit instantiation may name (such a name is not checked for access).
template <typename Tag, typename Tag::Type member>
struct PrivateMember
{
    friend typename Tag::Type memberPointer(Tag) { return member; }
};

struct DocumentText
{
    using Type = QString QTextDocumentPrivate::*;
    friend Type memberPointer(DocumentText);
};
struct DocumentCursors
{
    using Type = QSet<QTextCursorPrivate *> QTextDocumentPrivate::*;
    friend Type memberPointer(DocumentCursors);
};
struct FragmentTree
{
    using Type = QFragmentMapData<QTextFragmentData> QFragmentMap<QTextFragmentData>::*;
    friend Type memberPointer(FragmentTree);
};
struct BlockTree
{
    using Type = QFragmentMapData<QTextBlockData> QFragmentMap<QTextBlockData>::*;
    friend Type memberPointer(BlockTree);
};

template struct PrivateMember<DocumentText, &QTextDocumentPrivate::text>;
template struct PrivateMember<DocumentCursors, &QTextDocumentPrivate::cursors>;
template struct PrivateMember<FragmentTree, &QFragmentMap<QTextFragmentData>::data>;
template struct PrivateMember<BlockTree, &QFragmentMap<QTextBlockData>::data>;

QFragmentMapData<QTextFragmentData> &tree(QTextDocumentPrivate::FragmentMap &map)
{
    return map.*memberPointer(FragmentTree());
}
QFragmentMapData<QTextBlockData> &tree(QTextDocumentPrivate::BlockMap &map)
{
    return map.*memberPointer(BlockTree());
}
const QFragmentMapData<QTextFragmentData> &tree(const QTextDocumentPrivate::FragmentMap &map)
{
    return map.*memberPointer(FragmentTree());
}
const QFragmentMapData<QTextBlockData> &tree(const QTextDocumentPrivate::BlockMap &map)
{
    return map.*memberPointer(BlockTree());
}

static_assert(sizeof(QTextFragmentData) == 32 && sizeof(QTextBlockData) == 72,
              "the text document's nodes are not laid out as in the release this was written for");

// The trees' colours, as QFragmentMapData numbers them.
constexpr quint32 red = 0;
constexpr quint32 black = 1;

// A paragraph of the text: where it starts, how long it is without its end.
struct Paragraph
{
    int start;
    int length;
};

bool endsParagraph(QChar c)
{
    const ushort u = c.unicode();
    if (u > '\r' && u < 0x2029)
        return false;
    return u == '\n' || u == '\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

// The text's paragraphs as QTextCursor::insertText cuts it (a line feed, a
// lone carriage return, CR LF, U+2029 and the frame marks U+FDD0 and U+FDD1
// each end one), the last one after the last end, perhaps empty.
std::vector<Paragraph> paragraphsOf(const QString &text)
{
    std::vector<Paragraph> paragraphs;
    // Room for lines of 8 characters on average, pages of it only taken once
    // written: as it grew, a vector would leave its smaller copies in the heap.
    paragraphs.reserve(size_t(text.size() / 8 + 1));
    const QChar *units = text.constData();
    const int size = text.size();
    int start = 0;
    for (int i = 0; i < size; ++i) {
        if (!endsParagraph(units[i]))
            continue;
        paragraphs.push_back({start, i - start});
        if (units[i] == QLatin1Char('\r') && i + 1 < size && units[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    paragraphs.push_back({start, size - start});
    return paragraphs;
}

// Runs work(part) for each of `parts` parts, in threads of their own but the
// last, which runs in this one (as do those no thread could be had for).
template <class Work>
void inParallel(int parts, const Work &work)
{
    std::vector<std::thread> threads;
    for (int part = 0; part + 1 < parts; ++part) {
        try {
            threads.emplace_back(work, part);
        } catch (const std::system_error &) {
            work(part);
        }
    }
    work(parts - 1);
    for (std::thread &thread : threads)
        thread.join();
}

int partsFor(size_t items)
{
    constexpr size_t itemsPerPart = 256 * 1024;
    const size_t cores = qBound(1u, std::thread::hardware_concurrency(), 4u);
    return int(qBound(size_t(1), items / itemsPerPart, cores));
}

// Links nodes [first, end) of `nodes`, in position order, as a balanced tree
// below `parent` and returns its root; `sums` gets the subtree's sizes. Each
// node's two subtrees differ in size by at most one, so every path from the
// root ends at `redDepth` or one level deeper: the nodes on that deeper level
// are red, all others black, and every path has the same number of black ones.
// Up to `threads` threads link the subtrees.
template <class Node>
quint32 linkBalanced(Node *nodes, quint32 first, quint32 end, quint32 parent, int depth, int redDepth,
                     quint32 (&sums)[Node::size_array_max], int threads)
{
    for (quint32 &sum : sums)
        sum = 0;
    if (first == end)
        return 0;
    const quint32 middle = first + (end - first) / 2;
    Node &node = nodes[middle];
    quint32 left[Node::size_array_max];
    quint32 right[Node::size_array_max];
    const auto linkSide = [&](int side) {
        if (side == 0)
            node.left = linkBalanced(nodes, first, middle, middle, depth + 1, redDepth, left, threads / 2);
        else
            node.right = linkBalanced(nodes, middle + 1, end, middle, depth + 1, redDepth, right, threads - threads / 2);
    };
    if (threads > 1) {
        inParallel(2, linkSide);
    } else {
        linkSide(0);
        linkSide(1);
    }
    node.parent = parent;
    node.color = depth == redDepth ? red : black;
    for (int field = 0; field < Node::size_array_max; ++field) {
        node.size_left_array[field] = left[field];
        sums[field] = left[field] + node.size_array[field] + right[field];
    }
    return middle;
}

// Makes nodes 1..count of `nodes`, filled in position order, the tree of
// `data`, whose old nodes it frees. Node 0 is the tree's header.
template <class Node>
void replaceTree(QFragmentMapData<Node> &data, Node *nodes, quint32 count)
{
    std::memcpy(static_cast<void *>(nodes), data.fragments, sizeof(Node));
    int redDepth = 0;
    while ((quint64(2) << redDepth) <= quint64(count) + 1)
        ++redDepth;
    quint32 sums[Node::size_array_max];
    const quint32 root = linkBalanced(nodes, 1, count + 1, 0, 0, redDepth, sums, partsFor(count));
    std::free(data.fragments);
    data.fragments = nodes;
    data.head->root = root;
    data.head->node_count = count;
    data.head->allocated = count + 1;
    data.head->freelist = count + 1;
}

// Asks for the memory at `data` to be backed by huge pages, which it is about
// to be filled with: a large document's nodes would otherwise take a page fault
// every 4 KB, which costs more than filling them.
void preferHugePages(void *data, size_t bytes)
{
    constexpr uintptr_t hugePage = 2 * 1024 * 1024;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(hugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

template <class Node>
Node *allocateNodes(quint32 count)
{
    const size_t bytes = (size_t(count) + 1) * sizeof(Node);
    void *nodes = std::malloc(bytes);
    if (nodes)
        preferHugePages(nodes, bytes);
    return static_cast<Node *>(nodes);
}

// Where the nodes of a document's paragraphs go, and what they hold.
struct Nodes
{
    const std::vector<Paragraph> &paragraphs;
    QTextFragmentData *fragments;
    QTextBlockData *blocks;
    int textStart; // in the buffer
    int separatorsStart;
    int textFormat;
    int blockFormat;
    int revision; // the edit's
    size_t keeper; // the paragraph that keeps its revision
    int keptRevision;
    int *lengths; // of the paragraphs, when asked for
};

// Inserting a paragraph end at the end of a paragraph leaves the paragraph's
// revision to the one of the two that is not empty, and gives the other the
// edit's: the first paragraph with text keeps the revision of the document's
// one paragraph, or the last one when none before it has text.
size_t keeperOfRevision(const std::vector<Paragraph> &paragraphs)
{
    const size_t last = paragraphs.size() - 1;
    for (size_t b = 0; b < last; ++b) {
        if (paragraphs[b].length > 0)
            return b;
    }
    return last;
}

// Fills the nodes of paragraphs [first, end), whose first fragment is `f`
// (counted from 1).
void fillNodes(const Nodes &nodes, size_t first, size_t end, quint32 f)
{
    const size_t last = nodes.paragraphs.size() - 1;
    const auto addFragment = [&](int stringPosition, int length) {
        QTextFragmentData &fragment = nodes.fragments[f++];
        fragment.size_array[0] = quint32(length);
        fragment.stringPosition = stringPosition;
        fragment.format = nodes.textFormat;
    };
    for (size_t b = first; b < end; ++b) {
        const Paragraph &paragraph = nodes.paragraphs[b];
        if (paragraph.length > 0)
            addFragment(nodes.textStart + paragraph.start, paragraph.length);
        if (b < last)
            addFragment(nodes.separatorsStart + int(b), 1);
        QTextBlockData &block = nodes.blocks[b + 1];
        block.initialize();
        block.size_array[0] = quint32(paragraph.length) + 1;
        block.size_array[1] = 1;
        block.size_array[2] = 1;
        block.format = nodes.blockFormat;
        block.revision = b == nodes.keeper ? nodes.keptRevision : nodes.revision;
        if (nodes.lengths)
            nodes.lengths[b] = paragraph.length + 1;
    }
}

// Fills the nodes of all paragraphs, parts of them in threads of their own:
// most of the time goes to the first touch of the memory they take.
void fillInParallel(const Nodes &nodes)
{
    const size_t count = nodes.paragraphs.size();
    const int parts = partsFor(count);
    std::vector<size_t> starts;
    std::vector<quint32> firstFragments;
    quint32 f = 1;
    for (size_t part = 0; part <= size_t(parts); ++part) {
        const size_t start = count * part / size_t(parts);
        if (part > 0) {
            for (size_t b = starts.back(); b < start; ++b)
                f += (nodes.paragraphs[b].length > 0) + (b + 1 < count);
        }
        starts.push_back(start);
        firstFragments.push_back(f);
    }
    inParallel(parts, [&](int part) {
        fillNodes(nodes, starts[size_t(part)], starts[size_t(part) + 1], firstFragments[size_t(part)]);
    });
}

bool isFresh(const QTextDocument &document, QTextDocumentPrivate &d)
{
    if (document.isUndoRedoEnabled() || d.layout() || d.isInEditBlock() || document.maximumBlockCount() > 0
        || !(d.*memberPointer(DocumentCursors())).isEmpty())
        return false;
    if (d.fragmentMap().numNodes() != 1 || d.blockMap().numNodes() != 1 || d.length() != 1)
        return false;
    const QTextBlockData *block = d.blockMap().fragment(d.blockMap().firstNode());
    return !block->layout && !block->userData;
}

// Whether the text would be longer than a document can hold.
bool tooLong(const QString &buffer, const QString &text, size_t separators)
{
    constexpr qint64 longest = (qint64(1) << 30) - 64;
    return qint64(buffer.size()) + text.size() + qint64(separators) > longest;
}

// `owner`, when given, holds `text` and is emptied once the buffer has its copy.
bool buildDirectly(QTextDocument *document, const QString &text, QVector<int> *paragraphLengths = nullptr,
                   QString *owner = nullptr)
{
    QTextDocumentPrivate *d = document->docHandle();
    if (!d || !isFresh(*document, *d))
        return false;
    if (text.isEmpty()) {
        d->beginEditBlock();
        d->endEditBlock();
        if (paragraphLengths)
            *paragraphLengths = {1};
        if (owner)
            *owner = QString();
        return true;
    }
    const std::vector<Paragraph> paragraphs = paragraphsOf(text);
    const quint32 separators = quint32(paragraphs.size() - 1);
    QString &buffer = d->*memberPointer(DocumentText());
    if (tooLong(buffer, text, separators))
        return false;

    QTextDocumentPrivate::FragmentMap &fragmentMap = d->fragmentMap();
    QTextDocumentPrivate::BlockMap &blockMap = d->blockMap();
    const QTextFragmentData lastFragment = *fragmentMap.fragment(fragmentMap.firstNode());
    const QTextBlockData firstBlock = *blockMap.fragment(blockMap.firstNode());

    // The formats a cursor at the start of the document would give the text.
    QTextFormatCollection *formats = d->formatCollection();
    QTextCharFormat charFormat = formats->charFormat(d->blockCharFormatIndex(blockMap.firstNode()));
    charFormat.clearProperty(QTextFormat::ObjectIndex);
    charFormat.clearProperty(QTextFormat::ObjectType);
    const int textFormat = formats->indexForFormat(charFormat);
    const int blockFormat = formats->indexForFormat(formats->blockFormat(firstBlock.format));

    quint32 fragmentCount = separators + 1;
    for (const Paragraph &paragraph : paragraphs)
        fragmentCount += paragraph.length > 0;
    const quint32 blockCount = separators + 1;
    auto *fragments = allocateNodes<QTextFragmentData>(fragmentCount);
    auto *blocks = allocateNodes<QTextBlockData>(blockCount);
    if (!fragments || !blocks) {
        std::free(fragments);
        std::free(blocks);
        return false;
    }

    // The buffer as insertText leaves it: the text after what it held, then a
    // paragraph separator for each end of a paragraph.
    const int textStart = buffer.size();
    QString filled(textStart + text.size() + int(separators), Qt::Uninitialized);
    QChar *units = filled.data();
    preferHugePages(units, size_t(filled.size()) * sizeof(QChar));
    std::memcpy(static_cast<void *>(units), buffer.constData(), size_t(textStart) * sizeof(QChar));
    const int separatorsStart = textStart + text.size();
    std::memcpy(static_cast<void *>(units + textStart), text.constData(), size_t(text.size()) * sizeof(QChar));
    std::fill(units + separatorsStart, units + filled.size(), QChar(QChar::ParagraphSeparator));
    if (owner)
        *owner = QString();
    if (paragraphLengths)
        paragraphLengths->resize(int(paragraphs.size()));

    d->beginEditBlock();
    const int revision = document->revision();
    buffer = std::move(filled);

    const Nodes nodes{paragraphs, fragments, blocks, textStart, separatorsStart, textFormat, blockFormat,
                      revision, keeperOfRevision(paragraphs), firstBlock.revision,
                      paragraphLengths ? paragraphLengths->data() : nullptr};
    fillInParallel(nodes);
    QTextFragmentData &last = fragments[fragmentCount];
    last.size_array[0] = 1;
    last.stringPosition = lastFragment.stringPosition;
    last.format = lastFragment.format;
    blocks[1].format = firstBlock.format;
    blocks[1].userState = firstBlock.userState;
    blocks[1].hidden = firstBlock.hidden;

    replaceTree(tree(fragmentMap), fragments, fragmentCount);
    replaceTree(tree(blockMap), blocks, blockCount);
    if (separators > 0)
        d->needsEnsureMaximumBlockCount = true;
    d->endEditBlock();
    return true;
}

// The nodes of a map in position order.
template <class Map, class Visit>
void forEachNode(const Map &map, Visit visit)
{
    for (quint32 n = quint32(map.firstNode()); n; n = map.next(n))
        visit(n);
}

template <class Node>
struct TreeCheck
{
    const QFragmentMapData<Node> &data;
    QString fault;
    quint32 reached = 0;

    // The black height of the subtree at `n`, whose sizes go to `sums`.
    int check(quint32 n, quint32 parent, int depth, quint32 (&sums)[Node::size_array_max])
    {
        for (quint32 &sum : sums)
            sum = 0;
        if (!n || !fault.isEmpty())
            return 1;
        if (n >= data.head->allocated || depth > 128 || ++reached > data.head->node_count) {
            fault = QStringLiteral("node %1 is outside the tree or in a cycle").arg(n);
            return 1;
        }
        const Node &node = data.F(n);
        if (node.parent != parent)
            fault = QStringLiteral("node %1 has parent %2, not %3").arg(n).arg(node.parent).arg(parent);
        else if (node.color != red && node.color != black)
            fault = QStringLiteral("node %1 has colour %2").arg(n).arg(node.color);
        else if (node.color == red && ((node.left && data.F(node.left).color == red)
                                       || (node.right && data.F(node.right).color == red)))
            fault = QStringLiteral("red node %1 has a red child").arg(n);
        quint32 left[Node::size_array_max];
        quint32 right[Node::size_array_max];
        const int leftHeight = check(node.left, n, depth + 1, left);
        const int rightHeight = check(node.right, n, depth + 1, right);
        if (!fault.isEmpty())
            return 1;
        if (leftHeight != rightHeight)
            fault = QStringLiteral("node %1 has black heights %2 and %3").arg(n).arg(leftHeight).arg(rightHeight);
        for (int field = 0; field < Node::size_array_max; ++field) {
            if (node.size_left_array[field] != left[field])
                fault = QStringLiteral("node %1 keeps %2 as the size of its left subtree, which is %3")
                            .arg(n).arg(node.size_left_array[field]).arg(left[field]);
            sums[field] = left[field] + node.size_array[field] + right[field];
        }
        return leftHeight + (node.color == black ? 1 : 0);
    }
};

template <class Node>
QString faultOf(const QFragmentMapData<Node> &data, const char *name)
{
    TreeCheck<Node> check{data, QString()};
    quint32 sums[Node::size_array_max];
    const quint32 root = data.head->root;
    if (root && data.F(root).color != black)
        check.fault = QStringLiteral("the root is red");
    else
        check.check(root, 0, 0, sums);
    if (check.fault.isEmpty() && check.reached != data.head->node_count)
        check.fault = QStringLiteral("%1 nodes reached of %2").arg(check.reached).arg(data.head->node_count);
    if (check.fault.isEmpty() && data.head->freelist > data.head->allocated)
        check.fault = QStringLiteral("the free list starts beyond the nodes");
    return check.fault.isEmpty() ? QString() : QStringLiteral("%1 tree: %2").arg(QLatin1String(name), check.fault);
}

QString differenceInFragments(const QTextDocumentPrivate &a, const QTextDocumentPrivate &b)
{
    const QTextDocumentPrivate::FragmentMap &ma = a.fragmentMap();
    const QTextDocumentPrivate::FragmentMap &mb = b.fragmentMap();
    if (ma.numNodes() != mb.numNodes())
        return QStringLiteral("%1 fragments against %2").arg(ma.numNodes()).arg(mb.numNodes());
    quint32 nb = quint32(mb.firstNode());
    int index = 0;
    int position = 0;
    QString difference;
    forEachNode(ma, [&](quint32 na) {
        const QTextFragmentData &fa = *ma.fragment(na);
        const QTextFragmentData &fb = *mb.fragment(nb);
        if (difference.isEmpty()
            && (int(ma.position(na)) != position || int(mb.position(nb)) != position
                || fa.size_array[0] != fb.size_array[0] || fa.stringPosition != fb.stringPosition
                || fa.format != fb.format)) {
            difference = QStringLiteral("fragment %1 at %2: size %3/%4, string position %5/%6, format %7/%8")
                             .arg(index).arg(position).arg(fa.size_array[0]).arg(fb.size_array[0])
                             .arg(fa.stringPosition).arg(fb.stringPosition).arg(fa.format).arg(fb.format);
        }
        position += int(fa.size_array[0]);
        ++index;
        nb = mb.next(nb);
    });
    return difference;
}

QString differenceInBlocks(const QTextDocumentPrivate &a, const QTextDocumentPrivate &b)
{
    const QTextDocumentPrivate::BlockMap &ma = a.blockMap();
    const QTextDocumentPrivate::BlockMap &mb = b.blockMap();
    if (ma.numNodes() != mb.numNodes())
        return QStringLiteral("%1 blocks against %2").arg(ma.numNodes()).arg(mb.numNodes());
    quint32 nb = quint32(mb.firstNode());
    int index = 0;
    int position = 0;
    QString difference;
    forEachNode(ma, [&](quint32 na) {
        const QTextBlockData &ba = *ma.fragment(na);
        const QTextBlockData &bb = *mb.fragment(nb);
        bool same = int(ma.position(na)) == position && int(mb.position(nb)) == position && ba.format == bb.format
                    && ba.revision == bb.revision && ba.userState == bb.userState && ba.hidden == bb.hidden
                    && !ba.layout == !bb.layout && !ba.userData == !bb.userData;
        for (int field = 0; field < QTextBlockData::size_array_max; ++field)
            same = same && ba.size_array[field] == bb.size_array[field];
        if (difference.isEmpty() && !same) {
            difference = QStringLiteral("block %1 at %2: size %3/%4, lines %5/%6, format %7/%8, revision %9/%10")
                             .arg(index).arg(position).arg(ba.size_array[0]).arg(bb.size_array[0])
                             .arg(ba.size_array[1]).arg(bb.size_array[1]).arg(ba.format).arg(bb.format)
                             .arg(ba.revision).arg(bb.revision);
        }
        position += int(ba.size_array[0]);
        ++index;
        nb = mb.next(nb);
    });
    return difference;
}

QString differenceInFormats(const QTextDocumentPrivate &a, const QTextDocumentPrivate &b)
{
    const QTextFormatCollection *fa = a.formatCollection();
    const QTextFormatCollection *fb = b.formatCollection();
    if (fa->numFormats() != fb->numFormats())
        return QStringLiteral("%1 formats against %2").arg(fa->numFormats()).arg(fb->numFormats());
    for (int i = 0; i < fa->numFormats(); ++i) {
        if (!(fa->format(i) == fb->format(i)))
            return QStringLiteral("format %1 differs").arg(i);
    }
    return QString();
}

QString differenceInDocuments(const QTextDocument &a, const QTextDocument &b)
{
    const auto differ = [](const char *what, qint64 x, qint64 y) {
        return QStringLiteral("%1 %2 against %3").arg(QLatin1String(what)).arg(x).arg(y);
    };
    if (a.revision() != b.revision())
        return differ("revision", a.revision(), b.revision());
    if (a.blockCount() != b.blockCount())
        return differ("block count", a.blockCount(), b.blockCount());
    if (a.characterCount() != b.characterCount())
        return differ("character count", a.characterCount(), b.characterCount());
    if (a.isModified() != b.isModified())
        return differ("modified", a.isModified(), b.isModified());
    if (a.availableUndoSteps() != b.availableUndoSteps() || a.availableRedoSteps() != b.availableRedoSteps())
        return differ("undo steps", a.availableUndoSteps(), b.availableUndoSteps());
    if (a.toPlainText() != b.toPlainText())
        return QStringLiteral("the plain texts differ");
    return QString();
}

} // namespace

bool buildPlainDocument(QTextDocument *document, const QString &text)
{
    return bulkBuildAvailable() && buildDirectly(document, text);
}

bool buildPlainDocument(QTextDocument *document, QString &&text, QVector<int> *paragraphLengths)
{
    return bulkBuildAvailable() && buildDirectly(document, text, paragraphLengths, &text);
}

bool bulkBuildAvailable()
{
    static const bool available = [] {
        if (qstrcmp(qVersion(), QT_VERSION_STR) != 0)
            return false;
        const QString sample = QStringLiteral("\nشیر\u200Cها\r\nb\rc\u2029d\uFDD0e\uFDD1\n\nlast").repeated(3);
        QTextDocument built;
        QTextDocument typed;
        built.setUndoRedoEnabled(false);
        typed.setUndoRedoEnabled(false);
        typeIn(&typed, sample);
        return buildDirectly(&built, sample) && treeFault(built).isEmpty()
               && structuralDifference(built, typed).isEmpty();
    }();
    return available;
}

QString structuralDifference(const QTextDocument &a, const QTextDocument &b)
{
    const QTextDocumentPrivate *da = a.docHandle();
    const QTextDocumentPrivate *db = b.docHandle();
    if (da->buffer() != db->buffer())
        return QStringLiteral("the text buffers differ");
    for (const QString &difference : {differenceInFragments(*da, *db), differenceInBlocks(*da, *db),
                                      differenceInFormats(*da, *db), differenceInDocuments(a, b)}) {
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

QString treeFault(const QTextDocument &document)
{
    const QTextDocumentPrivate *d = document.docHandle();
    QString fault = faultOf(tree(d->fragmentMap()), "fragment");
    if (fault.isEmpty())
        fault = faultOf(tree(d->blockMap()), "block");
    if (fault.isEmpty() && d->fragmentMap().length() != d->blockMap().length())
        fault = QStringLiteral("the fragments hold %1 characters, the blocks %2")
                    .arg(d->fragmentMap().length()).arg(d->blockMap().length());
    return fault;
}

#else

bool buildPlainDocument(QTextDocument *, const QString &)
{
    return false;
}

bool buildPlainDocument(QTextDocument *, QString &&, QVector<int> *)
{
    return false;
}

bool bulkBuildAvailable()
{
    return false;
}

QString structuralDifference(const QTextDocument &, const QTextDocument &)
{
    return QStringLiteral("not built for this toolkit");
}

QString treeFault(const QTextDocument &)
{
    return QStringLiteral("not built for this toolkit");
}

#endif

void typeIn(QTextDocument *document, const QString &text)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}
