// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SPELLINGLANGUAGE_H
#define KIVO_SPELLINGLANGUAGE_H

#include "wordsegments.h"

#include <QString>

enum class SpellingLanguage { English, Persian, Arabic };

// How Arabic-script words are checked: in the language their paragraph's
// letters point to, or always in one.
enum class ArabicScriptChoice { Automatic, Persian, Arabic };

// The choice a stored code names; any code but Persian's and Arabic's is
// Automatic.
inline ArabicScriptChoice arabicScriptChoiceOfCode(int code)
{
    return code == int(ArabicScriptChoice::Persian)  ? ArabicScriptChoice::Persian
           : code == int(ArabicScriptChoice::Arabic) ? ArabicScriptChoice::Arabic
                                                    : ArabicScriptChoice::Automatic;
}

// The language the Arabic-script words of `paragraph` are written in, from
// the letters only one of the two uses: Persian's ی ک پ چ ژ گ against
// Arabic's ي ك ة. Persian when they are as many, none included.
SpellingLanguage arabicScriptLanguageOf(const QString &paragraph);

// The language to check a word of `script` in, where `arabicScript` is the
// language of its paragraph's Arabic-script words.
inline SpellingLanguage languageOfWord(WordScript script, SpellingLanguage arabicScript)
{
    return script == WordScript::Latin ? SpellingLanguage::English : arabicScript;
}

// The language of a paragraph's Arabic-script words under `choice`.
SpellingLanguage arabicScriptLanguage(const QString &paragraph, ArabicScriptChoice choice);

#endif
