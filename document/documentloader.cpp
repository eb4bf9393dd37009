// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/documentloader.h"

#include "document/bulkdocument.h"
#include "document/textfile.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextEdit>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

constexpr int progressIntervalMs = 100;
constexpr int readerDelayMs = 100;

bool startsWithUtf8(const QByteArray &bytes)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool utf32 = bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
    return !utf16 && !utf32;
}

// The whole lines among the first bytes of a UTF-8 file; none for a file in
// another encoding, whose lines cannot be cut apart this way. A line cut off
// would show otherwise than it will, and a long one be laid out twice.
QByteArray firstWholeLines(QByteArray head)
{
    if (!startsWithUtf8(head))
        return QByteArray();
    head.truncate(head.lastIndexOf('\n') + 1);
    return head;
}

// Like QTextEdit::setPlainText, without its pass that gives every character of
// the document the cursor's format, which it already has.
void replaceText(QTextEdit *editor, const QString &text)
{
    const QTextCharFormat format = editor->textCursor().charFormat();
    QTextDocument *document = editor->document();
    document->setPlainText(text);
    QTextCursor start(document);
    start.setCharFormat(format);
    editor->setTextCursor(start);
    document->setModified(false);
}

} // namespace

struct DocumentLoader::Reading
{
    QString path;
    QString firstPart;
    DecodedText decoded; // the encoding, form and kind of the whole file, once read
    FileIdentity identity; // the file's, as it was read
    QString error;
    QThread *reader = nullptr;
    bool started = false;
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{-1};
    Building building; // the loader's, as the file was opened
    Ready ready;
    QTextOption option; // the editor's, as the reader began
    // Written by the reader until it has finished.
    bool read = false;
    QTextDocument *document = nullptr;
    QVector<int> paragraphLengths;
    QVector<int> readied;
};

// Runs in the reader's thread: reads the file and builds a document of it, a
// piece at a time so that a stopped load ends soon, and hands the document to
// the thread of `receiver`.
void DocumentLoader::readAndBuild(Reading &reading, QThread *receiver)
{
    reading.read = readTextFile(reading.path, &reading.decoded, &reading.error, &reading.identity);
    if (!reading.read || reading.cancelled)
        return;
    const Building &building = reading.building;
    QString text = std::move(reading.decoded.text);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // All at once where the toolkit allows it, which leaves no text to put in
    // pieces, else in pieces.
    const bool built = building.atOnce
                       && buildPlainDocument(document.get(), std::move(text), &reading.paragraphLengths);
    if (built && building.pieceBuilt)
        building.pieceBuilt();
    int done = 0;
    QTextCursor tail(document.get());
    while (done < text.size()) {
        if (reading.cancelled)
            return;
        int next = qMin(text.size(), done + building.pieceUnits);
        if (next < text.size()) {
            const int lineEnd = text.indexOf(QLatin1Char('\n'), next);
            next = lineEnd < 0 ? text.size() : lineEnd + 1;
        }
        // Outside an edit block the cursor would find its place on the line,
        // which takes a pass over its whole paragraph.
        tail.beginEditBlock();
        tail.insertText(text.mid(done, next - done));
        tail.endEditBlock();
        done = next;
        reading.permille = int(qint64(done) * 1000 / text.size());
        if (building.pieceBuilt)
            building.pieceBuilt();
    }
    tail = QTextCursor();
    // Readying long paragraphs lays them out, which takes long for a large file.
    if (reading.cancelled)
        return;
    if (!built) {
        reading.paragraphLengths.reserve(document->blockCount());
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            reading.paragraphLengths.append(block.length());
    }
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    if (reading.ready)
        reading.readied = reading.ready(document.get(), reading.option, reading.paragraphLengths);
    reading.permille = 1000;
    document->moveToThread(receiver);
    reading.document = document.release();
}

DocumentLoader::DocumentLoader(QTextEdit *editor, Ready ready, Prepare prepare)
    : QObject(editor)
    , editor(editor)
    , ready(std::move(ready))
    , prepare(std::move(prepare))
    , wholeFileBytes(1024 * 1024)
    , firstPartBytes(16 * 1024)
{
    readerDelay.setSingleShot(true);
    readerDelay.setInterval(readerDelayMs);
    connect(&readerDelay, &QTimer::timeout, this, &DocumentLoader::startReader);
    progressTimer.setInterval(progressIntervalMs);
    connect(&progressTimer, &QTimer::timeout, this, [this] { emit progressed(percentDone()); });
}

DocumentLoader::~DocumentLoader()
{
    for (const auto &reading : readings) {
        reading->cancelled = true;
        if (reading->started)
            reading->reader->wait();
        delete reading->reader;
        delete reading->document;
    }
}

void DocumentLoader::setSizes(qint64 wholeFile, int firstPartSize)
{
    wholeFileBytes = wholeFile;
    firstPartBytes = firstPartSize;
}

void DocumentLoader::setBuilding(Building newBuilding)
{
    building = std::move(newBuilding);
}

