// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/formnotice.h"

#include "app/embeddedtext.h"
#include "app/mainwindow.h"

namespace {

// Reached only for a file without a byte-order mark. It gives a sentence even when saving changes
// nothing, since the reader should know which encoding was assumed.
QString windows1256Notice(const QString &name, const FileForm &form, const QString &written)
{
    switch (form.lineEnds) {
    case LineEnds::Mixed:
        return MainWindow::tr("%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, but with "
                              "%2 line ends in place of its mixed ones.")
            .arg(name, written);
    case LineEnds::CrLf:
    // The text says "its" line ends but is given `written`, so it holds only as long as
    // saveFormatFor() keeps CR LF and CR for this encoding.
    case LineEnds::Cr:
        return MainWindow::tr("%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, with its "
                              "%2 line ends.")
            .arg(name, written);
    case LineEnds::Lf:
    // Such line ends get no mention; the shorter sentence after the switch is used.
    case LineEnds::None:
        break;
    }
    return MainWindow::tr("%1 is not UTF-8 and was read as Windows-1256; it is saved back in it.").arg(name);
}

// Of letters alone, which keep their order in a sentence of either direction;
// the names of encodings, with their digits and hyphens, are isolated.
QString lineEndsName(LineEnds lineEnds)
{
    if (lineEnds == LineEnds::CrLf)
        return QStringLiteral("CR LF");
    if (lineEnds == LineEnds::Cr)
        return QStringLiteral("CR");
    // Mixed and None end up here too, so a caller has to rule them out before showing the result
    // as what a file contains.
    return QStringLiteral("LF");
}

QString unicodeName(ByteOrderMark mark)
{
    // Whatever is not UTF-16 counts as UTF-32, so the caller must have dealt with the UTF-8 mark
    // and with no mark at all.
    return isolated(mark == ByteOrderMark::Utf16LE || mark == ByteOrderMark::Utf16BE ? QStringLiteral("UTF-16")
                                                                                     : QStringLiteral("UTF-32"));
}

// What saving changes of a file with a byte-order mark, which gets the
// platform's line ends.
QString markedFileChange(const QString &name, const FileForm &form, const SaveFormat &format)
{
    const LineEnds savedLineEnds = formSavedIn(format).lineEnds;
    const QString written = lineEndsName(savedLineEnds);
    const bool mixed = form.lineEnds == LineEnds::Mixed;
    // True only when one kind of line end gives way to another: CR LF saved as LF counts, LF saved
    // as LF does not. A file without line ends has none to change, and a mixed one has its own
    // sentence.
    const bool otherLineEnds = !mixed && form.lineEnds != LineEnds::None && form.lineEnds != savedLineEnds;
    // Means nothing for a mixed file, for which it would say "LF"; the branches below test `mixed`
    // first and leave it out there.
    const QString found = lineEndsName(form.lineEnds);
    // With this mark the file is UTF-8 already and loses only the mark; with the others, handled
    // further down, the encoding changes as well.
    if (form.mark == ByteOrderMark::Utf8) {
        if (mixed)
            return MainWindow::tr("%1 starts with a byte-order mark and has mixed line ends; saving writes no "
                                  "mark, and %2 line ends.")
                .arg(name, written);
        if (otherLineEnds)
            return MainWindow::tr("%1 starts with a byte-order mark and has %2 line ends; saving writes no "
                                  "mark, and %3 line ends.")
                .arg(name, found, written);
        return MainWindow::tr("%1 starts with a byte-order mark; saving writes none.").arg(name);
    }
    const QString unicode = unicodeName(form.mark);
    if (mixed)
        return MainWindow::tr("%1 is %2 and has mixed line ends; saving writes UTF-8 with %3 line ends.")
            .arg(name, unicode, written);
    if (otherLineEnds)
        return MainWindow::tr("%1 is %2 with %3 line ends; saving writes UTF-8 with %4 line ends.")
            .arg(name, unicode, found, written);
    return MainWindow::tr("%1 is %2; saving writes UTF-8.").arg(name, unicode);
}

// What saving changes of the way the file's bytes are laid out, or nothing.
QString formChange(const QString &name, TextEncoding encoding, const FileForm &form)
{
    const SaveFormat format = saveFormatFor(encoding, form);
    // The mark is tested before the encoding, so the cases below deal with unmarked files only.
    if (form.mark != ByteOrderMark::None)
        return markedFileChange(name, form, format);
    const QString written = lineEndsName(formSavedIn(format).lineEnds);
    // Comes before the test for mixed line ends, which windows1256Notice() covers in its own
    // sentence.
    if (encoding == TextEncoding::Windows1256)
        return windows1256Notice(name, form, written);
    if (form.lineEnds == LineEnds::Mixed)
        return MainWindow::tr("%1 has mixed line ends; saving writes %2.").arg(name, written);
    // Empty means that there is no change to tell of; fileFormNotice() relies on it to leave out
    // the second line, or to return no notice.
    return QString();
}

} // namespace

QString fileFormNotice(const QString &path, TextEncoding encoding, const FileForm &form, bool binaryLike)
{
    const QString name = isolatedPath(path);
    const QString change = formChange(name, encoding, form);
    // For a text file the change is the whole notice, and may be empty.
    if (!binaryLike)
        return change;
    const QString kept = form.savedExactly
                             ? MainWindow::tr("Saving keeps it byte for byte where it is not edited.")
                             : MainWindow::tr("Saving it changes some of its bytes even where it is not edited.");
    // arg() applies to the first sentence alone; `kept` is joined on afterwards, already
    // translated.
    QString notice =
        MainWindow::tr("%1 is not a text file: it holds control characters, and is open read-only.").arg(name)
        + QLatin1Char(' ') + kept;
    // An unmarked UTF-8 file with control characters and mixed line ends gets two lines, the
    // second from formChange(); with LF throughout it gets only the first.
    if (!change.isEmpty())
        notice += QLatin1Char('\n') + change;
    return notice;
}
