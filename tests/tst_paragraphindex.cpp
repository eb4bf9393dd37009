#include "editing/paragraphindex.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// The same records in a plain vector, every query answered by a walk from the start.
struct PlainModel
{
    std::vector<ParagraphRecord> records;

    // tops[i] is the top of paragraph i, tops[size] the bottom of the last one.
    std::vector<qreal> tops() const
    {
        std::vector<qreal> tops{0};
        for (const ParagraphRecord &record : records)
            tops.push_back(tops.back() + record.height);
        return tops;
    }
    void replace(int first, int removedCount, const std::vector<ParagraphRecord> &inserted)
    {
        records.erase(records.begin() + first, records.begin() + first + removedCount);
        std::vector<ParagraphRecord> kept(inserted.size());
        std::transform(inserted.begin(), inserted.end(), kept.begin(), asKept);
        records.insert(records.begin() + first, kept.begin(), kept.end());
    }
    void set(int paragraph, const ParagraphRecord &record) { records[paragraph] = asKept(record); }
    template <typename Update>
    void updateAll(Update update)
    {
        for (ParagraphRecord &record : records) {
            update(record);
            record = asKept(record);
        }
    }
    static ParagraphRecord asKept(ParagraphRecord record)
    {
        record.height = ParagraphIndex::roundedHeight(record.height);
        return record;
    }
};

// Heights as the layout has them: whole lines of real layouts, fractions of a
// pixel from estimates, and now and then none.
qreal randomHeight(QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0:
        return 0;
    case 1:
        return 17.0 * (1 + random.bounded(5));
    case 2:
        return 18.25 + random.bounded(100) / 64.0;
    default:
        return random.bounded(400.0);
    }
}

std::vector<ParagraphRecord> randomRecords(QRandomGenerator &random, int count)
{
    std::vector<ParagraphRecord> records(count);
    for (ParagraphRecord &record : records)
        record = {randomHeight(random), int(random.bounded(200)), random.bounded(3u)};
    return records;
}

// A count of paragraphs to insert or remove: mostly one or a few, as typing
// gives, now and then more than a chunk holds.
int randomCount(QRandomGenerator &random, int largest)
{
    if (largest <= 0)
        return 0;
    if (random.bounded(10) == 0)
        return random.bounded(largest + 1);
    return random.bounded(qMin(largest, 3) + 1);
}

// The first paragraph whose bottom is below y, or the last one.
int expectedParagraphAt(const std::vector<qreal> &tops, qreal y)
{
    const auto bottoms = tops.begin() + 1;
    const int paragraph = int(std::upper_bound(bottoms, tops.end(), y) - bottoms);
    return qMax(0, qMin(paragraph, int(tops.size()) - 2));
}

bool sameRecord(const ParagraphRecord &a, const ParagraphRecord &b)
{
    return a.height == b.height && a.length == b.length && a.laidOutIn == b.laidOutIn;
}

// Compares the index with the model for the paragraphs listed, the end, and
// heights at and just around their tops; an empty string when they agree.
QString mismatch(const ParagraphIndex &index, const PlainModel &model, const std::vector<int> &paragraphs)
{
    const int size = int(model.records.size());
    const std::vector<qreal> tops = model.tops();
    if (index.size() != size)
        return QStringLiteral("size %1, expected %2").arg(index.size()).arg(size);
    if (index.total() != tops[size])
        return QStringLiteral("total %1, expected %2").arg(index.total(), 0, 'g', 17).arg(tops[size], 0, 'g', 17);
    std::vector<int> checked = paragraphs;
    checked.push_back(size);
    std::vector<qreal> heights{-5.0, 0.0, tops[size] + 5};
    for (const int paragraph : checked) {
        if (paragraph < size && !sameRecord(index.at(paragraph), model.records[paragraph]))
            return QStringLiteral("record %1 differs").arg(paragraph);
        if (index.top(paragraph) != tops[paragraph])
            return QStringLiteral("top of %1 is %2, expected %3")
                .arg(paragraph)
                .arg(index.top(paragraph), 0, 'g', 17)
                .arg(tops[paragraph], 0, 'g', 17);
        heights.insert(heights.end(), {tops[paragraph], tops[paragraph] - 1.0 / 128, tops[paragraph] + 1.0 / 128});
    }
    for (const qreal y : heights) {
        if (index.paragraphAt(y) != expectedParagraphAt(tops, y))
            return QStringLiteral("paragraph at %1 is %2, expected %3")
                .arg(y, 0, 'g', 17)
                .arg(index.paragraphAt(y))
                .arg(expectedParagraphAt(tops, y));
    }
    return QString();
}

std::vector<int> allParagraphs(int size)
{
    std::vector<int> paragraphs(size);
    for (int i = 0; i < size; ++i)
        paragraphs[i] = i;
    return paragraphs;
}

// The paragraphs around a change and a few anywhere, so that each step checks
// both what it touched and what it should have left alone.
std::vector<int> paragraphsToCheck(QRandomGenerator &random, int size, int changedFrom, int changedCount)
{
    std::vector<int> paragraphs;
    for (int i = changedFrom - 2; i < changedFrom + changedCount + 2; ++i) {
        if (i >= 0 && i < size)
            paragraphs.push_back(i);
    }
    for (int i = 0; i < 8 && size > 0; ++i)
        paragraphs.push_back(random.bounded(size));
    if (size > 0)
        paragraphs.push_back(size - 1);
    return paragraphs;
}

} // namespace

class ParagraphIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyAndSingle();
    void matchesPlainVector_data();
    void matchesPlainVector();
    void topsStayOnWholePixels();
};

void ParagraphIndexTest::emptyAndSingle()
{
    ParagraphIndex index;
    PlainModel model;
    QCOMPARE(mismatch(index, model, {}), QString());

    const std::vector<ParagraphRecord> one{{20.5, 7, 1}};
    index.replace(0, 0, one);
    model.replace(0, 0, one);
    QCOMPARE(mismatch(index, model, {0}), QString());

    index.set(0, {3.25, 8, 2});
    model.set(0, {3.25, 8, 2});
    QCOMPARE(mismatch(index, model, {0}), QString());

    index.replace(0, 1, {});
    model.replace(0, 1, {});
    QCOMPARE(mismatch(index, model, {}), QString());

    index.assign({});
    QCOMPARE(mismatch(index, model, {}), QString());
}

void ParagraphIndexTest::matchesPlainVector_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("initialSize");
    QTest::addColumn<int>("largestChange");
    QTest::addColumn<int>("clearEvery"); // steps, on average

    QTest::newRow("typing in a few chunks") << 1u << 1500 << 40 << 0;
    QTest::newRow("large pastes and cuts") << 2u << 3000 << 1400 << 0;
    QTest::newRow("starting empty") << 3u << 0 << 700 << 0;
    QTest::newRow("cleared now and then") << 4u << 600 << 600 << 150;
    QTest::newRow("around one chunk") << 5u << 130 << 8 << 0;
}

// Inserts, removals, replacements, changes of one record and of all of them,
// on the index and on a plain vector, comparing both after every step.
void ParagraphIndexTest::matchesPlainVector()
{
    QFETCH(quint32, seed);
    QFETCH(int, initialSize);
    QFETCH(int, largestChange);
    QFETCH(int, clearEvery);

    QRandomGenerator random(seed);
    ParagraphIndex index;
    PlainModel model;
    const std::vector<ParagraphRecord> initial = randomRecords(random, initialSize);
    index.assign(initial);
    model.replace(0, 0, initial);
    QCOMPARE(mismatch(index, model, allParagraphs(initialSize)), QString());

    constexpr int steps = 3000;
    for (int step = 0; step < steps; ++step) {
        const int size = int(model.records.size());
        int changedFrom = 0;
        int changedCount = 0;
        const int kind = random.bounded(10);
        if (clearEvery > 0 && random.bounded(clearEvery) == 0) {
            index.replace(0, size, {});
            model.replace(0, size, {});
        } else if (kind < 7) {
            changedFrom = random.bounded(size + 1);
            const int removed = kind < 2 ? 0 : randomCount(random, qMin(largestChange, size - changedFrom));
            const std::vector<ParagraphRecord> inserted =
                randomRecords(random, kind >= 2 && kind < 4 ? 0 : randomCount(random, largestChange));
            index.replace(changedFrom, removed, inserted);
            model.replace(changedFrom, removed, inserted);
            changedCount = int(inserted.size());
        } else if (kind < 9 && size > 0) {
            changedFrom = random.bounded(size);
            changedCount = 1;
            const ParagraphRecord record{randomHeight(random), int(random.bounded(200)), random.bounded(3u)};
            index.set(changedFrom, record);
            model.set(changedFrom, record);
        } else if (random.bounded(20) == 0) {
            const auto estimate = [](ParagraphRecord &record) {
                if (record.laidOutIn != 2)
                    record.height = 17.3 * (1 + record.length / 80);
            };
            index.updateAll(estimate);
            model.updateAll(estimate);
        }
        const int newSize = int(model.records.size());
        const std::vector<int> checked =
            step % 500 == 0 ? allParagraphs(newSize) : paragraphsToCheck(random, newSize, changedFrom, changedCount);
        const QString difference = mismatch(index, model, checked);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(difference)));
    }
    QCOMPARE(mismatch(index, model, allParagraphs(int(model.records.size()))), QString());
}

// Estimates of a third of a pixel replaced one by one, in no order, by real
// heights of whole pixels leave every top on a whole pixel.
void ParagraphIndexTest::topsStayOnWholePixels()
{
    constexpr int count = 20000;
    ParagraphIndex index;
    index.assign(std::vector<ParagraphRecord>(count, ParagraphRecord{17.0 + 1.0 / 3, 10, 0}));
    std::vector<int> order = allParagraphs(count);
    QRandomGenerator random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (const int paragraph : order)
        index.set(paragraph, {17, 10, 1});
    QCOMPARE(index.total(), 17.0 * count);
    for (const int paragraph : {1, 777, count / 2, count - 1})
        QCOMPARE(index.top(paragraph), 17.0 * paragraph);
    QCOMPARE(index.paragraphAt(17.0 * 6583), 6583);
}

QTEST_APPLESS_MAIN(ParagraphIndexTest)
#include "tst_paragraphindex.moc"
