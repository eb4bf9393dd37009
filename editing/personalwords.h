// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PERSONALWORDS_H
#define KIVO_PERSONALWORDS_H

#include <QSet>
#include <QString>

// The words a user added to the dictionaries, kept in a plain UTF-8 file, one
// word a line.
class PersonalWords
{
public:
    // Reads the words of the file at `path`; none when there is no such file.
    explicit PersonalWords(const QString &path);

    bool contains(const QString &word) const { return words.contains(word); }

    // Adds `word` and writes the whole list anew, in place of the old file only
    // once written in full (its folder made if need be). False when it could
    // not be written: the word is then known until the program ends.
    bool add(const QString &word);

private:
    QString path;
    QSet<QString> words;
};

#endif
