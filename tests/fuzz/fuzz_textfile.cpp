// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes, loaded and saved the way the editor does it: decoded, put into a
// text document, written back. Checks that the text survives both ways, that
// a file read as Windows-1256 is written back byte for byte, and that a file
// whose form says so is written back byte for byte in the format it is saved in.
#include "document/textfile.h"
#include "document/windows1256.h"
#include "../textchecks.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// The document keeps paragraph breaks as U+2029 and marks frames with U+FDD0
// and U+FDD1: put into it, each of the three becomes a paragraph break.
QString asParagraphs(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QLatin1Char('\n');
    }
    return text;
}

QByteArray written(const QTextDocument &document, const QByteArray &lineEnd,
                   TextEncoding encoding = TextEncoding::Utf8)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    check(writeDocumentText(&buffer, document, lineEnd, encoding), "writing to memory failed");
    return buffer.data();
}

// Line ends as loading and saving leave them: CR LF and a lone CR become LF.
QByteArray withLineFeeds(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n").replace('\r', '\n');
}

void checkWindows1256(const QByteArray &bytes)
{
    QByteArray again;
    check(appendWindows1256(decodeWindows1256(bytes.constData(), bytes.size()), &again) && again == bytes,
          "Windows-1256 decoded and encoded again lost a byte");

    const DecodedText decoded = decodeFile(bytes);
    if (decoded.encoding != TextEncoding::Windows1256)
        return;
    QTextDocument document;
    document.setPlainText(decoded.text);
    check(firstUnencodableCharacter(document, TextEncoding::Windows1256) == 0,
          "a text read as Windows-1256 holds a character it cannot encode");
    check(written(document, "\n", TextEncoding::Windows1256) == withLineFeeds(bytes),
          "a file read as Windows-1256 is saved as other bytes");
}

// Saved unedited in its own format, the file is its bytes again exactly when
// decoding said so; saved again, it stays as it is.
void checkFormKept(const QByteArray &bytes)
{
    const DecodedText decoded = decodeFile(bytes);
    QTextDocument document;
    document.setPlainText(decoded.text);
    const SaveFormat format = saveFormatFor(decoded.encoding, decoded.form);
    const QByteArray saved = written(document, format.lineEnd, format.encoding);
    check((saved == bytes) == decoded.form.savedExactly, "an exact save was foretold wrongly");

    // A U+FEFF at the start of the text is saved as it is, and is then a byte-order mark.
    const DecodedText again = decodeFile(saved);
    if (again.form.mark != ByteOrderMark::None)
        return;
    QTextDocument reloaded;
    reloaded.setPlainText(again.text);
    const SaveFormat savedFormat = saveFormatFor(again.encoding, again.form);
    check(again.form.savedExactly && written(reloaded, savedFormat.lineEnd, savedFormat.encoding) == saved,
          "a saved file changes when it is saved again");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString text = decodeText(bytes);
    check(!holdsUnpairedSurrogate(text), "decoding left an unpaired surrogate");
    check(!text.contains(QLatin1Char('\r')), "decoding left a CR");

    QTextDocument document;
    document.setPlainText(text);
    const QString paragraphs = asParagraphs(text);
    const QByteArray saved = written(document, "\n");
    check(saved == paragraphs.toUtf8(), "saving changed the text");

    // A leading U+FEFF is written as it is and taken for a byte-order mark when
    // the file is loaded again; nothing else may change.
    const QString reloaded = decodeText(saved);
    check(reloaded == (paragraphs.startsWith(QChar(QChar::ByteOrderMark)) ? paragraphs.mid(1) : paragraphs),
          "the saved file loads as another text");
    check(decodeText(written(document, "\r\n")) == reloaded, "CR LF line ends load as another text");

    checkWindows1256(bytes);
    checkFormKept(bytes);
    return 0;
}
