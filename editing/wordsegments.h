// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_WORDSEGMENTS_H
#define KIVO_WORDSEGMENTS_H

#include <QString>
#include <QVector>

enum class WordScript { Latin, Arabic };

// A word of a paragraph that spelling is checked for: where it stands in the
// paragraph, in UTF-16 units, and the script of its letters.
struct WordSegment
{
    int position = 0;
    int length = 0;
    WordScript script = WordScript::Latin;

    int end() const { return position + length; }
};

// The words of `paragraph` worth checking, in order. Words are Unicode's word
// segments: a zero-width non-joiner, which Persian writes inside words, and
// combining marks extend the letter before them, so neither ends a word (a
// non-joiner at the end of a word is left out of it). Left out: segments without letters, those holding a
// digit of any script, letters of both the Latin and the Arabic script, or
// letters of neither, and whatever is part of an address (a URL, an e-mail
// address, a path or a host or file name).
QVector<WordSegment> checkableWords(const QString &paragraph);

#endif
