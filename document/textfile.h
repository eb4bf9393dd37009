// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TEXTFILE_H
#define KIVO_TEXTFILE_H

#include <QByteArray>
#include <QString>

#include <utility>

QT_BEGIN_NAMESPACE
class QIODevice;
class QTextDocument;
QT_END_NAMESPACE

// What a document is written in. New documents, and everything saved under a
// new name, are UTF-8; a file read in another encoding is saved back in it.
enum class TextEncoding { Utf8, Windows1256 };

// The name of an encoding as the user is shown it.
QString encodingName(TextEncoding encoding);

// How the lines of a file end, as its bytes have them.
enum class LineEnds { None, Lf, CrLf, Cr, Mixed };

// The byte-order mark a file starts with, which also says its Unicode form; a
// file without one is UTF-8 or Windows-1256.
enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// How a file's bytes were laid out, as far as saving can keep it.
struct FileForm
{
    ByteOrderMark mark = ByteOrderMark::None;
    LineEnds lineEnds = LineEnds::None;
    // Whether the text, saved unedited in the format saveFormatFor() gives,
    // is the file's bytes again. It is not after a byte-order mark (none is
    // written, and UTF-16 and UTF-32 become UTF-8), with mixed line ends (they
    // become one kind), or with characters that the text document takes for
    // its own paragraph and frame marks (they become line ends).
    bool savedExactly = true;
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    FileForm form;
    // Holds NUL or other control characters that text does not hold (tab, line
    // ends and form feed aside): most likely not a text file at all.
    bool binaryLike = false;
    // The length of its longest paragraph (what lies between line feeds or
    // paragraph separators), in UTF-16 code units.
    int longestParagraph = 0;
    // Line feeds, paragraph separators and frame marks: what ends a paragraph.
    int paragraphEnds = 0;
    // A checksum (document/checksum.h) of the bytes the text was decoded from.
    quint64 checksum = 0;
};

// Paragraphs longer than this are slow to edit: every change lays out and
// shapes the paragraph again, up to where it is shown. A file holding one is
// opened read-only until the user asks to edit it.
constexpr int slowParagraphLength = 200000;

// A file's bytes as text. A UTF-8, UTF-16 or UTF-32 byte-order mark selects that
// encoding and is dropped, and malformed input then becomes U+FFFD, so the text
// never holds an unpaired surrogate. Without a mark, valid UTF-8 is read as
// UTF-8 and anything else as Windows-1256, which keeps every byte. CR LF and a
// lone CR each become one line feed; `form` says what they were.
DecodedText decodeFile(const QByteArray &bytes);

// The text alone.
QString decodeText(const QByteArray &bytes);

// Which file a path names and the state it is in, as far as its status tells:
// a file that another program changed, replaced or removed no longer has the
// identity it had.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // the modification time, in nanoseconds since the epoch

    bool operator==(const FileIdentity &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// The identity of the file at `path`, through symbolic links; `exists` is false
// when there is none.
FileIdentity identifyFile(const QString &path);

// A string holds at most 2^30 UTF-16 code units, and UTF-8 can spend as little
// as one byte on each of them: a larger file could not be held as text.
constexpr qint64 largestTextFile = 1000 * 1000 * 1000;

// The toolkit keeps a document's paragraphs in one array of 72 bytes each,
// which it cannot make larger than 2 GB: a file of more lines than this could
// be shown, but the first edit would fail. What is left is room for edits.
constexpr int mostTextFileLines = 29 * 1000 * 1000;

// Reads a regular file whole. False, with `decoded` untouched and
// `errorString` saying why, when the path is not a regular file (missing, a
// folder, a FIFO, a device), is larger than 1 GB (more than the editor's text
// can hold) or cannot be read. `identity`, when given, gets the file's identity
// as it was opened.
bool readTextFile(const QString &path, DecodedText *decoded, QString *errorString,
                  FileIdentity *identity = nullptr);

// Checks the file as readTextFile does and reads its first `count` bytes (all
// of a smaller file) into `head`, and its size into `size`.
bool readTextFileStart(const QString &path, int count, QByteArray *head, qint64 *size, QString *errorString);

// The same for callers that need the text only.
bool readTextFile(const QString &path, QString *text);

// The platform's line end, CR LF on Windows and LF elsewhere: new documents
// get it, and so do files whose own line ends are mixed or missing and files
// that start with a byte-order mark.
QByteArray nativeLineEnd();

// What a document is saved as: an encoding, and the line end written between
// paragraphs, the platform's unless another is given.
struct SaveFormat
{
    // Not explicit: an encoding alone is a format.
    SaveFormat(TextEncoding encoding = TextEncoding::Utf8, QByteArray lineEnd = nativeLineEnd())
        : encoding(encoding), lineEnd(std::move(lineEnd))
    {
    }

    TextEncoding encoding;
    QByteArray lineEnd;
};

// The format a file read in `encoding` and `form` is saved back in: its own
// encoding unless that was UTF-16 or UTF-32 (then UTF-8), never with a
// byte-order mark, and its own line ends where all of them were of one kind
// and it had no mark (the platform's otherwise).
SaveFormat saveFormatFor(TextEncoding encoding, const FileForm &form);

// The form of a file that was saved in `format`.
FileForm formSavedIn(const SaveFormat &format);

// The first character of the document that `encoding` has no bytes for, or 0
// when it can hold them all.
char32_t firstUnencodableCharacter(const QTextDocument &document, TextEncoding encoding);

// Writes the document's characters in `encoding` (UTF-8 without a byte-order
// mark), exactly as they stand (no-break spaces and line separators included),
// with `lineEnd` between paragraphs. Works in chunks; false as soon as a write
// falls short or a character cannot be encoded.
bool writeDocumentText(QIODevice *device, const QTextDocument &document, const QByteArray &lineEnd,
                       TextEncoding encoding = TextEncoding::Utf8);

// Replaces the file at `path` with the document's text. On any failure the old
// file stays as it was and `errorString` says why, in the system's words where
// the system refused. A symbolic link is followed and kept, and so is what
// makes the file itself: its permission bits (set-user-ID, set-group-ID and
// sticky included) and extended attributes with its access control list, its
// owner and group where the user may set them. Normally the new text goes to a
// temporary file that then takes the old one's place; a file with other hard
// links, or in a folder the user cannot write to, is rewritten in place
// instead, after a backup copy that puts the old text back if writing fails.
// Nothing is written over what is not a regular file. The text is written in
// `format`.
bool saveDocument(const QString &path, const QTextDocument &document, const SaveFormat &format,
                  QString *errorString);

#endif
