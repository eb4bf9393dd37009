// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellinglanguage.h"

// Settles which dictionary a paragraph's Arabic-script words go to, by counting telltale letters
// unless the user's choice fixes the language.
SpellingLanguage arabicScriptLanguageOf(const QString &paragraph)
{
    int persian = 0;
    int arabic = 0;
    for (const QChar c : paragraph) {
        switch (c.unicode()) {
        case 0x06CC: // ی
        case 0x06A9: // ک
        case 0x067E: // پ
        case 0x0686: // چ
        case 0x0698: // ژ
        case 0x06AF: // گ
            ++persian;
            break;
        case 0x064A: // ي
        case 0x0643: // ك
        case 0x0629: // ة
            ++arabic;
            break;
        default:
            break;
        }
    }
    // Arabic needs a strict majority: two ي against one ک give Arabic, one against one Persian.
    return arabic > persian ? SpellingLanguage::Arabic : SpellingLanguage::Persian;
}

SpellingLanguage arabicScriptLanguage(const QString &paragraph, ArabicScriptChoice choice)
{
    // A fixed choice returns without looking at the paragraph; only Automatic goes on to the
    // count.
    switch (choice) {
    case ArabicScriptChoice::Persian:
        return SpellingLanguage::Persian;
    case ArabicScriptChoice::Arabic:
        return SpellingLanguage::Arabic;
    case ArabicScriptChoice::Automatic:
        break;
    }
    return arabicScriptLanguageOf(paragraph);
}
