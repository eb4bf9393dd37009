// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/bulkdocument.h"

#include "document/parallel.h"
#include "document/qtrelease.h"

#include <algorithm>

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>
#include <QtGlobal>

namespace {

void copyRawTextThroughParagraphs(const QTextDocument &document, int from, int to, QChar *out)
{
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = block.position();
        const QString text = block.text();
        const int first = qMax(from, start) - start;
        const int last = qMin(to - start, text.size());
        if (last > first)
            out = std::copy(text.constData() + first, text.constData() + last, out);
        if (start + text.size() < to && start + text.size() >= from)
            *out++ = QChar(QChar::ParagraphSeparator);
    }
}

} // namespace

// The build writes the toolkit's private structures as they are laid out in
// this one release.
#if QT_VERSION == KIVO_PRIVATE_QT_RELEASE

#include <QtGui/private/qfragmentmap_p.h>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextformat_p.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The revision a built document had when the build left it: as long as it has
// it still, its buffer holds its raw text in order. (The toolkit counts every
// change of the text in the revision, which never goes back.)
constexpr char builtRevision[] = "kivoBuiltRevision";

static_assert(sizeof(QTextFragmentData) == 32 && sizeof(QTextBlockData) == 72,
              "the text document's nodes are not laid out as in the release this was written for");

// The trees' colours, as QFragmentMapData numbers them.
constexpr quint32 red = 0;
constexpr quint32 black = 1;

