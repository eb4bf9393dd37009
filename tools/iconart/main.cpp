// SPDX-License-Identifier: GPL-3.0-or-later
// Draws Kivo's icon art and writes it as the files the editor ships:
//   OUTDIR/icons/<name>.png  16 x 16 symbols for menus and toolbars
//   OUTDIR/rad.ico           the application icon in six sizes
// With --hicolor DIR it also writes DIR/<N>x<N>/apps/kivo.png for the desktop,
// with --svg FILE the application icon as a scalable image.

#include "appicon.h"
#include "icofile.h"
#include "symbolicons.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Draws the icons and saves them under the output directory, then writes the optional theme and
// SVG files. Success travels as a bool: the helpers that touch the disk print the failing path
// through here and return false, the writers pass that on, and main turns it into the exit status.
// The first failure stops the remaining work, but files already written stay in place.
bool reportFailure(const QString &path)
{
    QTextStream(stderr) << "kivo-iconart: cannot write " << path << '\n';
    return false;
}

bool makeDirectory(const QString &path)
{
    // mkpath creates missing parents and also succeeds when the directory already exists, so
    // repeated runs work.
    return QDir().mkpath(path) || reportFailure(path);
}

bool savePng(const QImage &image, const QString &path)
{
    return image.save(path, "PNG") || reportFailure(path);
}

bool saveBytes(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    // A short write counts as failure, and flushing here brings out errors that buffering would
    // otherwise hide until the file closes.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
    return written || reportFailure(path);
}

bool writeSymbolIcons(const QDir &outputDir)
{
    // Maps each file's base name to its drawing function; nothing is drawn until the loop calls
    // it.
    const std::vector<std::pair<QString, std::function<QImage()>>> symbols{
        {"sall", selectAllIcon},
        {"zwnj", zeroWidthNonJoinerIcon},
        {"rtl16", rightToLeftMarkIcon},
        {"ltr16", leftToRightMarkIcon},
        {"wordwrap", wordWrapIcon},
        {"ltrdir", leftToRightDirectionIcon},
        {"rtldir", rightToLeftDirectionIcon},
    };
    const QString iconsDir = outputDir.filePath("icons");
    if (!makeDirectory(iconsDir))
        return false;
    for (const auto &[name, draw] : symbols) {
        if (!savePng(draw(), QDir(iconsDir).filePath(name + ".png")))
            return false;
    }
    return true;
}

bool writeAppIconFile(const QDir &outputDir)
{
    QVector<QImage> images;
    for (const int size : appIconSizes())
        images.append(appIcon(size));
    // The directory has to exist first, since QFile does not create one.
    return makeDirectory(outputDir.path()) && saveBytes(encodeIco(images), outputDir.filePath("rad.ico"));
}

bool writeHicolorTheme(const QDir &themeDir)
{
    for (const int size : appIconSizes()) {
        // arg() replaces both %1 markers, so a size of 32 gives 32x32/apps.
        const QString appsDir = themeDir.filePath(QString("%1x%1/apps").arg(size));
        if (!makeDirectory(appsDir) || !savePng(appIcon(size), QDir(appsDir).filePath("kivo.png")))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("kivo-iconart");

    QCommandLineParser parser;
    parser.setApplicationDescription("Draws the Kivo editor's icons.");
    parser.addHelpOption();
    parser.addPositionalArgument("outdir", "Directory that receives icons/*.png and rad.ico.");
    const QCommandLineOption hicolorOption("hicolor", "Also write DIR/<N>x<N>/apps/kivo.png.", "DIR");
    parser.addOption(hicolorOption);
    const QCommandLineOption svgOption("svg", "Also write the application icon as an SVG image to FILE.", "FILE");
    parser.addOption(svgOption);
    // Exits by itself after --help or an unknown option.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // showHelp ends the process with status 1, so first() below always has an element.
    if (positional.size() != 1)
        parser.showHelp(1);

    const QDir outputDir(positional.first());
    bool written = writeSymbolIcons(outputDir) && writeAppIconFile(outputDir);
    if (written && parser.isSet(hicolorOption))
        written = writeHicolorTheme(QDir(parser.value(hicolorOption)));
    // No directory is created here, so the one meant to hold FILE must already exist.
    if (written && parser.isSet(svgOption))
        written = saveBytes(appIconSvg(), parser.value(svgOption));
    return written ? 0 : 1;
}
