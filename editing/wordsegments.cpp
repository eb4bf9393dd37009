// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsegments.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t zeroWidthNonJoiner = 0x200C;

struct Range
{
    int start;
    int end;
};

bool hasDriveLetter(const QString &token)
{
    return token.size() >= 3 && token.at(0).isLetter() && token.at(1) == QLatin1Char(':')
           && (token.at(2) == QLatin1Char('\\') || token.at(2) == QLatin1Char('/'));
}

// A dot between letters or digits and a letter, as in host and file names.
bool hasInnerDot(const QString &token)
{
    for (int i = 1; i + 1 < token.size(); ++i) {
        if (token.at(i) == QLatin1Char('.') && token.at(i - 1).isLetterOrNumber() && token.at(i + 1).isLetter())
            return true;
    }
    return false;
}

// Whether a run of text between spaces reads as an address: a URL (which
// holds "//" or a host name), an e-mail address, a path, or a host or file
// name. A single slash between words ("and/or") does not make a path.
bool looksLikeAddress(const QString &token)
{
    const int at = token.indexOf(QLatin1Char('@'));
    if (at > 0 && at + 1 < token.size())
        return true;
    if (token.startsWith(QLatin1Char('/')) || token.startsWith(QLatin1String("~/")) || token.startsWith(QLatin1String("./"))
        || token.startsWith(QLatin1String("../")) || hasDriveLetter(token))
        return true;
    return token.contains(QLatin1Char('\\')) || token.count(QLatin1Char('/')) >= 2 || hasInnerDot(token);
}

// The runs between spaces of `paragraph` that are addresses.
QVector<Range> addressesIn(const QString &paragraph)
{
    QVector<Range> addresses;
    const int size = paragraph.size();
    for (int start = 0; start < size;) {
        if (paragraph.at(start).isSpace()) {
            ++start;
            continue;
        }
        int end = start;
        while (end < size && !paragraph.at(end).isSpace())
            ++end;
        if (looksLikeAddress(paragraph.mid(start, end - start)))
            addresses.append({start, end});
        start = end;
    }
    return addresses;
}

// Whether `word` overlaps one of `ranges`, which are in order, as the words
// asked about are: `next` is where the last search stopped.
bool insideAny(const QVector<Range> &ranges, const Range &word, int *next)
{
    while (*next < ranges.size() && ranges.at(*next).end <= word.start)
        ++*next;
    return *next < ranges.size() && ranges.at(*next).start < word.end;
}

// The script the letters of `text` are all written in; false when it has none,
// letters of both scripts or of another, or a digit.
bool scriptOfWord(const QStringRef &text, WordScript *script)
{
    bool latin = false;
    bool arabic = false;
    for (const QChar c : text) {
        if (c.isDigit())
            return false;
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Latin)
            latin = true;
        else if (c.script() == QChar::Script_Arabic)
            arabic = true;
        else
            return false;
    }
    if (latin == arabic)
        return false;
    *script = latin ? WordScript::Latin : WordScript::Arabic;
    return true;
}

// A segment with a letter or a digit: not spaces, punctuation, marks or a
// non-joiner alone.
bool wordlike(const QStringRef &segment)
{
    for (const QChar c : segment) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QVector<WordSegment> checkableWords(const QString &paragraph)
{
    QVector<WordSegment> words;
    const QVector<Range> addresses = addressesIn(paragraph);
    int nextAddress = 0;
    const auto addWord = [&](Range word) {
        while (word.end > word.start && paragraph.at(word.end - 1).unicode() == zeroWidthNonJoiner)
            --word.end;
        WordScript script;
        if (word.start < word.end && scriptOfWord(paragraph.midRef(word.start, word.end - word.start), &script)
            && !insideAny(addresses, word, &nextAddress))
            words.append({word.start, word.end - word.start, script});
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, paragraph);
    for (int start = 0, end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        if (wordlike(paragraph.midRef(start, end - start)))
            addWord({start, end});
    }
    return words;
}
