// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/bulkdocument.h"
#include "document/textfile.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#if QT_VERSION == QT_VERSION_CHECK(5, 15, 8)
#include <QtGui/private/qtextdocument_p.h>
#endif

#include <memory>

// A document built at once must be the one QTextCursor::insertText builds,
// down to every fragment and block of its trees, and stay so through the same
// edits, undone and redone.

namespace {

QString sample()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A fresh document, as the loader fills one.
std::unique_ptr<QTextDocument> freshDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    return document;
}

// Makes the same edits in both documents: insertions of text with line ends,
// removals, undos and redos, at positions drawn from `seed`.
void editBoth(QTextDocument &a, QTextDocument &b, quint32 seed, int edits)
{
    QRandomGenerator random(seed);
    const QStringList insertions{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("سلام\n\nworld"),
                                 QStringLiteral("می\u200Cروم\u2028"), QStringLiteral("tail\n")};
    for (int i = 0; i < edits; ++i) {
        const int length = a.characterCount() - 1;
        const int position = random.bounded(length + 1);
        const int action = random.bounded(10);
        const int span = qMin(length - position, random.bounded(40));
        const QString insertion = insertions.at(random.bounded(insertions.size()));
        for (QTextDocument *document : {&a, &b}) {
            if (action == 0) {
                document->undo();
            } else if (action == 1) {
                document->redo();
            } else {
                QTextCursor cursor(document);
                cursor.setPosition(position);
                if (action < 5)
                    cursor.setPosition(position + span, QTextCursor::KeepAnchor);
                if (action == 2)
                    cursor.removeSelectedText();
                else
                    cursor.insertText(insertion);
            }
        }
    }
}

void compare(const QTextDocument &built, const QTextDocument &typed, const char *when)
{
    QVERIFY2(treeFault(typed).isEmpty(), qPrintable(QStringLiteral("%1, typed: %2").arg(QLatin1String(when), treeFault(typed))));
    const QString fault = treeFault(built);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), fault)));
    const QString difference = structuralDifference(built, typed);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), difference)));
}

} // namespace

class TestBulkDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsAsInsertText_data();
    void buildsAsInsertText();
    void takesTheTextAndGivesParagraphLengths_data() { buildsAsInsertText_data(); }
    void takesTheTextAndGivesParagraphLengths();
    void copiesRawTextAsToRawText_data() { buildsAsInsertText_data(); }
    void copiesRawTextAsToRawText();
    void leavesOtherDocumentsAlone_data();
    void leavesOtherDocumentsAlone();
};

void TestBulkDocument::initTestCase()
{
#if QT_VERSION == QT_VERSION_CHECK(5, 15, 8)
    QVERIFY(bulkBuildAvailable());
#else
    QSKIP("written for the structures of one toolkit release");
#endif
}

void TestBulkDocument::buildsAsInsertText_data()
{
    QTest::addColumn<QString>("text");
    const QString lines = sample();
    QVERIFY(!lines.isEmpty());
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << QStringLiteral("one line\n");
    QTest::newRow("a line end") << QStringLiteral("\n");
    QTest::newRow("no final line end") << QStringLiteral("first\nsecond");
    QTest::newRow("empty lines") << QStringLiteral("\n\nmiddle\n\n\nend\n\n");
    QTest::newRow("line separator") << QStringLiteral("before\u2028after\nnext \u2028\u2028\n");
    QTest::newRow("paragraph separator and frame marks") << QStringLiteral("a\u2029b\uFDD0c\uFDD1\u2029\n");
    QTest::newRow("Persian with ZWNJ") << QStringLiteral("می\u200Cخواهم کتاب\u200Cها را\nبخوانم\u200C\n\u200C");
    QTest::newRow("mixed sample") << lines;
    QString longLine = lines;
    longLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (longLine.size() < 1024 * 1024)
        longLine += longLine;
    QTest::newRow("1 MB line") << QStringLiteral("short\n") + longLine.left(1024 * 1024) + QStringLiteral("\nend");
    // The text is cut into parts of about a megabyte for threads of their own;
    // a paragraph may run across where several of them would end.
    const QString threeMegabytes = (longLine + longLine + longLine).left(3 * 1024 * 1024);
    QTest::newRow("a last line of 3 MB") << QStringLiteral("short\nlines\n") + threeMegabytes;
    QTest::newRow("a line of 3 MB, then a short one") << threeMegabytes + QStringLiteral("\nend\n");
    QString shortLines;
    for (int i = 0; i < 1000 * 1000; ++i)
        shortLines += i % 7 == 0 ? QStringLiteral("\n") : QStringLiteral("line %1\n").arg(i % 100);
    QTest::newRow("a million short lines") << shortLines;
    // The reader decodes a file before the build, which reads CR LF and a lone
    // CR as line feeds.
    const DecodedText crlf = decodeFile(QByteArrayLiteral("first\r\nsecond\r\n\r\nlast"));
    QVERIFY(!crlf.text.contains(QLatin1Char('\r')));
    QTest::newRow("CR LF, decoded") << crlf.text;
    const DecodedText cr = decodeFile(QByteArrayLiteral("first\rsecond\r\rlast\r"));
    QVERIFY(!cr.text.contains(QLatin1Char('\r')));
    QTest::newRow("lone CR, decoded") << cr.text;
    QTest::newRow("CR LF and lone CR, undecoded") << QStringLiteral("a\r\nb\rc\r\r\n\nd\r");
    // Long enough to be cut into parts, wherever the cuts fall.
    QTest::newRow("CR LF and lone CR, many") << QStringLiteral("a\r\nb\rc\r\r\n\nd\r\u2029").repeated(160 * 1000);
}

