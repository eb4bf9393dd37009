// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/paragraphanalysis.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <QtGui/private/qtextengine_p.h>

#include <cstring>

// A long paragraph analysed in parts must come out exactly as the toolkit
// analyses it whole: the same runs, bidi levels and scripts, the same
// attributes of every character, and the same lines once laid out.

namespace {

const QChar lre(0x202A), rle(0x202B), pdf(0x202C), lro(0x202D), rlo(0x202E);
const QChar lri(0x2066), rli(0x2067), fsi(0x2068), pdi(0x2069);
const QChar zwnj(0x200C), lrm(0x200E), rlm(0x200F);
const QString persianWord = QString::fromUtf8("\u06A9\u062A\u0627\u0628");

QStringList sampleLines()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The sample's lines in a fixed shuffled order, each passed through `dress`
// and followed by a space, until the paragraph is `length` long.
template<typename Dress>
QString paragraphOf(int length, const Dress &dress)
{
    static const QStringList lines = sampleLines();
    QString text;
    quint32 seed = 12345;
    for (int i = 0; text.size() < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += dress(lines.at(int((seed >> 8) % quint32(lines.size()))), i) + QLatin1Char(' ');
    }
    return text;
}

QString plainParagraph(int length)
{
    return paragraphOf(length, [](const QString &line, int) { return line; });
}

// What differs first between the two layouts' analyses, or nothing.
QString firstDifference(const QTextLayout *inParts, const QTextLayout *whole)
{
    const QTextEngine::LayoutData *a = inParts->engine()->layoutData;
    const QTextEngine::LayoutData *b = whole->engine()->layoutData;
    if (a->hasBidi != b->hasBidi)
        return QStringLiteral("bidi %1, whole %2").arg(a->hasBidi).arg(b->hasBidi);
    for (int i = 0; i < std::min(a->items.size(), b->items.size()); ++i) {
        const QScriptItem &x = a->items.at(i);
        const QScriptItem &y = b->items.at(i);
        if (x.position != y.position || x.analysis.bidiLevel != y.analysis.bidiLevel
            || x.analysis.script != y.analysis.script || x.analysis.flags != y.analysis.flags
            || x.analysis.bidiFlags != y.analysis.bidiFlags)
            return QStringLiteral("run %1 at %2 level %3 script %4 flags %5 %6, whole at %7 level %8 script %9 "
                                  "flags %10 %11")
                .arg(i)
                .arg(x.position)
                .arg(x.analysis.bidiLevel)
                .arg(x.analysis.script)
                .arg(x.analysis.flags)
                .arg(x.analysis.bidiFlags)
                .arg(y.position)
                .arg(y.analysis.bidiLevel)
                .arg(y.analysis.script)
                .arg(y.analysis.flags)
                .arg(y.analysis.bidiFlags);
    }
    if (a->items.size() != b->items.size())
        return QStringLiteral("%1 runs, whole %2").arg(a->items.size()).arg(b->items.size());
    const QCharAttributes *x = inParts->engine()->attributes();
    const QCharAttributes *y = whole->engine()->attributes();
    for (int i = 0; i <= a->string.size(); ++i) {
        if (std::memcmp(x + i, y + i, sizeof(QCharAttributes)) != 0)
            return QStringLiteral("attributes of character %1").arg(i);
    }
    return QString();
}

} // namespace

class tst_ParagraphAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void partsAnalyseAsTheWhole_data();
    void partsAnalyseAsTheWhole();
};

