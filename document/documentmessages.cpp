// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/documentmessages.h"

#include "app/embeddedtext.h"
#include "app/mainwindow.h"

#include <QLocale>

namespace {

// Serves the recovery messages, where a document may have no path: an empty one gives the
// translated "Untitled", isolated like a path, so that callers can put the result into a sentence
// either way.
QString documentName(const QString &path)
{
    return path.isEmpty() ? isolated(MainWindow::tr("Untitled")) : isolatedPath(path);
}

} // namespace

QString openFailureMessage(const QString &path, const QString &reason)
{
    // Both values go in through one arg() call, which replaces the markers in a single pass. With
    // chained calls, a path that holds "%2" would have the reason put into it.
    return MainWindow::tr("Could not open %1: %2").arg(isolatedPath(path), isolated(reason));
}

QString saveFailureMessage(const QString &path, const QString &reason)
{
    // The reason stands on a line of its own after the sentence, and goes in as it is, not through
    // isolated().
    return MainWindow::tr("The file %1 could not be saved:\n%2").arg(isolatedPath(path), reason);
}

QString saveAsUtf8Question(const QString &path, TextEncoding encoding, char32_t example)
{
    // A character above U+FFFF becomes two code units here, which a single QChar could not hold.
    const QString character = QString::fromUcs4(&example, 1);
    // Four is the least width, not a limit: 0x5D0 gives "05D0", while 0x1F600 keeps its five
    // digits. The digits come out in lower case, hence toUpper().
    const QString code = QStringLiteral("%1").arg(uint(example), 4, 16, QLatin1Char('0')).toUpper();
    return MainWindow::tr("%1 was read as %2, which cannot hold all of the text now, such as "
                          "\u201C%3\u201D (U+%4).\n\nSave it as UTF-8 instead?")
        .arg(isolatedPath(path), isolated(encodingName(encoding)), isolated(character), code);
}

QString slowParagraphNotice(const QString &path, int length)
{
    // The default locale writes the number, with its own digits and grouping: 1234567 reads
    // "1,234,567" in US English.
    return MainWindow::tr("%1 is open read-only: it has a line of %2 characters, and each change to a line "
                          "that long takes a while.")
        .arg(isolatedPath(path), isolated(QLocale().toString(length)));
}

QString overwriteChangeQuestion(const QString &path)
{
    return MainWindow::tr("%1 was changed by another program since it was opened. Overwrite it?")
        .arg(isolatedPath(path));
}

QString changedOnDiskNotice(const QString &path)
{
    return MainWindow::tr("%1 was changed by another program.").arg(isolatedPath(path));
}

QString removedFromDiskNotice(const QString &path)
{
    return MainWindow::tr("%1 was removed by another program; Save writes it again.").arg(isolatedPath(path));
}

QString interruptedSaveNotice(const QString &path, bool saving)
{
    // A save that has just written the file whole leaves only the old backup to tell of; on
    // opening, the file's own text is in doubt.
    if (saving)
        return MainWindow::tr("An earlier save of %1 did not finish; a backup of the text it was replacing is kept.")
            .arg(isolatedPath(path));
    return MainWindow::tr("An earlier save of %1 did not finish; the file may be incomplete.").arg(isolatedPath(path));
}

QString restoreFailureMessage(const QString &path, const QString &reason)
{
    return MainWindow::tr("The old text of %1 could not be put back: %2").arg(isolatedPath(path), isolated(reason));
}

QString recoveryOffer(const QString &path, JournalBaseState state)
{
    const QString name = documentName(path);
    switch (state) {
    // The sentence names no file, so `name` goes unused here.
    case JournalBaseState::Untitled:
        return MainWindow::tr("Kivo stopped without saving the edits to an untitled document.");
    case JournalBaseState::Unchanged:
        return MainWindow::tr("Kivo stopped without saving the edits to %1.").arg(name);
    case JournalBaseState::Changed:
        // The marker stands twice in this text, and one arg() call fills both places with the same
        // name.
        return MainWindow::tr("Kivo stopped without saving the edits to %1. %1 has changed since these edits were "
                              "made; recovering gives your text as an unsaved document.")
            .arg(name);
    // Leaves the switch for the message after it. Without a default label, a compiler that warns
    // about unhandled enumerators can point here when a state is added.
    case JournalBaseState::Lost:
        break;
    }
    return MainWindow::tr("Kivo stopped without saving the edits to %1, but %1 has changed since and no copy of "
                          "it as it was is left: they cannot be recovered.")
        .arg(name);
}

QString recoveryFailureMessage(const QString &path)
{
    return MainWindow::tr("The edits to %1 could not be recovered.").arg(documentName(path));
}

QString partialRecoveryMessage(const QString &path)
{
    return MainWindow::tr("Some of the edits to %1 could not be recovered.").arg(documentName(path));
}

QString recoveredOnOldTextMessage(const QString &path)
{
    return MainWindow::tr("Your edits to %1 are back on its text as it was; saving them replaces what it holds now.")
        .arg(documentName(path));
}
