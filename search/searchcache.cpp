// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/searchcache.h"

#include "search/searchkey.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// The document's own paragraph, line and frame marks read as line feeds and
// no-break spaces as spaces, as its plain text gives them.
void asPlainUnits(ushort *units, int size)
{
    for (int i = 0; i < size; ++i) {
        switch (units[i]) {
        case 0x2029:
        case 0x2028:
        case 0xFDD0:
        case 0xFDD1:
            units[i] = '\n';
            break;
        case 0x00A0:
            units[i] = ' ';
            break;
        default:
            break;
        }
    }
}

void keyInPlace(QString &text, bool matchCase, bool matchVariants)
{
    auto *units = reinterpret_cast<ushort *>(text.data());
    asPlainUnits(units, text.size());
    writeSearchKey(units, units, text.size(), matchCase, matchVariants);
}

} // namespace

QString plainTextOfRaw(QString raw)
{
    asPlainUnits(reinterpret_cast<ushort *>(raw.data()), raw.size());
    return raw;
}

QString searchKeyOfDocument(const QTextDocument &document, bool matchCase, bool matchVariants)
{
    QString key = document.toRawText();
    keyInPlace(key, matchCase, matchVariants);
    return key;
}

QString searchKeyOfDocumentRange(const QTextDocument &document, int from, int to, bool matchCase,
                                 bool matchVariants)
{
    QString text;
    text.reserve(qMax(0, to - from));
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = block.position();
        const QString paragraph = block.text();
        const int first = qMax(from, start) - start;
        const int last = qMin(to, start + paragraph.size()) - start;
        if (last > first)
            text.append(paragraph.constData() + first, last - first);
        if (start + paragraph.size() < to)
            text.append(QLatin1Char('\n'));
    }
    keyInPlace(text, matchCase, matchVariants);
    return text;
}

void KeyChanges::record(int from, int removed, int added, int characters)
{
    const int before = characters - added + removed;
    const int start = qMax(0, from);
    const int end = qMax(0, before - (from + removed));
    if (!changed) {
        changed = true;
        unchangedStart = start;
        unchangedEnd = end;
        return;
    }
    unchangedStart = qMin(unchangedStart, start);
    unchangedEnd = qMin(unchangedEnd, end);
}

bool KeyChanges::apply(QString &key, const QTextDocument &document, bool matchCase, bool matchVariants)
{
    if (!changed)
        return true;
    changed = false;
    const int plainSize = document.characterCount() - 1;
    // The final paragraph end is not part of the plain text, nor of the key.
    const int keptAtEnd = qMax(0, unchangedEnd - 1);
    int start = unchangedStart;
    int end = plainSize - keptAtEnd;
    int keyEnd = key.size() - keptAtEnd;
    if (start > end || start > keyEnd || end < 0 || keyEnd < 0)
        return false;

    // A surrogate pair is keyed as one code point: a change next to one half
    // may change the key of the other.
    const auto unitAt = [&document](int position) { return document.characterAt(position); };
    if (start > 0 && unitAt(start - 1).isHighSurrogate())
        --start;
    if (end < plainSize && unitAt(end).isLowSurrogate()) {
        ++end;
        ++keyEnd;
    }
    key.replace(start, keyEnd - start, searchKeyOfDocumentRange(document, start, end, matchCase, matchVariants));
    return key.size() == plainSize;
}
