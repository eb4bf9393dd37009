// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphindex.h"

#include <QRandomGenerator>
#include <QtTest>

// The index keeps chunks of paragraphs never laid out as their lengths alone;
// whatever is asked of it must be what a plain list of every paragraph gives,
// as chunks go from lengths to paragraphs and back.

using Paragraph = ParagraphIndex::Paragraph;
using Estimate = ParagraphIndex::Estimate;

namespace {

// Line heights are whole pixels, so that sums are exact in any order.
Estimate estimate(qreal lineHeight, qreal lineWidth, bool wraps)
{
    Estimate result;
    result.lineHeight = lineHeight;
    // The character width is the same in each estimate made here, so two estimates differ only in
    // line height, line width and wrapping.
    result.charWidth = 7.25;
    result.lineWidth = lineWidth;
    result.wraps = wraps;
    return result;
}

// Lengths of every size the index stores in one to five bytes.
int drawLength(QRandomGenerator &random)
{
    // In groups of seven bits, 127 takes one and 128 two, 16383 two and 16384 three, 1 << 21 four
    // and (1 << 28) + 5 five, so the pairs sit on both sides of a step.
    static const int edges[] = {1, 2, 127, 128, 129, 255, 256, 16383, 16384, 1 << 21, (1 << 28) + 5};
    // One draw in four takes an edge. The others give 1 to 90, because bounded(90) gives 0 to 89,
    // so a length of 0 is not drawn.
    if (random.bounded(4) == 0)
        return edges[random.bounded(int(sizeof edges / sizeof *edges))];
    return 1 + random.bounded(90);
}

// Builds what the index should answer for a paragraph known by its length alone. The height is
// narrowed to float here, as same() compares it without tolerance against the one the index gives.
Paragraph plain(int length, const Estimate &estimate)
{
    Paragraph paragraph;
    paragraph.length = length;
    paragraph.height = float(estimate.heightOf(length));
    return paragraph;
}

// Compares exactly, floats included. That works because the model goes through the same estimates
// and the same narrowing to float as the values it is compared with.
bool same(const Paragraph &a, const Paragraph &b)
{
    return a.height == b.height && a.width == b.width && a.length == b.length && a.shapedWith == b.shapedWith
           && a.stamp == b.stamp && a.singleLine == b.singleLine && a.partial == b.partial && a.readied == b.readied;
}

// Every paragraph in a plain list, and what the index is asked.
struct Model
{
    QVector<Paragraph> paragraphs;

    // Sums the heights before the paragraph. A number past the end stops at the last one, so
    // top(size) is the total height, which mismatch() relies on.
    qreal top(int number) const
    {
        qreal sum = 0;
        for (int i = 0; i < number && i < paragraphs.size(); ++i)
            sum += paragraphs.at(i).height;
        return sum;
    }
    int blockAt(qreal y) const
    {
        if (paragraphs.isEmpty() || y <= 0)
            return 0;
        qreal sum = 0;
        for (int i = 0; i < paragraphs.size(); ++i) {
            sum += paragraphs.at(i).height;
            // The comparison is strict, so a y on a boundary belongs to the paragraph that starts
            // there. With heights 17 and 34, y = 17 passes the first (17 > 17 fails) and gives
            // paragraph 1, while 16.5 gives 0. Past the end the last paragraph is given.
            if (sum > y)
                return i;
        }
        return paragraphs.size() - 1;
    }
    qreal widest() const
    {
        qreal widest = 0;
        for (const Paragraph &paragraph : paragraphs)
            widest = qMax<qreal>(widest, paragraph.width);
        return widest;
    }
};

// Checks one paragraph, its top and the positions around it. An empty string means agreement, and
// otherwise the first difference found is described.
QString mismatch(const ParagraphIndex &index, const Model &model, int number)
{
    if (!same(index.at(number), model.paragraphs.at(number)))
        return QStringLiteral("paragraph %1 differs").arg(number);
    if (index.top(number) != model.top(number))
        return QStringLiteral("top of %1: %2, not %3").arg(number).arg(index.top(number)).arg(model.top(number));
    // With whole-pixel heights, half a pixel to either side stays inside this paragraph or the one
    // before it. For paragraph 0 the last probe is negative, which must still give 0.
    for (const qreal y : {model.top(number), model.top(number) + 0.5, model.top(number) - 0.5}) {
        if (index.blockAt(y) != model.blockAt(y))
            return QStringLiteral("at %1: paragraph %2, not %3").arg(y).arg(index.blockAt(y)).arg(model.blockAt(y));
    }
    return QString();
}

// Checks the whole index first and then the numbers given. The sizes are compared before anything
// else, since what follows looks up model paragraphs by the index's numbering.
QString mismatch(const ParagraphIndex &index, const Model &model, const QVector<int> &numbers)
{
    if (index.size() != model.paragraphs.size())
        return QStringLiteral("%1 paragraphs, not %2").arg(index.size()).arg(model.paragraphs.size());
    if (index.total() != model.top(model.paragraphs.size()))
        return QStringLiteral("total %1, not %2").arg(index.total()).arg(model.top(model.paragraphs.size()));
    if (index.widestWidth() != model.widest())
        return QStringLiteral("widest %1, not %2").arg(index.widestWidth()).arg(model.widest());
    int visited = 0;
    QString forEachFault;
    index.forEach([&](const Paragraph &paragraph) {
        // The walk cannot be stopped from inside, so only the first fault is kept. The bound is
        // tested before at(), in case the index visits more paragraphs than the model has.
        if (forEachFault.isEmpty() && (visited >= model.paragraphs.size() || !same(paragraph, model.paragraphs.at(visited))))
            forEachFault = QStringLiteral("forEach differs at %1").arg(visited);
        ++visited;
    });
    if (!forEachFault.isEmpty())
        return forEachFault;
    for (int number : numbers) {
        // Numbers outside the list are skipped, so callers may pass -1, or 513 for a list of 300,
        // and an empty list checks none.
        if (number >= 0 && number < model.paragraphs.size()) {
            const QString fault = mismatch(index, model, number);
            if (!fault.isEmpty())
                return fault;
        }
    }
    return QString();
}

} // namespace

