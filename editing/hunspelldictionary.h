// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_HUNSPELLDICTIONARY_H
#define KIVO_HUNSPELLDICTIONARY_H

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <string>

class Hunspell;
class QTextCodec;

// One Hunspell dictionary, its affix file and its word list, read in the
// encoding its affix file declares. Safe to use from several threads: calls
// into Hunspell take turns.
class HunspellDictionary
{
public:
    // Reads the dictionary; a slow step for a large one (tenths of a second).
    HunspellDictionary(const QString &affixPath, const QString &wordsPath);
    ~HunspellDictionary();
    HunspellDictionary(const HunspellDictionary &) = delete;
    HunspellDictionary &operator=(const HunspellDictionary &) = delete;

    bool knows(const QString &word);
    // The words the dictionary offers instead of `word`, best first; up to
    // fifteen, as Hunspell gives them.
    QStringList suggestionsFor(const QString &word);

private:
    // `word` in the dictionary's encoding; a character it has no code for
    // becomes a question mark, so the word is not the dictionary's.
    std::string encode(const QString &word) const;

    std::unique_ptr<Hunspell> hunspell;
    QTextCodec *codec = nullptr;
    std::mutex turns;
};

#endif
