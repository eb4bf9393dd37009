#include "document/documentloader.h"

#include "document/textfile.h"

#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <algorithm>

namespace {

constexpr int pieceMilliseconds = 50;
constexpr int smallestPiece = 16 * 1024;
constexpr int largestPiece = 16 * 1024 * 1024;

bool startsWithUtf8(const QByteArray &bytes)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool utf32 = bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
    return !utf16 && !utf32;
}

// The first bytes of a UTF-8 file up to a line end, or else up to the start of
// a character; empty for a file in another encoding, whose first part cannot be
// cut this way.
QByteArray firstWholeCharacters(QByteArray head)
{
    if (!startsWithUtf8(head))
        return QByteArray();
    const int lineEnd = head.lastIndexOf('\n');
    if (lineEnd >= head.size() / 2) {
        head.truncate(lineEnd + 1);
        return head;
    }
    int end = head.size();
    while (end > 0 && (uchar(head.at(end - 1)) & 0xC0) == 0x80)
        --end;
    if (end > 0 && uchar(head.at(end - 1)) >= 0xC0)
        --end;
    while (end > 0 && head.at(end - 1) == '\r')
        --end;
    head.truncate(end);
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
    DecodedText whole; // written by the reader until it has finished
    QString error;
    bool read = false;
    QThread *reader = nullptr;
};

DocumentLoader::DocumentLoader(QTextEdit *editor)
    : QObject(editor)
    , editor(editor)
    , pieceUnits(256 * 1024)
    , wholeFileBytes(2 * 1024 * 1024)
    , firstPartBytes(64 * 1024)
{
    stepTimer.setInterval(0);
    connect(&stepTimer, &QTimer::timeout, this, &DocumentLoader::appendStep);
}

DocumentLoader::~DocumentLoader()
{
    for (QThread *reader : readers) {
        reader->wait();
        delete reader;
    }
}

void DocumentLoader::setPieceSizes(qint64 wholeFile, int firstPartSize, int piece)
{
    wholeFileBytes = wholeFile;
    firstPartBytes = firstPartSize;
    pieceUnits = piece;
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
        if (!readTextFile(name, &reading->whole, errorString))
            return false;
        reading->read = true;
        pending = reading;
        return true;
    }

    reading->firstPart = decodeText(firstWholeCharacters(head));
    reading->reader = QThread::create(
        [reading] { reading->read = readTextFile(reading->path, &reading->whole, &reading->error); });
    readers.push_back(reading->reader);
    connect(reading->reader, &QThread::finished, this, [this, reading] { receive(reading); });
    reading->reader->start();
    pending = reading;
    return true;
}

void DocumentLoader::start()
{
    stop();
    current = std::move(pending);
    if (!current->reader) {
        takeDetails(current->whole);
        replaceText(editor, current->whole.text);
        current.reset();
        return;
    }
    firstPart = current->firstPart;
    replaceText(editor, firstPart);
    QTextDocument *document = editor->document();
    undoWasEnabled = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    appended = firstPart.size();
    textArrived = false;
    loading = true;
}

void DocumentLoader::takeDetails(const DecodedText &decoded)
{
    fileEncoding = decoded.encoding;
    fileBinaryLike = decoded.binaryLike;
}

void DocumentLoader::receive(const std::shared_ptr<Reading> &reading)
{
    reading->reader->wait();
    readers.erase(std::find(readers.begin(), readers.end(), reading->reader));
    delete reading->reader;
    reading->reader = nullptr;
    if (reading == current && loading && !textArrived)
        takeText();
}

void DocumentLoader::takeText()
{
    textArrived = true;
    if (!current->read) {
        failure = current->error;
        stop();
        emit failed();
        return;
    }
    takeDetails(current->whole);
    text = std::move(current->whole.text);
    // The whole file may decode otherwise than its first part alone.
    if (!text.startsWith(firstPart)) {
        const QSignalBlocker blocker(editor);
        QTextCursor all(editor->document());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
        appended = 0;
    }
    stepTimer.start();
}

void DocumentLoader::appendPiece()
{
    int end = qMin(text.size(), appended + pieceUnits);
    if (end < text.size()) {
        const int lineEnd = text.indexOf(QLatin1Char('\n'), end);
        end = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    const QSignalBlocker blocker(editor);
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // The editor's cursor stays where it is, also when that is the end.
    QTextCursor kept = editor->textCursor();
    const int anchor = kept.anchor();
    const int position = kept.position();
    const bool atEnd = position == cursor.position() || anchor == cursor.position();
    cursor.insertText(text.mid(appended, end - appended));
    if (atEnd) {
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(kept);
    }
    appended = end;
}

// Each piece is sized from the time the last one took, so that the window
// keeps answering while the document grows.
void DocumentLoader::appendStep()
{
    QElapsedTimer clock;
    clock.start();
    appendPiece();
    const qint64 spent = qMax<qint64>(1, clock.elapsed());
    pieceUnits = int(qBound<qint64>(smallestPiece, pieceUnits * pieceMilliseconds / spent, largestPiece));
    emit progressed(percentDone());
    if (appended >= text.size())
        finish();
}

void DocumentLoader::complete()
{
    if (!loading)
        return;
    if (!textArrived) {
        current->reader->wait();
        takeText();
        if (!loading)
            return;
    }
    while (appended < text.size()) {
        appendPiece();
        emit progressed(percentDone());
    }
    finish();
}

void DocumentLoader::finish()
{
    stepTimer.stop();
    loading = false;
    editor->document()->setUndoRedoEnabled(undoWasEnabled);
    text.clear();
    firstPart.clear();
    current.reset();
    emit completed();
    emit ended();
}

void DocumentLoader::stop()
{
    if (!loading)
        return;
    stepTimer.stop();
    loading = false;
    editor->document()->setUndoRedoEnabled(undoWasEnabled);
    text.clear();
    firstPart.clear();
    current.reset();
    emit ended();
}

int DocumentLoader::percentDone() const
{
    if (!loading)
        return 100;
    if (!textArrived || text.isEmpty())
        return -1;
    return int(qint64(appended) * 100 / text.size());
}
