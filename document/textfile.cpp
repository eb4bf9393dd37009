// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a text file and decoding it: its byte order mark, its encoding, its
// line ends, and the checks of what it holds.
#include "document/textfile.h"
#include "document/textfile_p.h"

#include "document/checksum.h"
#include "document/parallel.h"
#ifdef Q_OS_UNIX
#include "document/posixio.h"
#endif
#include "document/windows1256.h"

#include <QFile>
#include <QTextCodec>

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

struct MarkBytes
{
    const char *bytes;
    int size;
    ByteOrderMark mark;
};

// UTF-32 LE must be tried before UTF-16 LE, whose mark it starts with.
const MarkBytes byteOrderMarks[] = {
    {"\xFF\xFE\x00\x00", 4, ByteOrderMark::Utf32LE},
    {"\x00\x00\xFE\xFF", 4, ByteOrderMark::Utf32BE},
    {"\xEF\xBB\xBF", 3, ByteOrderMark::Utf8},
    {"\xFF\xFE", 2, ByteOrderMark::Utf16LE},
    {"\xFE\xFF", 2, ByteOrderMark::Utf16BE},
};

const MarkBytes *findByteOrderMark(const QByteArray &bytes)
{
    for (const MarkBytes &mark : byteOrderMarks) {
        if (bytes.size() >= mark.size && memcmp(bytes.constData(), mark.bytes, size_t(mark.size)) == 0)
            return &mark;
    }
    return nullptr;
}

QTextCodec *utf8Codec()
{
    return QTextCodec::codecForName("UTF-8");
}

QString decodeUtf8(const char *data, int size, bool *valid = nullptr, QTextCodec *codec = utf8Codec())
{
    // The mark is already gone; a second U+FEFF is text and must stay.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, size, &state);
    if (valid)
        *valid = state.invalidChars == 0 && state.remainingChars == 0;
    if (state.remainingChars > 0)
        text += QChar::ReplacementCharacter;
    return text;
}

