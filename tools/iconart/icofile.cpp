// SPDX-License-Identifier: GPL-3.0-or-later
#include "icofile.h"

#include <QBuffer>
#include <QDataStream>

namespace {

// Packs images into one .ico byte array. Each image is converted to ARGB32 and encoded on its own,
// as PNG above this width and as a headerless BMP up to it. The directory is written next, giving
// each entry's size and offset, and the encoded entries follow in the same order. The streams are
// switched to little-endian before anything is written to them.
constexpr int LargestBmpEntry = 128;
constexpr int IconDirSize = 6;
constexpr int IconDirEntrySize = 16;
constexpr int BitmapInfoHeaderSize = 40;

QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

int maskRowBytes(int width)
{
    // Rounds up to whole 32-bit words: a width of 16 gives 47 / 32 = 1 word, 4 bytes; 48 gives 2
    // words, 8 bytes.
    return ((width + 31) / 32) * 4;
}

void writeBitmapInfoHeader(QDataStream &out, int size)
{
    // For size 16 this is 1024 colour bytes plus 64 mask bytes, 1088 in total.
    const quint32 colorBytes = quint32(size) * quint32(size) * 4;
    const quint32 maskBytes = quint32(maskRowBytes(size)) * quint32(size);
    out << quint32(BitmapInfoHeaderSize)
        << qint32(size)
        << qint32(2 * size) // colour rows plus AND mask rows
        << quint16(1)       // planes
        << quint16(32)      // bits per pixel
        << quint32(0)       // BI_RGB, uncompressed
        << colorBytes + maskBytes
        << qint32(0) << qint32(0) // no preferred resolution
        << quint32(0) << quint32(0);
}

void writeBgraRowsBottomUp(QDataStream &out, const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y) {
        // Reading the row as QRgb relies on encodeEntry having converted the image to a 32-bit
        // format.
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
}

// One bit per pixel, set where the pixel is fully transparent; rows are padded
// to 32 bits and stored bottom-up like the colour rows.
void writeAndMaskBottomUp(QDataStream &out, const QImage &image)
{
    const int rowBytes = maskRowBytes(image.width());
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray bits(rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        }
        // Raw writing keeps out the length prefix that operator<< would put before a QByteArray.
        out.writeRawData(bits.constData(), bits.size());
    }
}

QByteArray encodeBmpEntry(const QImage &image)
{
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    // QDataStream defaults to big-endian, which would swap the header fields.
    out.setByteOrder(QDataStream::LittleEndian);
    writeBitmapInfoHeader(out, image.width());
    writeBgraRowsBottomUp(out, image);
    writeAndMaskBottomUp(out, image);
    return bmp;
}

QByteArray encodeEntry(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return argb.width() > LargestBmpEntry ? encodePng(argb) : encodeBmpEntry(argb);
}

// Sizes of 256 are written as 0, the byte cannot hold them.
quint8 directorySizeByte(int size)
{
    return quint8(size >= 256 ? 0 : size);
}

} // namespace

QByteArray encodeIco(const QVector<QImage> &images)
{
    // Encoded before the directory is written, because its records need the final byte sizes.
    QVector<QByteArray> entries;
    for (const QImage &image : images)
        entries.append(encodeEntry(image));

    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size()); // reserved, type icon, count

    // Data starts right after the directory: with two images the first offset is 6 + 2 * 16 = 38.
    quint32 offset = IconDirSize + IconDirEntrySize * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        out << directorySizeByte(images[i].width()) << directorySizeByte(images[i].height())
            << quint8(0)  // no palette
            << quint8(0)  // reserved
            << quint16(1) // planes
            << quint16(32)
            << quint32(entries[i].size())
            << offset;
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    return ico;
}
