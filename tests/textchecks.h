// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TEXTCHECKS_H
#define KIVO_TEXTCHECKS_H

#include <QString>

// Whether the text holds a surrogate that is not half of a pair: text that
// cannot be written as valid UTF-8.
inline bool holdsUnpairedSurrogate(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

#endif