quint32 readUnit(const uchar *data, int bytes, bool bigEndian)
{
    quint32 unit = 0;
    for (int i = 0; i < bytes; ++i)
        unit |= quint32(data[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
    return unit;
}

// The toolkit's codecs let unpaired surrogates through, and its UTF-32 codec
// turns values above U+10FFFF into surrogates; here each of them, like a
// trailing incomplete unit, becomes U+FFFD, so that the text can be saved as
// valid UTF-8.
QString decodeUtf16(const uchar *data, int size, bool bigEndian)
{
    QString text;
    text.reserve(size / 2 + 1);
    int pos = 0;
    for (; pos + 2 <= size; pos += 2) {
        const auto unit = char16_t(readUnit(data + pos, 2, bigEndian));
        if (QChar::isHighSurrogate(unit) && pos + 4 <= size
            && QChar::isLowSurrogate(char16_t(readUnit(data + pos + 2, 2, bigEndian)))) {
            text += QChar(unit);
            pos += 2;
            text += QChar(char16_t(readUnit(data + pos, 2, bigEndian)));
        } else {
            text += QChar::isSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
        }
    }
    if (pos < size)
        text += QChar::ReplacementCharacter;
    return text;
}

QString decodeUtf32(const uchar *data, int size, bool bigEndian)
{
    QString text;
    text.reserve(size / 4 + 1);
    int pos = 0;
    for (; pos + 4 <= size; pos += 4) {
        const quint32 codePoint = readUnit(data + pos, 4, bigEndian);
        if (codePoint > QChar::LastValidCodePoint || QChar::isSurrogate(codePoint)) {
            text += QChar::ReplacementCharacter;
        } else if (QChar::requiresSurrogates(codePoint)) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(char16_t(codePoint));
        }
    }
    if (pos < size)
        text += QChar::ReplacementCharacter;
    return text;
}

QString decodeWith(ByteOrderMark mark, const char *data, int size)
{
    const auto *units = reinterpret_cast<const uchar *>(data);
    switch (mark) {
    case ByteOrderMark::Utf16LE:
        return decodeUtf16(units, size, false);
    case ByteOrderMark::Utf16BE:
        return decodeUtf16(units, size, true);
    case ByteOrderMark::Utf32LE:
        return decodeUtf32(units, size, false);
    case ByteOrderMark::Utf32BE:
        return decodeUtf32(units, size, true);
    case ByteOrderMark::None:
    case ByteOrderMark::Utf8:
        break;
    }
    return decodeUtf8(data, size);
}

LineEnds lineEndsFound(bool lf, bool crLf, bool cr)
{
    if (int(lf) + int(crLf) + int(cr) > 1)
        return LineEnds::Mixed;
    return lf ? LineEnds::Lf : crLf ? LineEnds::CrLf : cr ? LineEnds::Cr : LineEnds::None;
}

struct SpecialCharacters
{
    // Control characters that no text holds; tab, line feed, form feed and
    // carriage return are text.
    bool controls = false;
    // U+2029 PARAGRAPH SEPARATOR and the noncharacters U+FDD0 and U+FDD1,
    // which the text document uses as its paragraph and frame marks.
    bool documentMarks = false;
};

// What one pass over a decoded text finds in it.
struct TextFindings
{
    bool lf = false;
    bool crLf = false;
    bool cr = false;
    SpecialCharacters special;
    int longestParagraph = 0; // between line feeds or paragraph separators
    int paragraphEnds = 0;

    LineEnds lineEnds() const { return lineEndsFound(lf, crLf, cr); }
    // Adds what a text holds that follows one ending with a line feed.
    void add(const TextFindings &next)
    {
        lf = lf || next.lf;
        crLf = crLf || next.crLf;
        cr = cr || next.cr;
        special.controls = special.controls || next.special.controls;
        special.documentMarks = special.documentMarks || next.special.documentMarks;
        longestParagraph = qMax(longestParagraph, next.longestParagraph);
        paragraphEnds += next.paragraphEnds;
    }
};

// Turns CR LF and lone CRs into line feeds, and finds what the line ends were,
// which special characters the text holds and its longest paragraph, all in
// one pass. Inlined into decodeFile, its loop ran a sixth slower (GCC 12).
Q_NEVER_INLINE TextFindings normaliseAndLookThrough(QString &text)
{
    TextFindings found;
    int paragraphStart = 0;
    const auto endParagraph = [&](int at) {
        found.longestParagraph = qMax(found.longestParagraph, at - paragraphStart);
        paragraphStart = at + 1;
        ++found.paragraphEnds;
    };
    const int size = text.size();
    QChar *data = size > 0 ? text.data() : nullptr;
    int out = 0;
    for (int in = 0; in < size; ++in) {
        char16_t unit = data[in].unicode();
        // Nearly every character lies between the controls and U+2029, which
        // two comparisons tell.
        if (char16_t(unit - 0x20) >= 0x2029 - 0x20 || unit == 0x7F) {
            if (unit == '\r') {
                unit = '\n';
                if (in + 1 < size && data[in + 1] == QLatin1Char('\n')) {
                    ++in;
                    found.crLf = true;
                } else {
                    found.cr = true;
                }
                endParagraph(out);
            } else if (unit == '\n') {
                found.lf = true;
                endParagraph(out);
            } else if (unit < 0x20 || unit == 0x7F) {
                found.special.controls = found.special.controls || (unit != '\t' && unit != '\f');
            } else if (unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1) {
                found.special.documentMarks = true;
                if (unit == 0x2029)
                    endParagraph(out);
                else
                    ++found.paragraphEnds;
            }
        }
        data[out++] = QChar(unit);
    }
    text.truncate(out);
    found.longestParagraph = qMax(found.longestParagraph, out - paragraphStart);
    return found;
}

QString tooLargeReason()
{
    return TextFile::tr("Is larger than 1 GB, more than the editor can hold");
}

// Decodes what was read, unless it has more lines than a document can hold.
bool decodeRead(const QByteArray &bytes, DecodedText *decoded, QString *errorString)
{
    DecodedText read = decodeFile(bytes);
    if (read.paragraphEnds >= mostTextFileLines)
        return fail(errorString, TextFile::tr("Has more than 29 million lines, more than the editor can hold"));
    *decoded = std::move(read);
    return true;
}

#ifdef Q_OS_UNIX

// Reads the file to its end, whatever size it has grown or shrunk to since
// `expectedSize` was taken. 0, or the error.
int readWhole(int fd, qint64 expectedSize, QByteArray *bytes)
{
    QByteArray data(int(qMin(expectedSize, largestTextFile) + 1), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled > largestTextFile)
                return EFBIG;
            data.resize(int(qMin(2 * filled, largestTextFile + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        filled += n;
    }
    data.truncate(int(filled));
    *bytes = data;
    return 0;
}

#endif

} // namespace

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Windows1256 ? QStringLiteral("Windows-1256") : QStringLiteral("UTF-8");
}

namespace {

// Takes the checksum of a large file's bytes in a thread of its own while they
// are decoded: it is the same either way, and costs a sixth of the decoding.
class BackgroundChecksum
{
public:
    explicit BackgroundChecksum(const QByteArray &bytes)
        : bytes(bytes)
    {
        constexpr int smallestInBackground = 4 * 1024 * 1024;
        if (bytes.size() < smallestInBackground)
            return;
        try {
            thread = std::thread([this] { sum = Checksum::of(this->bytes.constData(), this->bytes.size()); });
        } catch (const std::system_error &) {
        }
    }
    ~BackgroundChecksum()
    {
        if (thread.joinable())
            thread.join();
    }
    BackgroundChecksum(const BackgroundChecksum &) = delete;
    BackgroundChecksum &operator=(const BackgroundChecksum &) = delete;

    quint64 value()
    {
        if (!thread.joinable())
            return Checksum::of(bytes.constData(), bytes.size());
        thread.join();
        return sum;
    }

private:
    const QByteArray &bytes;
    quint64 sum = 0;
    std::thread thread;
};

// Decodes UTF-8 and looks through the text as normaliseAndLookThrough does;
// a large file in parts that each end after a line feed, in threads of their
// own. False when the bytes are not valid UTF-8.
bool decodeUtf8InParts(const QByteArray &bytes, QString *text, TextFindings *found)
{
    // A part's text takes more than 32 MB, which the C library does not keep
    // in its heap for later: freed, a smaller one would leave it keeping every
    // block of a few megabytes freed later, such as the paragraph lengths.
    constexpr qint64 bytesPerPart = 17 * 1024 * 1024;
    const int size = bytes.size();
    const size_t parts = size_t(partsFor(size_t(size), bytesPerPart));
    struct Part
    {
        int start = 0;
        int end = 0;
        QString text;
        bool valid = false;
        TextFindings found;
    };
    std::vector<Part> pieces(parts);
    const char *data = bytes.constData();
    for (size_t k = 0, start = 0; k < parts; ++k) {
        int end = size;
        if (k + 1 < parts) {
            // A line feed byte is a character of its own in UTF-8, and no CR LF
            // or paragraph spans it.
            const int from = qMax(int(start), int(qint64(size) * qint64(k + 1) / qint64(parts)));
            const void *lineFeed = std::memchr(data + from, '\n', size_t(size - from));
            end = lineFeed ? int(static_cast<const char *>(lineFeed) - data) + 1 : size;
        }
        pieces[k].start = int(start);
        pieces[k].end = end;
        start = size_t(end);
    }
    // Looked up once, before the threads start: the lookup goes through the
    // toolkit's table of codecs, shared by every thread.
    QTextCodec *codec = utf8Codec();
    inParallel(int(parts), [&pieces, data, codec](int k) {
        Part &part = pieces[size_t(k)];
        part.text = decodeUtf8(data + part.start, part.end - part.start, &part.valid, codec);
        if (part.valid)
            part.found = normaliseAndLookThrough(part.text);
    });

    int units = 0;
    *found = TextFindings();
    for (const Part &part : pieces) {
        if (!part.valid)
            return false;
        units += part.text.size();
        found->add(part.found);
    }
    if (parts == 1) {
        *text = std::move(pieces.front().text);
        return true;
    }
    // With room for one more character, which lets a document take the text
    // as its buffer (document/bulkdocument.h). Each part is copied into place
    // by a thread of its own, which also takes the first touch of the memory.
    QString whole;
    whole.reserve(units + 1);
    whole.resize(units);
    preferHugePages(whole.data(), size_t(units + 1) * sizeof(QChar));
    std::vector<QChar *> targets;
    QChar *out = whole.data();
    for (const Part &part : pieces) {
        targets.push_back(out);
        out += part.text.size();
    }
    inParallel(int(parts), [&pieces, &targets](int k) {
        QString &part = pieces[size_t(k)].text;
        std::memcpy(static_cast<void *>(targets[size_t(k)]), part.constData(), size_t(part.size()) * sizeof(QChar));
        part = QString();
    });
    *text = std::move(whole);
    return true;
}

} // namespace

DecodedText decodeFile(const QByteArray &bytes)
{
    BackgroundChecksum checksum(bytes);
    DecodedText decoded;
    TextFindings found;
    if (const MarkBytes *mark = findByteOrderMark(bytes)) {
        decoded.form.mark = mark->mark;
        decoded.text = decodeWith(mark->mark, bytes.constData() + mark->size, bytes.size() - mark->size);
        found = normaliseAndLookThrough(decoded.text);
    } else if (!decodeUtf8InParts(bytes, &decoded.text, &found)) {
        decoded.text = decodeWindows1256(bytes.constData(), bytes.size());
        decoded.encoding = TextEncoding::Windows1256;
        found = normaliseAndLookThrough(decoded.text);
    }
    decoded.form.lineEnds = found.lineEnds();
    decoded.binaryLike = found.special.controls;
    // Valid UTF-8 and Windows-1256 are written back as they were read, and so
    // are line ends of one kind.
    decoded.form.savedExactly = decoded.form.mark == ByteOrderMark::None
                                && decoded.form.lineEnds != LineEnds::Mixed && !found.special.documentMarks;
    decoded.longestParagraph = found.longestParagraph;
    decoded.paragraphEnds = found.paragraphEnds;
    decoded.checksum = checksum.value();
    return decoded;
}

QString decodeText(const QByteArray &bytes)
{
    return decodeFile(bytes).text;
}

#ifdef Q_OS_UNIX

namespace {

// Opens a regular file for reading, `info` its status. False, with the reason,
// for anything else or a file too large to be held as text.
bool openTextFile(const QString &path, Descriptor *file, struct stat *info, QString *errorString)
{
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), info) != 0)
        return fail(errorString, systemReason(errno));
    if (!S_ISREG(info->st_mode))
        return fail(errorString, notRegularFileReason(info->st_mode));
    if (info->st_size > largestTextFile)
        return fail(errorString, tooLargeReason());
    // Without blocking, should a FIFO have taken the file's place meanwhile.
    file->reset(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file->isOpen())
        return fail(errorString, systemReason(errno));
    if (::fstat(file->get(), info) != 0)
        return fail(errorString, systemReason(errno));
    if (!S_ISREG(info->st_mode))
        return fail(errorString, notRegularFileReason(info->st_mode));
    return true;
}


} // namespace