bool endsParagraph(QChar c)
{
    const ushort u = c.unicode();
    if (u > '\r' && u < 0x2029)
        return false;
    return u == '\n' || u == '\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

// Calls paragraph(start, length, endLength) for each paragraph that begins in
// units [from, to) of `units` and ends there, as QTextCursor::insertText cuts
// a text (a line feed, a lone carriage return, CR LF, U+2029 and the frame
// marks U+FDD0 and U+FDD1 each end one), and returns where the paragraph after
// the last of them begins.
template <class Visit>
int forEachEndedParagraph(const QChar *units, int from, int to, int size, Visit paragraph)
{
    int start = from;
    for (int i = from; i < to; ++i) {
        if (!endsParagraph(units[i]))
            continue;
        const bool crLf = units[i] == QLatin1Char('\r') && i + 1 < size && units[i + 1] == QLatin1Char('\n');
        paragraph(start, i - start, crLf ? 2 : 1);
        start = i + (crLf ? 2 : 1);
        i = start - 1;
    }
    return start;
}

// A part of the text that begins with a paragraph and, but for the last,
// ends with a paragraph's end; what a first pass over it found.
struct TextPart
{
    int from = 0;
    int to = 0;
    quint32 ends = 0;          // of paragraphs
    int endUnits = 0;          // what its paragraphs' ends take of the text
    quint32 withText = 0;      // paragraphs with text, the text's last one included
    qint64 firstWithText = -1; // of its paragraphs with an end, counted from its first
    // Where its paragraphs and fragments begin among the nodes, counted from 1.
    quint32 firstBlock = 1;
    quint32 firstFragment = 1;
    int packedFrom = 0; // where its text begins in the buffer, each end one separator
    int packedSize() const { return to - from - endUnits + int(ends); }
};

// Cuts the text into parts for threads of their own, each beginning with a
// paragraph, and counts their paragraphs.
std::vector<TextPart> partsOf(const QChar *units, int size)
{
    // A paragraph that runs past where a part would end makes it longer; the
    // part that reaches the end holds the last paragraph, and is the last.
    const int most = partsFor(size_t(size), 1024 * 1024);
    std::vector<TextPart> cut;
    for (int from = 0, k = 1; from < size || cut.empty(); ++k) {
        int to = size;
        if (k < most) {
            to = qMax(from, int(qint64(size) * k / most));
            while (to < size
                   && (!endsParagraph(units[to])
                       || (units[to] == QLatin1Char('\r') && to + 1 < size && units[to + 1] == QLatin1Char('\n'))))
                ++to;
            to = qMin(size, to + 1);
        }
        TextPart part;
        part.from = from;
        part.to = to;
        cut.push_back(part);
        from = to;
    }
    const int parts = int(cut.size());
    inParallel(parts, [&](int k) {
        TextPart &part = cut[size_t(k)];
        const int next = forEachEndedParagraph(units, part.from, part.to, size, [&part](int, int length, int end) {
            if (length > 0) {
                if (part.firstWithText < 0)
                    part.firstWithText = part.ends;
                ++part.withText;
            }
            ++part.ends;
            part.endUnits += end;
        });
        if (k + 1 == parts && next < size)
            ++part.withText;
    });
    quint32 block = 1;
    quint32 fragment = 1;
    int packed = 0;
    for (TextPart &part : cut) {
        part.firstBlock = block;
        part.firstFragment = fragment;
        part.packedFrom = packed;
        block += part.ends;
        fragment += part.ends + part.withText;
        packed += part.packedSize();
    }
    return cut;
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
    const quint32 root = linkBalanced(nodes, 1, count + 1, 0, 0, redDepth, sums, partsFor(count, 256 * 1024));
    std::free(data.fragments);
    data.fragments = nodes;
    data.head->root = root;
    data.head->node_count = count;
    data.head->allocated = count + 1;
    data.head->freelist = count + 1;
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
    const QChar *text;
    int size;
    QTextFragmentData *fragments;
    QTextBlockData *blocks;
    int textFormat;
    int blockFormat;
    int revision;   // the edit's
    quint32 keeper; // the paragraph that keeps its revision, counted from 1
    int keptRevision;
    int *lengths; // of the paragraphs, when asked for
};

// Inserting a paragraph end at the end of a paragraph leaves the paragraph's
// revision to the one of the two that is not empty, and gives the other the
// edit's: the first paragraph with text keeps the revision of the document's
// one paragraph, or the last one when none before it has text.
quint32 keeperOfRevision(const std::vector<TextPart> &parts)
{
    for (const TextPart &part : parts) {
        if (part.firstWithText >= 0)
            return part.firstBlock + quint32(part.firstWithText);
    }
    return parts.back().firstBlock + parts.back().ends;
}

// Fills the nodes of the paragraphs of one part of the text, and writes their
// text to `packed`, each end a paragraph separator; `packed` may be where the
// part's text is.
void fillNodes(const Nodes &nodes, const TextPart &part, bool last, QChar *packed)
{
    quint32 f = part.firstFragment;
    quint32 b = part.firstBlock;
    int written = 0;
    const auto addText = [&](int at, int length) {
        if (length == 0)
            return;
        QTextFragmentData &fragment = nodes.fragments[f++];
        fragment.size_array[0] = quint32(length);
        fragment.stringPosition = part.packedFrom + written;
        fragment.format = nodes.textFormat;
        if (packed + written != nodes.text + at)
            std::memmove(static_cast<void *>(packed + written), nodes.text + at, size_t(length) * sizeof(QChar));
        written += length;
    };
    // Made whole and then copied: setting the revision, a bit field, in place
    // would read the fresh memory before it is written, which costs a second
    // page fault for every page.
    QTextBlockData block;
    std::memset(static_cast<void *>(&block), 0, sizeof block);
    block.initialize();
    block.size_array[1] = 1;
    block.size_array[2] = 1;
    block.format = nodes.blockFormat;
    const auto addBlock = [&](int length) {
        block.size_array[0] = quint32(length) + 1;
        block.revision = b == nodes.keeper ? nodes.keptRevision : nodes.revision;
        std::memcpy(static_cast<void *>(&nodes.blocks[b]), &block, sizeof block);
        if (nodes.lengths)
            nodes.lengths[b - 1] = length + 1;
        ++b;
    };
    const int next = forEachEndedParagraph(nodes.text, part.from, part.to, nodes.size, [&](int at, int length, int) {
        addText(at, length);
        QTextFragmentData &separator = nodes.fragments[f++];
        separator.size_array[0] = 1;
        separator.stringPosition = part.packedFrom + written;
        separator.format = nodes.textFormat;
        packed[written++] = QChar::ParagraphSeparator;
        addBlock(length);
    });
    if (last) {
        addText(next, nodes.size - next);
        addBlock(nodes.size - next);
    }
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

// Whether a buffer of this size is longer than a string can be.
bool tooLong(qint64 bufferSize)
{
    constexpr qint64 longest = (qint64(1) << 30) - 64;
    return bufferSize > longest;
}

// `owner`, when given, holds `text`: it becomes the buffer, or is emptied once the
// buffer has a copy.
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
    const std::vector<TextPart> parts = partsOf(text.constData(), text.size());
    quint32 separators = 0;
    quint32 fragmentCount = 1;
    for (const TextPart &part : parts) {
        separators += part.ends;
        fragmentCount += part.ends + part.withText;
    }
    QString &buffer = d->*memberPointer(DocumentText());
    qint64 packedText = 0;
    for (const TextPart &part : parts)
        packedText += part.packedSize();
    if (tooLong(packedText + buffer.size()))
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

    const quint32 blockCount = separators + 1;
    auto *fragments = allocateNodes<QTextFragmentData>(fragmentCount);
    auto *blocks = allocateNodes<QTextBlockData>(blockCount);
    if (!fragments || !blocks) {
        std::free(fragments);
        std::free(blocks);
        return false;
    }

    // The buffer holds the text with a paragraph separator in place of each
    // end, which is the document's raw text, and then what the document held.
    // insertText leaves the ends in the buffer and puts the separators and what
    // the document held elsewhere; but nothing reads a buffer other than where
    // its fragments point. A text with room enough becomes the buffer where it
    // stands, which spares a copy of it and the first touch of as much memory
    // again.
    const int size = text.size();
    const int documentStart = int(packedText); // what the document held
    const int bufferSize = documentStart + buffer.size();
    QString filled;
    const bool inPlace = owner && owner->isDetached() && owner->capacity() >= bufferSize;
    if (inPlace) {
        filled = std::move(*owner);
    } else {
        filled = QString(bufferSize, Qt::Uninitialized);
        preferHugePages(filled.data(), size_t(bufferSize) * sizeof(QChar));
    }
    if (paragraphLengths)
        paragraphLengths->resize(int(blockCount));

    d->beginEditBlock();
    const int revision = document->revision();
    const QChar *source = inPlace ? filled.constData() : text.constData();
    QChar *units = filled.data();
    const Nodes nodes{source, size, fragments, blocks, textFormat, blockFormat, revision,
                      keeperOfRevision(parts), firstBlock.revision,
                      paragraphLengths ? paragraphLengths->data() : nullptr};
    // Most of the time goes to the first touch of the memory the nodes take.
    // In place, each part's text is packed where it stands, and then moved to
    // follow the part before, in order.
    inParallel(int(parts.size()), [&](int k) {
        const TextPart &part = parts[size_t(k)];
        fillNodes(nodes, part, size_t(k) + 1 == parts.size(), units + (inPlace ? part.from : part.packedFrom));
    });
    if (inPlace) {
        for (const TextPart &part : parts) {
            if (part.packedFrom != part.from)
                std::memmove(static_cast<void *>(units + part.packedFrom), units + part.from,
                             size_t(part.packedSize()) * sizeof(QChar));
        }
        filled.resize(bufferSize);
        units = filled.data();
    } else if (owner) {
        *owner = QString();
    }
    std::copy(buffer.constData(), buffer.constData() + buffer.size(), units + documentStart);
    buffer = std::move(filled);

    QTextFragmentData &last = fragments[fragmentCount];
    last.size_array[0] = 1;
    last.stringPosition = documentStart + lastFragment.stringPosition;
    last.format = lastFragment.format;
    blocks[1].format = firstBlock.format;
    blocks[1].userState = firstBlock.userState;
    blocks[1].hidden = firstBlock.hidden;

    replaceTree(tree(fragmentMap), fragments, fragmentCount);
    replaceTree(tree(blockMap), blocks, blockCount);
    if (separators > 0)
        d->needsEnsureMaximumBlockCount = true;
    d->endEditBlock();
    document->setProperty(builtRevision, document->revision());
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
            && (fa.size_array[0] != fb.size_array[0] || fa.format != fb.format
                || a.buffer().midRef(fa.stringPosition, int(fa.size_array[0]))
                       != b.buffer().midRef(fb.stringPosition, int(fb.size_array[0])))) {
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
        bool same = ba.format == bb.format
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

void copyRawText(const QTextDocument &document, int from, int to, QChar *out, RawTextPath path)
{
    if (path == RawTextPath::Public || !bulkBuildAvailable()) {
        copyRawTextThroughParagraphs(document, from, to, out);
        return;
    }
    if (const QChar *raw = rawTextInPlace(document)) {
        std::copy(raw + from, raw + to, out);
        return;
    }
    const QTextDocumentPrivate *d = document.docHandle();
    const QString text = d->buffer();
    const QChar *buffer = text.constData();
    QTextDocumentPrivate::FragmentIterator it = d->find(from);
    // A fragment's position is a walk up its tree: the first's is enough.
    for (int start = it.atEnd() ? to : int(it.position()); !it.atEnd() && start < to; ++it) {
        const QTextFragmentData *fragment = *it;
        const int size = int(fragment->size_array[0]);
        const int first = qMax(from, start);
        const int last = qMin(to, start + size);
        out = std::copy(buffer + fragment->stringPosition + (first - start),
                        buffer + fragment->stringPosition + (last - start), out);
        start += size;
    }
}

const QChar *rawTextInPlace(const QTextDocument &document)
{
    const QVariant built = document.property(builtRevision);
    if (!built.isValid() || built.toInt() != document.revision())
        return nullptr;
    // The document keeps the buffer this copy shares.
    return document.docHandle()->buffer().constData();
}

bool bulkBuildAvailable()
{
    static const bool available = [] {
        if (!runsOnTheQtItWasBuiltWith())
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

const QChar *rawTextInPlace(const QTextDocument &)
{
    return nullptr;
}

void copyRawText(const QTextDocument &document, int from, int to, QChar *out, RawTextPath)
{
    copyRawTextThroughParagraphs(document, from, to, out);
}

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
