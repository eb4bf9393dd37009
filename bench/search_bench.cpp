// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "document/documentloader.h"
#include "search/searchkey.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

// "برای", one of the corpus's most frequent words, and the same word written
// with an Arabic Yeh: both have one key, so replacing one by the other keeps the
// number of occurrences, and so the distance to the next one, as it was.
const QString findWord = QStringLiteral("\u0628\u0631\u0627\u06CC");
const QString sameKeyWord = QStringLiteral("\u0628\u0631\u0627\u064A");

const qint64 largeDocument = 10 * MB;
const qint64 smallDocument = 10 * KB;

QString documentWithFindWord(qint64 bytes)
{
    QString text = mixedDocument(bytes);
    if (!text.contains(findWord))
        text += findWord + QLatin1Char('\n');
    return text;
}

// The key computed the straightforward way: the whole text lower-cased,
// then one replacement pass per letter of the table.
QString literalKey(const QString &text)
{
    static const char16_t rows[][2] = {
        {0x064A, 0x06CC}, {0x0626, 0x06CC}, {0x0649, 0x06CC}, {0x0643, 0x06A9},
        {0x0623, 0x0627}, {0x0625, 0x0627}, {0x0622, 0x0627}, {0x0671, 0x0627},
        {0x0624, 0x0648}, {0x0621, 0x0627}, {0x0629, 0x0647},
    };
    QString key = text.toLower();
    for (const auto &row : rows)
        key.replace(QChar(row[0]), QChar(row[1]), Qt::CaseSensitive);
    return key;
}

void keyOfDocument(benchmark::State &state, qint64 bytes)
{
    const QString text = mixedDocument(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(searchKeyOf(text, false, false));
}

void literalKeyOfDocument(benchmark::State &state, qint64 bytes)
{
    const QString text = mixedDocument(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(literalKey(text));
}

void copyOfDocument(benchmark::State &state, qint64 bytes)
{
    const QString text = mixedDocument(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(QString(text.constData(), text.size()));
}

// A shown main window with a document loaded from a file, the find word in the
// find box and the same-key word in the replace box.
struct SearchWindow
{
    QTemporaryDir dir;
    MainWindow window;
    QTextEdit *editor = window.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QPushButton *next = window.findChild<QPushButton *>(QStringLiteral("pushNext"));
    QPushButton *previous = window.findChild<QPushButton *>(QStringLiteral("pushPrev"));
    QPushButton *replace = window.findChild<QPushButton *>(QStringLiteral("pushReplace"));
    QPushButton *replacePrevious = window.findChild<QPushButton *>(QStringLiteral("pushReplacePrev"));

    explicit SearchWindow(qint64 bytes)
    {
        const QString path = dir.filePath(QStringLiteral("document.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(documentWithFindWord(bytes).toUtf8());
        file.close();
        window.loadFile(path);
        // The whole document, before the window runs its event loop.
        window.findChild<DocumentLoader *>()->complete();
        window.findChild<QPlainTextEdit *>(QStringLiteral("plainFind"))->setPlainText(findWord);
        window.findChild<QPlainTextEdit *>(QStringLiteral("plainReplace"))->setPlainText(sameKeyWord);
        window.show();
    }

    void selectFirstOccurrence() { next->click(); }

    // Finds its way once round the document, back to the first occurrence. The
    // editor lays out a paragraph the first time it shows it; after this round
    // every paragraph a search selects has been laid out.
    void goRoundOnce()
    {
        selectFirstOccurrence();
        int start = -1;
        while (editor->textCursor().selectionStart() > start) {
            start = editor->textCursor().selectionStart();
            next->click();
        }
    }

    void selectSecondToLastOccurrence()
    {
        editor->moveCursor(QTextCursor::End);
        previous->click();
        previous->click();
    }
};

// Repeated searches after the first time round, so that the steps measure the
// search rather than the first layout of the paragraphs they reach.
void findNext(benchmark::State &state, qint64 bytes)
{
    SearchWindow search(bytes);
    search.goRoundOnce();
    for (auto _ : state)
        search.next->click();
}

// Replace forward, then backward: each step replaces the selected occurrence by
// a word with the same key and selects the other one of a pair, so that every
// step edits the same place of an unchanging document.
void replaceBackAndForth(benchmark::State &state, SearchWindow &search)
{
    bool forward = true;
    for (auto _ : state) {
        (forward ? search.replace : search.replacePrevious)->click();
        forward = !forward;
    }
}

// The editor accounts for the paragraphs after an edit, so a step at the start
// of a long document is measured apart from one near its end.
void replaceAtTheStart(benchmark::State &state, qint64 bytes)
{
    SearchWindow search(bytes);
    search.selectFirstOccurrence();
    replaceBackAndForth(state, search);
}

void replaceNearTheEnd(benchmark::State &state, qint64 bytes)
{
    SearchWindow search(bytes);
    search.selectSecondToLastOccurrence();
    replaceBackAndForth(state, search);
}

QString benchmarkName(const char *what, qint64 bytes)
{
    return QStringLiteral("Search/%1/%2").arg(QLatin1String(what), sizeLabel(bytes));
}

// Benchmarks are registered before --quick is read: names carry the nominal
// sizes, and each run labels itself with the size it used, which --quick shrinks
// for the large documents.
QString add(const char *what, qint64 bytes, void (*run)(benchmark::State &, qint64))
{
    const QString name = benchmarkName(what, bytes);
    const bool large = bytes == largeDocument;
    benchmark::RegisterBenchmark(qPrintable(name),
                                 [=](benchmark::State &state) {
                                     const qint64 size = large ? scaledSize(bytes) : bytes;
                                     run(state, size);
                                     state.SetLabel(qPrintable(sizeLabel(size)));
                                 })
        ->Unit(benchmark::kMicrosecond);
    return name;
}

const bool registered = [] {
    const QString key = add("Key", largeDocument, keyOfDocument);
    addRatio(QStringLiteral("search key / lower-case then replace per row, 10 MB"), key,
             add("LiteralKey", largeDocument, literalKeyOfDocument), 0.1);
    addRatio(QStringLiteral("search key / deep copy, 10 MB"), key, add("DeepCopy", largeDocument, copyOfDocument), 3);
    addRatio(QStringLiteral("Find next, 10 MB / 10 KB"), add("FindNext", largeDocument, findNext),
             add("FindNext", smallDocument, findNext), 1);
    addRatio(QStringLiteral("Replace step near the end, 10 MB / 10 KB"),
             add("ReplaceStep/NearTheEnd", largeDocument, replaceNearTheEnd),
             add("ReplaceStep/NearTheEnd", smallDocument, replaceNearTheEnd), 5);
    addRatio(QStringLiteral("Replace step at the start, 10 MB / 10 KB"),
             add("ReplaceStep/AtTheStart", largeDocument, replaceAtTheStart),
             add("ReplaceStep/AtTheStart", smallDocument, replaceAtTheStart), 5);
    return true;
}();

} // namespace