// Both tests hold the index against a simpler source of the same answers: a plain list kept in
// step with it through random edits, and a second index built another way from the same lengths.
class TestParagraphIndex : public QObject
{
    Q_OBJECT

private slots:
    void answersAsAList_data();
    void answersAsAList();
    void buildsInPartsAsInOrder();
};

void TestParagraphIndex::answersAsAList_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("wraps");
    // A fixed seed for each row makes a run repeatable, so the step named in a failure can be
    // reached again.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("none") << 0 << true << 1u;
    QTest::newRow("one chunk, wrapped") << 300 << true << 2u;
    QTest::newRow("chunks, wrapped") << 3000 << true << 3u;
    QTest::newRow("chunks, unwrapped") << 3000 << false << 4u;
    QTest::newRow("many chunks") << 20000 << true << 5u;
}

// Random edits as the layout makes them: paragraphs laid out (so their chunks
// hold them in full), new heights, paragraphs replaced, and new estimates
// that leave chunks plain again.
void TestParagraphIndex::answersAsAList()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, wraps);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Estimate current = estimate(17, 500, wraps);
    Model model;
    QVector<int> lengths;
    for (int i = 0; i < paragraphs; ++i) {
        lengths.append(drawLength(random));
        model.paragraphs.append(plain(lengths.constLast(), current));
    }
    ParagraphIndex index;
    index.assignLengths(current, lengths.size(), [&lengths](int number) { return lengths.at(number); });
    QCOMPARE(mismatch(index, model, {0, 511, 512, 513, paragraphs - 1}), QString());

    // Starts at 1 because newHeight below uses stamp 0 for paragraphs not laid out, and those must
    // not match a generation.
    quint32 generation = 1;
    for (int step = 0; step < 600; ++step) {
        const int count = model.paragraphs.size();
        const int number = count > 0 ? random.bounded(count) : 0;
        // Of ten actions, 0 to 3 edit, 4 and 5 set a height, 6 to 8 replace and 9 makes a new
        // estimate. On an empty list 0 to 8 all replace, with number 0 as the place to insert.
        const int action = random.bounded(10);
        if (count > 0 && action < 4) {
            Paragraph &paragraph = index.edit(number);
            paragraph.stamp = generation;
            paragraph.width = float(random.bounded(2000));
            paragraph.singleLine = random.bounded(2);
            model.paragraphs[number].stamp = generation;
            // The width is copied from the index's paragraph and not drawn again, so both sides
            // hold the same float and the random sequence moves on once.
            model.paragraphs[number].width = paragraph.width;
            model.paragraphs[number].singleLine = paragraph.singleLine;
        } else if (count > 0 && action < 6) {
            const qreal height = 17 * (1 + random.bounded(5));
            index.setHeight(number, height);
            model.paragraphs[number].height = float(height);
        } else if (action < 9) {
            // The cap at count - number keeps the removal inside the list. Action 8 removes up to
            // 1199 paragraphs and action 7 inserts up to 899, while the other cases stay at five
            // removed and three inserted at most.
            const int removed = qMin(count - number, random.bounded(action == 8 ? 1200 : 6));
            QVector<Paragraph> inserted;
            for (int i = random.bounded(action == 7 ? 900 : 4); i > 0; --i)
                inserted.append(plain(drawLength(random), current));
            index.replace(number, removed, inserted);
            model.paragraphs.erase(model.paragraphs.begin() + number, model.paragraphs.begin() + number + removed);
            for (int i = 0; i < inserted.size(); ++i)
                model.paragraphs.insert(number + i, inserted.at(i));
        } else {
            // A new estimate: what was laid out in this generation keeps its
            // height and width, all else is estimated afresh and forgets its
            // width.
            current = estimate(16 + random.bounded(4), 300 + random.bounded(400), wraps);
            // Run once over the index and once over the model, so it may depend only on the
            // paragraph, the generation and the current estimate. Besides returning the height it
            // changes the paragraph, and same() checks those changes too.
            const auto newHeight = [&](Paragraph &paragraph) -> qreal {
                if (paragraph.stamp == generation) {
                    // As a paragraph whose lines still fit the new width.
                    if (paragraph.length % 2)
                        paragraph.stamp = 0;
                    return paragraph.height;
                }
                paragraph.stamp = 0;
                paragraph.width = ParagraphIndex::unknownWidth;
                paragraph.singleLine = false;
                return current.heightOf(paragraph.length);
            };
            index.setHeights(current, newHeight);
            for (Paragraph &paragraph : model.paragraphs)
                paragraph.height = float(newHeight(paragraph));
            // Moves on only after both passes, since newHeight compares stamps with it. What was
            // laid out before now counts as old at the next estimate.
            ++generation;
        }
        // The paragraphs around the change and at both ends come first. Some of these may lie
        // outside the list, such as -1, and mismatch() skips them.
        QVector<int> probes{number, number - 1, number + 1, 0, model.paragraphs.size() - 1};
        // qMax keeps the bound at 1 or more when the list has become empty.
        for (int i = 0; i < 8; ++i)
            probes.append(random.bounded(qMax(1, model.paragraphs.size())));
        const QString fault = mismatch(index, model, probes);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1 (action %2): %3").arg(step).arg(action).arg(fault)));
    }
}