FileIdentity identifyFile(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileIdentity();
    return identityOf(info);
}

bool readTextFile(const QString &path, DecodedText *decoded, QString *errorString, FileIdentity *identity)
{
    Descriptor file;
    struct stat info;
    if (!openTextFile(path, &file, &info, errorString))
        return false;
    if (identity)
        *identity = identityOf(info);
    QByteArray bytes;
    if (const int error = readWhole(file.get(), info.st_size, &bytes))
        return fail(errorString, error == EFBIG ? tooLargeReason() : systemReason(error));
    return decodeRead(bytes, decoded, errorString);
}

bool readTextFileStart(const QString &path, int count, QByteArray *head, qint64 *size, QString *errorString)
{
    Descriptor file;
    struct stat info;
    if (!openTextFile(path, &file, &info, errorString))
        return false;
    QByteArray bytes(count, Qt::Uninitialized);
    int filled = 0;
    while (filled < count) {
        const ssize_t n = ::read(file.get(), bytes.data() + filled, size_t(count - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errorString, systemReason(errno));
        if (n == 0)
            break;
        filled += int(n);
    }
    bytes.truncate(filled);
    *head = bytes;
    *size = info.st_size;
    return true;
}

#else

namespace {

bool openTextFile(const QString &path, QFile *file, QString *errorString)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(errorString, TextFile::tr("Is not a regular file"));
    if (info.size() > largestTextFile)
        return fail(errorString, tooLargeReason());
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return fail(errorString, file->errorString());
    return true;
}

} // namespace

FileIdentity identifyFile(const QString &path)
{
    const QFileInfo info(path);
    FileIdentity identity;
    if (!info.exists())
        return identity;
    identity.exists = true;
    identity.size = info.size();
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return identity;
}

bool readTextFile(const QString &path, DecodedText *decoded, QString *errorString, FileIdentity *identity)
{
    QFile file;
    if (!openTextFile(path, &file, errorString))
        return false;
    if (identity)
        *identity = identifyFile(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(errorString, file.errorString());
    return decodeRead(bytes, decoded, errorString);
}

bool readTextFileStart(const QString &path, int count, QByteArray *head, qint64 *size, QString *errorString)
{
    QFile file;
    if (!openTextFile(path, &file, errorString))
        return false;
    const QByteArray bytes = file.read(count);
    if (file.error() != QFileDevice::NoError)
        return fail(errorString, file.errorString());
    *head = bytes;
    *size = file.size();
    return true;
}

#endif

bool readTextFile(const QString &path, QString *text)
{
    DecodedText decoded;
    if (!readTextFile(path, &decoded, nullptr))
        return false;
    *text = decoded.text;
    return true;
}
