// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_ZWNJFORMS_H
#define KIVO_ZWNJFORMS_H

#include <QString>
#include <QStringList>

// Persian writes a zero-width non-joiner between a word and some of its
// prefixes and suffixes (می‌خواهم, خانه‌ها, بزرگ‌تر, رفته‌ام); the commonest
// spelling fault leaves it out or types a space instead. These give the forms
// such a word would have with the non-joiner in place, for a dictionary to
// tell which of them is a word.

// The forms of `word` with a non-joiner after the verb prefix it begins with
// (می, نمی), if any.
QStringList zwnjPrefixFormsOf(const QString &word);

// The forms of `word` with a non-joiner after a prefix it begins with, or
// before a suffix it ends with (longer suffixes first).
QStringList zwnjFormsOf(const QString &word);

// `left` and `right` joined by a non-joiner, when `left` is a prefix or
// `right` a suffix of those; empty when neither is.
QString zwnjJoinOf(const QString &left, const QString &right);

#endif
