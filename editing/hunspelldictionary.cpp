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
    // Turns "microsoft-cp1251" into "windows-1251": mid(12) skips exactly the prefix's twelve
    // characters, so the two must change together.
    if (wanted.startsWith("microsoft-cp"))
        wanted = "windows-" + wanted.mid(12);
    QTextCodec *codec = QTextCodec::codecForName(wanted);
    return codec ? codec : QTextCodec::codecForName("ISO-8859-1");
}

} // namespace

// The header declares `hunspell` before `codec`, and members are made in that order: the encoding
// can be asked for only once the affix file has been read.
HunspellDictionary::HunspellDictionary(const QString &affixPath, const QString &wordsPath)
    : hunspell(std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                          QFile::encodeName(wordsPath).constData()))
    , codec(codecNamed(hunspell->get_dict_encoding()))
{
}

// Defined here rather than in the header because the unique_ptr needs the complete Hunspell type
// to delete it.
HunspellDictionary::~HunspellDictionary() = default;

std::string HunspellDictionary::encode(const QString &word) const
{
    return codec->fromUnicode(word).toStdString();
}

bool HunspellDictionary::knows(const QString &word)
{
    // Encoded before the lock is taken, so that threads wait for each other only during the
    // spelling check.
    const std::string encoded = encode(word);
    const std::lock_guard<std::mutex> turn(turns);
    return hunspell->spell(encoded);
}

QStringList HunspellDictionary::suggestionsFor(const QString &word)
{
    const std::string encoded = encode(word);
    std::vector<std::string> offered;
    {
        // The inner block ends the lock before the answers, still in the dictionary's encoding,
        // are converted back.
        const std::lock_guard<std::mutex> turn(turns);
        offered = hunspell->suggest(encoded);
    }
    QStringList suggestions;
    for (const std::string &suggestion : offered)
        suggestions.append(codec->toUnicode(suggestion.data(), int(suggestion.size())));
    return suggestions;
}