void TestBulkDocument::buildsAsInsertText()
{
    QFETCH(QString, text);
    const auto built = freshDocument();
    const auto typed = freshDocument();
    QVERIFY(buildPlainDocument(built.get(), text));
    typeIn(typed.get(), text);
    compare(*built, *typed, "built");
    if (QTest::currentTestFailed())
        return;

    for (QTextDocument *document : {built.get(), typed.get()}) {
        document->setUndoRedoEnabled(true);
        document->setModified(false);
    }
    editBoth(*built, *typed, 20261219, 60);
    compare(*built, *typed, "edited");
    while (built->isUndoAvailable() || typed->isUndoAvailable()) {
        built->undo();
        typed->undo();
    }
    compare(*built, *typed, "all undone");
    for (int i = 0; i < 20; ++i) {
        built->redo();
        typed->redo();
    }
    compare(*built, *typed, "partly redone");
}

// Taking the text, the build frees it and gives the length of every paragraph,
// which the loader would otherwise walk the document for. A text with room
// after it for the paragraph separators becomes the document's buffer.
void TestBulkDocument::takesTheTextAndGivesParagraphLengths()
{
    QFETCH(QString, text);
    const auto typed = freshDocument();
    typeIn(typed.get(), text);
    QVector<int> expected;
    for (QTextBlock block = typed->begin(); block.isValid(); block = block.next())
        expected.append(block.length());

    for (const bool withRoom : {false, true}) {
        const auto built = freshDocument();
        QString taken = text;
        taken.detach();
        if (withRoom)
            taken.reserve(text.size() + typed->blockCount());
        const QChar *units = taken.constData();
        QVector<int> lengths;
        QVERIFY(buildPlainDocument(built.get(), std::move(taken), &lengths));
        QVERIFY(taken.isNull());
        compare(*built, *typed, withRoom ? "built in place" : "built from a copy");
        QCOMPARE(lengths, expected);
#if QT_VERSION == QT_VERSION_CHECK(5, 15, 8)
        if (withRoom && !text.isEmpty())
            QCOMPARE(built->docHandle()->buffer().constData(), units);
#else
        Q_UNUSED(units)
#endif
        if (QTest::currentTestFailed())
            return;
        if (withRoom) {
            // Edits find the buffer taken over as they find insertText's.
            built->setUndoRedoEnabled(true);
            typed->setUndoRedoEnabled(true);
            editBoth(*built, *typed, 7, 30);
            compare(*built, *typed, "edited");
        }
    }

    const auto refusing = freshDocument();
    refusing->setUndoRedoEnabled(true);
    QString kept = text;
    QVector<int> lengths;
    QVERIFY(!buildPlainDocument(refusing.get(), std::move(kept), &lengths));
    QCOMPARE(kept, text);
}

// Ranges of a document's raw text read through the toolkit's structures (at
// once while the document is as built, then fragment by fragment) and through
// its paragraphs are what toRawText() gives.
void TestBulkDocument::copiesRawTextAsToRawText()
{
    QFETCH(QString, text);
    const auto built = freshDocument();
    QVERIFY(buildPlainDocument(built.get(), text));
    QRandomGenerator random(5);
    for (const char *when : {"as built", "edited"}) {
        const QString raw = built->toRawText();
        for (int i = 0; i < 40; ++i) {
            const int from = i == 0 ? 0 : random.bounded(raw.size() + 1);
            const int to = i == 0 ? raw.size() : from + random.bounded(qMin(raw.size() - from, 100 * 1000) + 1);
            for (const RawTextPath path : {RawTextPath::Fastest, RawTextPath::Public}) {
                QString copied(to - from, Qt::Uninitialized);
                copyRawText(*built, from, to, copied.data(), path);
                QVERIFY2(copied == raw.mid(from, to - from),
                         qPrintable(QStringLiteral("%1, %2 to %3").arg(QLatin1String(when)).arg(from).arg(to)));
            }
        }
        QTextCursor cursor(built.get());
        cursor.setPosition(raw.size() / 2);
        cursor.insertText(QStringLiteral("inserted\nhere"));
        cursor.setPosition(raw.size() / 4);
        cursor.setPosition(qMin(raw.size() / 4 + 7, built->characterCount() - 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void TestBulkDocument::leavesOtherDocumentsAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("undo on") << QStringLiteral("undo");
    QTest::newRow("text in it") << QStringLiteral("text");
    QTest::newRow("a cursor") << QStringLiteral("cursor");
    QTest::newRow("a layout") << QStringLiteral("layout");
    QTest::newRow("a paragraph limit") << QStringLiteral("limit");
}

// Where it would not build what insertText builds, it does nothing, and the
// loader inserts the text as before.
void TestBulkDocument::leavesOtherDocumentsAlone()
{
    QFETCH(QString, kind);
    const auto document = freshDocument();
    std::unique_ptr<QTextCursor> cursor;
    if (kind == QLatin1String("undo"))
        document->setUndoRedoEnabled(true);
    if (kind == QLatin1String("text"))
        QTextCursor(document.get()).insertText(QStringLiteral("there\n"));
    if (kind == QLatin1String("cursor"))
        cursor = std::make_unique<QTextCursor>(document.get());
    if (kind == QLatin1String("layout"))
        document->documentLayout();
    if (kind == QLatin1String("limit"))
        document->setMaximumBlockCount(10);
    const int revision = document->revision();
    const QString before = document->toPlainText();
    QVERIFY(!buildPlainDocument(document.get(), QStringLiteral("new\ntext")));
    QCOMPARE(document->revision(), revision);
    QCOMPARE(document->toPlainText(), before);
    QCOMPARE(treeFault(*document), QString());
}

QTEST_MAIN(TestBulkDocument)
#include "tst_bulkdocument.moc"