// Lengths known at once are made into chunks in threads of their own, which
// must give the index that taking them one by one gives.
void TestParagraphIndex::buildsInPartsAsInOrder()
{
    QRandomGenerator random(9);
    QVector<int> lengths;
    for (int i = 0; i < 300 * 1000 + 17; ++i)
        lengths.append(drawLength(random));
    const Estimate current = estimate(19, 640, true);
    ParagraphIndex inParts;
    inParts.assignLengths(current, lengths.constData(), lengths.size());
    ParagraphIndex inOrder;
    inOrder.assignLengths(current, lengths.size(), [&lengths](int number) { return lengths.at(number); });
    QCOMPARE(inParts.size(), inOrder.size());
    QCOMPARE(inParts.total(), inOrder.total());
    // The index built one by one is written out as a list, so the other can be compared by
    // position. The sizes were found equal above, which keeps at(number) in range.
    QVector<Paragraph> all;
    inOrder.forEach([&all](const Paragraph &paragraph) { all.append(paragraph); });
    int number = 0;
    inParts.forEach([&](const Paragraph &paragraph) {
        // QFAIL returns from the lambda alone, before number is raised. A paragraph that differs
        // therefore also leaves the count short in the comparison after the walk.
        if (!same(paragraph, all.at(number)))
            QFAIL(qPrintable(QStringLiteral("paragraph %1 differs").arg(number)));
        ++number;
    });
    QCOMPARE(number, lengths.size());
    for (int probe : {0, 511, 512, 150000, lengths.size() - 1}) {
        QCOMPARE(inParts.top(probe), inOrder.top(probe));
        // The top of a paragraph is the first position that belongs to it, so looking it up must
        // lead back to the same number.
        QCOMPARE(inParts.blockAt(inOrder.top(probe)), probe);
    }
}

QTEST_MAIN(TestParagraphIndex)
#include "tst_paragraphindex.moc"