void tst_ParagraphAnalysis::partsAnalyseAsTheWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cutLeftToRight");
    QTest::addColumn<bool>("cutRightToLeft");
    const int length = 300000;

    QTest::newRow("sample lines") << plainParagraph(length) << true << true;
    QTest::newRow("short") << plainParagraph(100000) << false << false;
    // Cut within words: text with no spaces, as minified data is. Without
    // any right-to-left text brackets pair only right to left.
    QString data;
    for (int i = 0; data.size() < length; ++i)
        data += QStringLiteral("{\"name%1\":\"value\",\"list\":[%1,\"item\",{\"key\":\"word\"}]},").arg(i);
    QTest::newRow("minified data") << data << true << false;
    QTest::newRow("Persian words joined by non-joiners")
        << QString(length / 5, QLatin1Char('x')).replace(QLatin1Char('x'), persianWord + zwnj) << false << true;
    QTest::newRow("Persian only")
        << QString(length / 5, QLatin1Char('x')).replace(QLatin1Char('x'), persianWord + QLatin1Char(' '))
        << false << true;
    // A closing bracket between words of the other direction takes the
    // paragraph's direction only from its pair, which opened long before.
    QTest::newRow("bracket pairs") << paragraphOf(length, [](const QString &line, int i) {
        switch (i % 300) {
        case 0: return QStringLiteral("(") + line;
        case 150: return line + QLatin1Char(' ') + persianWord + QStringLiteral(") ") + persianWord
                         + QStringLiteral(" word) word [");
        default: return line;
        }
    }) << true << true;
    // Past 63 open brackets the bidi algorithm pairs none in that run: a
    // bracket between words of the other direction then resolves as if
    // unpaired.
    QTest::newRow("brackets never closed") << paragraphOf(length, [](const QString &line, int i) {
        if (i < 70)
            return QStringLiteral("(") + line;
        return i % 20 == 0 ? line + QLatin1Char(' ') + persianWord + QStringLiteral(" (") + persianWord
                                 + QStringLiteral(") word (word) ") + persianWord
                           : line;
    }) << true << true;
    QTest::newRow("embeddings and overrides") << paragraphOf(length, [](const QString &line, int i) {
        const QChar opening[] = {lre, rle, lro, rlo};
        return i % 3 == 0 ? opening[i % 4] + line + pdf : line;
    }) << true << true;
    // They pile up past the deepest level, and then a closing pops nothing.
    QTest::newRow("embeddings never closed") << paragraphOf(length, [](const QString &line, int i) {
        return (i % 2 == 0 ? lre : rle) + line + (i % 5 == 0 ? QString(pdf) : QString());
    }) << true << true;
    QTest::newRow("isolates") << paragraphOf(length, [](const QString &line, int i) {
        switch (i % 6) {
        case 0: return lri + line + pdi;
        case 1: return rli + line.left(line.size() / 2) + lri + line.mid(line.size() / 2) + pdi + pdi;
        case 2: return line + pdi;
        default: return line;
        }
    }) << true << true;
    QTest::newRow("an isolate left open") << paragraphOf(length, [](const QString &line, int i) {
        return i == 12000 ? rli + line : line;
    }) << true << true;
    // An isolate anywhere changes how the toolkit resolves an embedding with
    // nothing in it, and so the levels and bracket pairs after it: such
    // paragraphs are left to it. Found by comparing with the whole on
    // generated text: the level at 3 came out 0 in parts, 1 whole.
    QTest::newRow("an empty embedding long before an isolate")
        << QString(QStringLiteral("a\u05D1\t([\u05D0a") + rle + pdf + QStringLiteral("a]") + QString(65538, QLatin1Char('a'))
                   + lri + QString(65522, QLatin1Char('a')))
        << false << false;
    // Whether brackets past the depth where they no longer pair are paired.
    QTest::newRow("brackets overflowed before an isolate")
        << QString(QString(70000, QLatin1Char('a')) + QString(61, QLatin1Char('(')) + QLatin1Char('a') + lre + pdf
                   + QStringLiteral("a\u0628((\u05D0a[a)a") + rli + QLatin1Char('a') + pdi
                   + QString(70000, QLatin1Char('a')))
        << false << false;
    // Such brackets read as other punctuation in a part, which would lose
    // this one its script (Tibetan).
    QTest::newRow("a bracket of a script of its own past the depth")
        << QString(QString(65842, QLatin1Char('a')) + QChar(0x0F3C) + QString(12011, QLatin1Char('a'))
                   + QString(63, QLatin1Char('(')) + QString(53155, QLatin1Char('a')))
        << false << false;
    QTest::newRow("marks, numbers, tabs and emoji") << paragraphOf(length, [](const QString &line, int i) {
        switch (i % 5) {
        case 0: return line + zwnj + QString::fromUtf8("\u06F1\u06F2\u06F3 123.45 \u064E");
        case 1: return rlm + line + lrm + QLatin1Char('\t') + QString::fromUtf8("\U0001F600 \u2028");
        case 2: return QString::fromUtf8("\u0661\u0662, -5% ") + line;
        default: return line;
        }
    }) << true << true;
    QTest::newRow("first strong isolate") << paragraphOf(length, [](const QString &line, int i) {
        return i % 4 == 0 ? fsi + line + pdi : line;
    }) << false << false;
}

void tst_ParagraphAnalysis::partsAnalyseAsTheWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, cutLeftToRight);
    QFETCH(bool, cutRightToLeft);

    // The same paragraph is analysed left to right, then right to left as a
    // layout switch does it, then after an edit.
    QTextDocument inParts;
    inParts.setPlainText(text);
    QTextLayout *parted = inParts.begin().layout();
    parted->setCacheEnabled(true);
    const struct
    {
        Qt::LayoutDirection direction;
        bool edited;
    } steps[] = {{Qt::LeftToRight, false}, {Qt::RightToLeft, false}, {Qt::RightToLeft, true}};
    for (const auto &step : steps) {
        const Qt::LayoutDirection direction = step.direction;
        if (step.edited) {
            QTextCursor cursor(&inParts);
            cursor.setPosition(text.size() / 2);
            cursor.insertText(QStringLiteral("(x "));
        }
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextDocument whole;
        whole.setPlainText(inParts.begin().text());
        QTextLayout *one = whole.begin().layout();
        one->setCacheEnabled(true);
        for (QTextLayout *layout : {parted, one})
            layout->setTextOption(option);
        const int parts = analyseInParts(parted, inParts.begin().text());
        QCOMPARE(parts > 1, direction == Qt::LeftToRight ? cutLeftToRight : cutRightToLeft);
        if (parts == 0)
            parted->beginLayout();
        one->beginLayout();
        QCOMPARE(firstDifference(parted, one), QString());

        // Lines are shaped in the memory the parts left untouched.
        for (int i = 0; i < 60; ++i) {
            QTextLine a = parted->createLine();
            QTextLine b = one->createLine();
            a.setLineWidth(400);
            b.setLineWidth(400);
            QCOMPARE(a.textStart(), b.textStart());
            QCOMPARE(a.textLength(), b.textLength());
            QCOMPARE(a.naturalTextWidth(), b.naturalTextWidth());
            QCOMPARE(a.cursorToX(a.textStart() + a.textLength() / 2), b.cursorToX(b.textStart() + b.textLength() / 2));
        }
        parted->endLayout();
        one->endLayout();
    }
}

QTEST_MAIN(tst_ParagraphAnalysis)
#include "tst_paragraphanalysis.moc"
