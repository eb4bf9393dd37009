// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_DOCUMENTMESSAGES_H
#define KIVO_DOCUMENTMESSAGES_H

#include "document/recoveryjournal.h"
#include "document/textfile.h"

#include <QString>

// What the message bar and the message boxes tell of the file at `path`, with
// the paths, names and numbers in them isolated from the sentence.

QString openFailureMessage(const QString &path, const QString &reason);
QString saveFailureMessage(const QString &path, const QString &reason);
// Asked when the text no longer fits `encoding`, the one the file was read in;
// `example` is a character it cannot hold.
QString saveAsUtf8Question(const QString &path, TextEncoding encoding, char32_t example);
// The file has a paragraph of `length` characters, too long to edit quickly.
QString slowParagraphNotice(const QString &path, int length);

QString overwriteChangeQuestion(const QString &path);
QString changedOnDiskNotice(const QString &path);
QString removedFromDiskNotice(const QString &path);

// An earlier save of the file did not finish: found as the file opens, or as
// it is `saving`, which has written it whole.
QString interruptedSaveNotice(const QString &path, bool saving);
QString restoreFailureMessage(const QString &path, const QString &reason);

// Edits a journal kept of the document at `path` (empty: untitled) in
// `state`, offered to be recovered; and what came of recovering them.
QString recoveryOffer(const QString &path, JournalBaseState state);
QString recoveryFailureMessage(const QString &path);
QString partialRecoveryMessage(const QString &path);
QString recoveredOnOldTextMessage(const QString &path);

#endif
