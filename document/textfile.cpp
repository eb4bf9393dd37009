#include "document/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringView>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

namespace {

struct ByteOrderMark
{
    const char *bytes;
    int size;
    const char *codec;
};

// UTF-32 LE must be tried before UTF-16 LE, whose mark it starts with.
const ByteOrderMark byteOrderMarks[] = {
    {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
    {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
    {"\xEF\xBB\xBF", 3, "UTF-8"},
    {"\xFF\xFE", 2, "UTF-16LE"},
    {"\xFE\xFF", 2, "UTF-16BE"},
};

const ByteOrderMark *findByteOrderMark(const QByteArray &bytes)
{
    for (const ByteOrderMark &mark : byteOrderMarks) {
        if (bytes.size() >= mark.size && memcmp(bytes.constData(), mark.bytes, size_t(mark.size)) == 0)
            return &mark;
    }
    return nullptr;
}

QString decodeWithCodec(const char *codecName, const char *data, int size)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    // The mark is already gone; a second U+FEFF is text and must stay.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, size, &state);
    if (state.remainingChars > 0)
        text += QChar::ReplacementCharacter;
    return text;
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

} // namespace

QString decodeText(const QByteArray &bytes)
{
    const ByteOrderMark *mark = findByteOrderMark(bytes);
    const int skip = mark ? mark->size : 0;
    const char *data = bytes.constData() + skip;
    const int size = bytes.size() - skip;

    QString text = decodeWithCodec(mark ? mark->codec : "UTF-8", data, size);
    normaliseLineEnds(text);
    return text;
}

bool readTextFile(const QString &path, QString *text)
{
    if (!QFileInfo(path).isFile())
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

bool writeDocumentText(QIODevice *device, const QTextDocument &document, const QByteArray &lineEnd)
{
    constexpr int chunkUnits = 1 << 15;
    constexpr int flushBytes = 1 << 16;
    QByteArray buffer;
    buffer.reserve(flushBytes + 4 * chunkUnits);

    auto flush = [&]() {
        const bool written = device->write(buffer) == buffer.size();
        buffer.clear();
        return written;
    };

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            buffer += lineEnd;
        const QString text = block.text();
        int pos = 0;
        while (pos < text.size()) {
            int length = qMin(chunkUnits, text.size() - pos);
            if (pos + length < text.size() && text.at(pos + length - 1).isHighSurrogate())
                ++length;
            buffer += QStringView(text).mid(pos, length).toUtf8();
            pos += length;
            if (buffer.size() >= flushBytes && !flush())
                return false;
        }
        if (buffer.size() >= flushBytes && !flush())
            return false;
    }
    return buffer.isEmpty() || flush();
}

bool saveDocument(const QString &path, const QTextDocument &document, QString *errorString)
{
    QSaveFile file(path);
    // Unbuffered, so that a failing write(2) is seen by the write that caused it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *errorString = file.errorString();
        return false;
    }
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
