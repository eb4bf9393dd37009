#include "document/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringView>
#include <QTextCodec>
#include <QTextDocument>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct ByteOrderMark
{
    const char *bytes;
    int size;
    Encoding encoding;
};

// UTF-32 LE must be tried before UTF-16 LE, whose mark it starts with.
const ByteOrderMark byteOrderMarks[] = {
    {"\xFF\xFE\x00\x00", 4, Encoding::Utf32LE},
    {"\x00\x00\xFE\xFF", 4, Encoding::Utf32BE},
    {"\xEF\xBB\xBF", 3, Encoding::Utf8},
    {"\xFF\xFE", 2, Encoding::Utf16LE},
    {"\xFE\xFF", 2, Encoding::Utf16BE},
};

const ByteOrderMark *findByteOrderMark(const QByteArray &bytes)
{
    for (const ByteOrderMark &mark : byteOrderMarks) {
        if (bytes.size() >= mark.size && memcmp(bytes.constData(), mark.bytes, size_t(mark.size)) == 0)
            return &mark;
    }
    return nullptr;
}

QString decodeUtf8(const char *data, int size)
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    // The mark is already gone; a second U+FEFF is text and must stay.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, size, &state);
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

QString decodeWith(Encoding encoding, const char *data, int size)
{
    const auto *units = reinterpret_cast<const uchar *>(data);
    switch (encoding) {
    case Encoding::Utf16LE:
        return decodeUtf16(units, size, false);
    case Encoding::Utf16BE:
        return decodeUtf16(units, size, true);
    case Encoding::Utf32LE:
        return decodeUtf32(units, size, false);
    case Encoding::Utf32BE:
        return decodeUtf32(units, size, true);
    case Encoding::Utf8:
        break;
    }
    return decodeUtf8(data, size);
}

void normaliseLineEnds(QString &text)
{
    const int firstCr = text.indexOf(QLatin1Char('\r'));
    if (firstCr < 0)
        return;
    QChar *data = text.data();
    const int size = text.size();
    int out = firstCr;
    for (int in = firstCr; in < size; ++in) {
        if (data[in] == QLatin1Char('\r')) {
            data[out++] = QLatin1Char('\n');
            if (in + 1 < size && data[in + 1] == QLatin1Char('\n'))
                ++in;
        } else {
            data[out++] = data[in];
        }
    }
    text.truncate(out);
}

// The new file belongs to whoever saves it. Gives it the owner and group of the
// file it replaces, as far as the saving user may: root may give it to anyone,
// others may only give it a group they belong to.
void keepOwnerAndGroup(QSaveFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat existing;
    if (stat(QFile::encodeName(path).constData(), &existing) != 0)
        return;
    if (fchown(file.handle(), existing.st_uid, existing.st_gid) != 0)
        (void)!fchown(file.handle(), uid_t(-1), existing.st_gid);
#else
    Q_UNUSED(file);
    Q_UNUSED(path);
#endif
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    const ByteOrderMark *mark = findByteOrderMark(bytes);
    const int skip = mark ? mark->size : 0;
    const char *data = bytes.constData() + skip;
    const int size = bytes.size() - skip;

    QString text = decodeWith(mark ? mark->encoding : Encoding::Utf8, data, size);
    normaliseLineEnds(text);
    return text;
}

bool readTextFile(const QString &path, QString *text)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > largestTextFile)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *text = decodeText(bytes);
    return true;
}

QByteArray nativeLineEnd()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

// The document's raw text holds each paragraph break as U+2029 PARAGRAPH
// SEPARATOR (the document makes any U+2029 it is given a paragraph break), and
// every other character as it was put in. It is encoded a piece at a time.
bool writeDocumentText(QIODevice *device, const QTextDocument &document, const QByteArray &lineEnd)
{
    constexpr int chunkUnits = 1 << 16;
    const QByteArray paragraphSeparator = QStringLiteral("\u2029").toUtf8();
    const QString text = document.toRawText();
    int pos = 0;
    while (pos < text.size()) {
        int length = qMin(chunkUnits, text.size() - pos);
        if (pos + length < text.size() && text.at(pos + length - 1).isHighSurrogate())
            ++length;
        QByteArray bytes = QStringView(text).mid(pos, length).toUtf8();
        bytes.replace(paragraphSeparator, lineEnd);
        if (device->write(bytes) != bytes.size())
            return false;
        pos += length;
    }
    return true;
}

bool saveDocument(const QString &path, const QTextDocument &document, QString *errorString)
{
    QSaveFile file(path);
    // Unbuffered, so that a failing write(2) is seen by the write that caused it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *errorString = file.errorString();
        return false;
    }
    keepOwnerAndGroup(file, path);
    if (!writeDocumentText(&file, document, nativeLineEnd())) {
        *errorString = file.error() != QFileDevice::NoError ? file.errorString()
                                                             : QStringLiteral("The file could not be written completely.");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *errorString = file.errorString();
        return false;
    }
    return true;
}
