// SPDX-License-Identifier: GPL-3.0-or-later
#include "zwnjforms.h"

#include <QVector>

namespace {

const QChar zeroWidthNonJoiner(0x200C);

// A word's own part must be at least this long for an affix to be split off.
constexpr int shortestStem = 2;

const QStringList &prefixes()
{
    static const QStringList list = {QStringLiteral("نمی"), QStringLiteral("می")};
    return list;
}

// Longest first, so that the first suffix a word ends with is the whole one.
const QStringList &suffixes()
{
    static const QStringList list = {
        QStringLiteral("هایمان"), QStringLiteral("هایتان"), QStringLiteral("هایشان"), QStringLiteral("هایی"),
        QStringLiteral("هایم"),   QStringLiteral("هایت"),   QStringLiteral("هایش"),   QStringLiteral("ترین"),
        QStringLiteral("های"),    QStringLiteral("ایم"),    QStringLiteral("اید"),    QStringLiteral("اند"),
        QStringLiteral("مان"),    QStringLiteral("تان"),    QStringLiteral("شان"),    QStringLiteral("ها"),
        QStringLiteral("تر"),     QStringLiteral("ام"),     QStringLiteral("ات"),     QStringLiteral("اش"),
        QStringLiteral("ای"),     QStringLiteral("ی"),
    };
    return list;
}

// Where a non-joiner could follow a prefix of `word`: the prefix's length, or 0.
int prefixEnd(const QString &word)
{
    for (const QString &prefix : prefixes()) {
        if (word.size() >= prefix.size() + shortestStem && word.startsWith(prefix))
            return prefix.size();
    }
    return 0;
}

// Where a non-joiner could go before the suffixes `word` ends with, past
// `stemStart`, longest suffix first.
QVector<int> suffixStarts(const QString &word, int stemStart)
{
    QVector<int> starts;
    for (const QString &suffix : suffixes()) {
        const int start = word.size() - suffix.size();
        if (start - stemStart >= shortestStem && word.endsWith(suffix))
            starts.append(start);
    }
    return starts;
}

QString withNonJoinerAt(QString word, int position)
{
    return word.insert(position, zeroWidthNonJoiner);
}

} // namespace

QStringList zwnjPrefixFormsOf(const QString &word)
{
    const int end = prefixEnd(word);
    return end > 0 ? QStringList{withNonJoinerAt(word, end)} : QStringList();
}

QStringList zwnjFormsOf(const QString &word)
{
    QStringList forms = zwnjPrefixFormsOf(word);
    const int prefix = prefixEnd(word);
    for (const int start : suffixStarts(word, prefix))
        forms.append(withNonJoinerAt(word, start));
    return forms;
}

QString zwnjJoinOf(const QString &left, const QString &right)
{
    if (prefixes().contains(left) || suffixes().contains(right))
        return left + zeroWidthNonJoiner + right;
    return QString();
}