bool DocumentLoader::open(const QString &name, QString *errorString)
{
    auto reading = std::make_shared<Reading>();
    reading->path = name;
    QByteArray head;
    qint64 size = 0;
    if (!readTextFileStart(name, firstPartBytes, &head, &size, errorString))
        return false;
    if (size <= wholeFileBytes) {
        if (!readTextFile(name, &reading->decoded, errorString, &reading->identity))
            return false;
        reading->firstPart = std::move(reading->decoded.text);
        pending = reading;
        return true;
    }

    reading->firstPart = decodeText(firstWholeLines(head));
    reading->building = building;
    Reading *raw = reading.get();
    QThread *receiver = thread();
    reading->reader = QThread::create([raw, receiver] { readAndBuild(*raw, receiver); });
    readings.push_back(reading);
    connect(reading->reader, &QThread::finished, this, [this, reading] { receive(reading); });
    pending = reading;
    return true;
}

// The reader begins once the first part is on screen, or soon after when the
// editor is not shown: reading a large file, it makes the memory it fills,
// which would hold up the first paint.
void DocumentLoader::startReader()
{
    editor->viewport()->removeEventFilter(this);
    readerDelay.stop();
    if (current && !current->started) {
        current->started = true;
        current->ready = ready;
        current->option = editor->document()->defaultTextOption();
        current->reader->start();
    }
}

bool DocumentLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor->viewport() && event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, &DocumentLoader::startReader);
    return QObject::eventFilter(watched, event);
}

void DocumentLoader::start()
{
    stop();
    std::shared_ptr<Reading> reading = std::move(pending);
    replaceText(editor, reading->firstPart);
    if (!reading->reader) {
        takeDetails(*reading);
        return;
    }
    current = std::move(reading);
    progressTimer.start();
    editor->viewport()->installEventFilter(this);
    readerDelay.start();
}

void DocumentLoader::takeDetails(const Reading &reading)
{
    const DecodedText &decoded = reading.decoded;
    fileIdentity = reading.identity;
    fileEncoding = decoded.encoding;
    fileForm = decoded.form;
    fileBinaryLike = decoded.binaryLike;
    fileLongestParagraph = decoded.longestParagraph;
    fileChecksum = decoded.checksum;
}

void DocumentLoader::receive(const std::shared_ptr<Reading> &reading)
{
    const auto it = std::find(readings.begin(), readings.end(), reading);
    if (it == readings.end())
        return; // taken already, by complete()
    readings.erase(it);
    reading->reader->wait();
    delete reading->reader;
    reading->reader = nullptr;
    std::unique_ptr<QTextDocument> document(reading->document);
    reading->document = nullptr;
    if (reading != current)
        return;
    if (!reading->read) {
        failure = reading->error;
        stop();
        emit failed();
        return;
    }
    takeDetails(*reading);
    adopt(document.release(), std::move(reading->paragraphLengths), std::move(reading->readied));
    end();
    emit completed();
}

// The editor takes the document built in the other thread in place of its own,
// with the font, margin, text option and page size it has, and its cursor where
// it was. Given them before it has a layout, the document is laid out once.
void DocumentLoader::adopt(QTextDocument *document, QVector<int> paragraphLengths, QVector<int> readied)
{
    QTextDocument *shown = editor->document();
    document->setParent(shown->parent()); // the editor deletes its documents when it has done with them
    document->setDefaultFont(shown->defaultFont());
    document->setDocumentMargin(shown->documentMargin());
    // Laid out without the editor's width, a long paragraph would be one line.
    document->setPageSize(shown->pageSize());
    const QTextOption option = shown->defaultTextOption();
    document->setDefaultTextOption(option);
    // Taking a document, the editor gives it its own wrap mode: let that be the
    // document's, so that nothing laid out on the way is laid out again.
    editor->setWordWrapMode(option.wrapMode());
    const QTextCursor cursor = editor->textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int scrolled = editor->verticalScrollBar()->value();
    prepare(document, std::move(paragraphLengths), std::move(readied));
    {
        const QSignalBlocker blocker(editor);
        editor->setDocument(document);
        QTextCursor kept(document);
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(kept);
    }
    // The scroll bar gets the document's height from the event loop.
    QScrollBar *bar = editor->verticalScrollBar();
    QTimer::singleShot(0, bar, [bar, scrolled] { bar->setValue(scrolled); });
}

void DocumentLoader::complete()
{
    if (!current)
        return;
    startReader();
    const std::shared_ptr<Reading> reading = current;
    do
        emit progressed(percentDone());
    while (!reading->reader->wait(progressIntervalMs));
    receive(reading);
}

void DocumentLoader::stop()
{
    if (!current)
        return;
    current->cancelled = true;
    if (!current->started) {
        readings.erase(std::find(readings.begin(), readings.end(), current));
        delete current->reader;
        current->reader = nullptr;
    }
    end();
}

void DocumentLoader::end()
{
    editor->viewport()->removeEventFilter(this);
    readerDelay.stop();
    progressTimer.stop();
    current.reset();
    emit ended();
}

int DocumentLoader::percentDone() const
{
    if (!current)
        return 100;
    const int permille = current->permille;
    return permille < 0 ? -1 : permille / 10;
}
