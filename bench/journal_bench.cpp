// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"
#include "shownwindow.h"

#include "document/recoveryjournal.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qint64 largeDocument = 100 * MB;
constexpr qint64 smallDocument = 10 * KB;
// A flush a second, for a typist of ten keys a second, for half an hour.
constexpr int keystrokesPerFlush = 10;
constexpr int keystrokes = 18000;

// A document reports its changes once it has a layout. This one lays out
// nothing, so that what is timed is the journal's work alone, not the
// editor's, which other benchmarks time.
class NoLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return QSizeF(); }
    QRectF frameBoundingRect(QTextFrame *) const override { return QRectF(); }
    QRectF blockBoundingRect(const QTextBlock &) const override { return QRectF(); }

protected:
    void documentChanged(int, int, int) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the recovery journal adds to a keystroke in the middle of a document:
// the record taken as the document reports the change, and a share of the
// write that puts the records of a second on disk. The edit itself is not
// counted.
void journalKeystroke(benchmark::State &state, qint64 bytes)
{
    QTemporaryDir folder;
    QTextDocument document;
    document.setPlainText(mixedDocument(bytes));
    document.setDocumentLayout(new NoLayout(&document));
    RecoveryJournal journal(folder.path());
    journal.follow(JournalBase(), document.characterCount() - 1);
    double journalSeconds = 0;
    QObject::connect(&document, &QTextDocument::contentsChange, &journal,
                     [&](int from, int removed, int added) {
                         const auto start = std::chrono::steady_clock::now();
                         journal.recordChange(document, from, removed, added);
                         journalSeconds += secondsSince(start);
                     });
    QTextCursor cursor(&document);
    cursor.setPosition(document.characterCount() / 2);
    int typed = 0;
    for (auto _ : state) {
        journalSeconds = 0;
        // In an edit block, as the editor's own typing is not: outside one the
        // cursor would look for its place on the line after each letter.
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("x"));
        cursor.endEditBlock();
        if (++typed % keystrokesPerFlush == 0) {
            const auto start = std::chrono::steady_clock::now();
            journal.flush();
            journalSeconds += secondsSince(start);
        }
        state.SetIterationTime(journalSeconds);
    }
    labelWithSize(state, bytes);
}

// Registers the benchmark of a document of `bytes`, scaled as the run asks.
QString registerManual(qint64 bytes)
{
    const QString name = QStringLiteral("Journal/Keystroke/%1").arg(sizeLabel(bytes));
    benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                 [bytes](benchmark::State &state) { journalKeystroke(state, scaledSize(bytes)); })
        ->UseManualTime()
        ->Iterations(keystrokes)
        ->Unit(benchmark::kMicrosecond);
    return name + QStringLiteral("/iterations:%1/manual_time").arg(keystrokes);
}

const bool registered = [] {
    const QString large = registerManual(largeDocument);
    const QString small = registerManual(smallDocument);
    addRatio(QStringLiteral("journal per keystroke, 100 MB / 10 KB"), large, small, 2);
    addTime(QStringLiteral("journal per keystroke, 100 MB"), large, 1);
    return true;
}();

} // namespace
