// SPDX-License-Identifier: GPL-3.0-or-later
// Compares freshly drawn art with the committed files, image by image:
//   kivo-artdiff EXPECTED ACTUAL
// EXPECTED and ACTUAL are two image files (a .ico counts as all of its images)
// or two folders, compared file by file with the same relative names.
//
// The comparison tolerates what differs between machines: the raster engine
// picks a SIMD code path for the CPU it runs on, and those paths round
// antialiased edges differently by a level or two. Images match when they have
// the same count, sizes and formats, every channel of every pixel lies within
// `channelTolerance` levels, and at most `maxDifferingShare` of the pixels
// differ at all.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int channelTolerance = 8;
constexpr double maxDifferingShare = 0.02;

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QVector<QImage> readImages(const QString &path)
{
    QVector<QImage> images;
    QImageReader reader(path);
    do {
        QImage image = reader.read();
        if (image.isNull())
            break;
        images.append(image.convertToFormat(QImage::Format_ARGB32));
    } while (reader.jumpToNextImage());
    return images;
}

// Empty when the two images match; otherwise says how they differ.
QString difference(const QImage &expected, const QImage &actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2 instead of %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            if (a[x] == b[x])
                continue;
            ++differing;
            worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
        }
    }
    const int allowed = int(maxDifferingShare * expected.width() * expected.height());
    if (worst <= channelTolerance && differing <= allowed)
        return QString();
    return QStringLiteral("%1 pixels differ (at most %2 may), by up to %3 levels (at most %4)")
        .arg(differing).arg(allowed).arg(worst).arg(channelTolerance);
}

bool compareFiles(const QString &expectedPath, const QString &actualPath)
{
    const QVector<QImage> expected = readImages(expectedPath);
    const QVector<QImage> actual = readImages(actualPath);
    if (expected.isEmpty() || actual.isEmpty()) {
        err() << actualPath << ": cannot read " << (expected.isEmpty() ? expectedPath : actualPath) << '\n';
        return false;
    }
    if (expected.size() != actual.size()) {
        err() << actualPath << ": " << actual.size() << " images instead of " << expected.size() << '\n';
        return false;
    }
    bool same = true;
    for (int i = 0; i < expected.size(); ++i) {
        const QString why = difference(expected.at(i), actual.at(i));
        if (!why.isEmpty()) {
            err() << actualPath << " image " << i << ": " << why << '\n';
            same = false;
        }
    }
    return same;
}

QStringList relativeFiles(const QString &folder)
{
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList names;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    names.sort();
    return names;
}

bool compareFolders(const QString &expected, const QString &actual)
{
    const QStringList names = relativeFiles(expected);
    if (names != relativeFiles(actual)) {
        err() << actual << ": holds other files than " << expected << '\n';
        return false;
    }
    bool same = true;
    for (const QString &name : names)
        same = compareFiles(QDir(expected).filePath(name), QDir(actual).filePath(name)) && same;
    return same;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err() << "usage: kivo-artdiff EXPECTED ACTUAL\n";
        return 2;
    }
    const bool same = QFileInfo(args.at(1)).isDir() ? compareFolders(args.at(1), args.at(2))
                                                    : compareFiles(args.at(1), args.at(2));
    return same ? 0 : 1;
}
