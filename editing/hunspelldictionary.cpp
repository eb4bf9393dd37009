// SPDX-License-Identifier: GPL-3.0-or-later
#include "hunspelldictionary.h"

#include <QFile>
#include <QTextCodec>

#include <hunspell.hxx>

namespace {

// The codec of an encoding as affix files name it after SET ("UTF-8",
// "ISO8859-15", "microsoft-cp1251", ...); Hunspell reads Latin-1 when none is
// named or the name is unknown.
QTextCodec *codecNamed(const std::string &name)
{
    QByteArray wanted = QByteArray::fromStdString(name);
    if (wanted.startsWith("microsoft-cp"))
        wanted = "windows-" + wanted.mid(12);
    QTextCodec *codec = QTextCodec::codecForName(wanted);
    return codec ? codec : QTextCodec::codecForName("ISO-8859-1");
}

} // namespace

HunspellDictionary::HunspellDictionary(const QString &affixPath, const QString &wordsPath)
    : hunspell(std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                          QFile::encodeName(wordsPath).constData()))
    , codec(codecNamed(hunspell->get_dict_encoding()))
{
}

HunspellDictionary::~HunspellDictionary() = default;

bool HunspellDictionary::encode(const QString &word, std::string *encoded) const
{
    if (!codec->canEncode(word))
        return false;
    *encoded = codec->fromUnicode(word).toStdString();
    return true;
}

bool HunspellDictionary::knows(const QString &word)
{
    std::string encoded;
    if (!encode(word, &encoded))
        return false;
    const std::lock_guard<std::mutex> turn(turns);
    return hunspell->spell(encoded);
}

QStringList HunspellDictionary::suggestionsFor(const QString &word, int most)
{
    std::string encoded;
    if (!encode(word, &encoded))
        return {};
    std::vector<std::string> offered;
    {
        const std::lock_guard<std::mutex> turn(turns);
        offered = hunspell->suggest(encoded);
    }
    QStringList suggestions;
    for (const std::string &suggestion : offered) {
        if (suggestions.size() == most)
            break;
        suggestions.append(codec->toUnicode(suggestion.data(), int(suggestion.size())));
    }
    return suggestions;
}
