#ifndef KIVO_TEXTFILE_H
#define KIVO_TEXTFILE_H

#include <QByteArray>
#include <QString>

QT_BEGIN_NAMESPACE
class QIODevice;
class QTextDocument;
QT_END_NAMESPACE

// A file's bytes as text: a UTF-8, UTF-16 or UTF-32 byte-order mark selects that
// encoding and is dropped, everything else is UTF-8; malformed input becomes
// U+FFFD, so the text never holds an unpaired surrogate. CR LF and a lone CR
// each become one line feed.
QString decodeText(const QByteArray &bytes);

// A string holds at most 2^30 UTF-16 code units, and UTF-8 can spend as little
// as one byte on each of them: a larger file could not be held as text.
constexpr qint64 largestTextFile = 1000 * 1000 * 1000;

// Reads a regular file whole. False, with `text` untouched, when the path is not
// a regular file (missing, a directory, a FIFO, a device), is larger than 1 GB
// (more than the editor's text can hold) or cannot be read.
bool readTextFile(const QString &path, QString *text);

// The line end written between paragraphs: CR LF on Windows, LF elsewhere.
QByteArray nativeLineEnd();

// Writes the document's characters as UTF-8 without a byte-order mark, exactly
// as they stand (no-break spaces and line separators included), with `lineEnd`
// between paragraphs. Works in chunks; false as soon as a write falls short.
bool writeDocumentText(QIODevice *device, const QTextDocument &document, const QByteArray &lineEnd);

// Replaces the file at `path` with the document's text, atomically: on any
// failure the old file stays as it was and `errorString` says why. A symbolic
// link is followed and kept; the file's permissions, and its owner and group
// where the user may set them, stay as they were.
bool saveDocument(const QString &path, const QTextDocument &document, QString *errorString);

#endif
