// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SPELLCHECKER_H
#define KIVO_SPELLCHECKER_H

#include "personalwords.h"
#include "spellinglanguage.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class HunspellDictionary;

// A misspelt stretch of a paragraph: a word, or a word and a prefix or suffix
// parted from it by spaces (می خواهم), in UTF-16 units of the paragraph.
struct Misspelling
{
    int position = 0;
    int length = 0;
    SpellingLanguage language = SpellingLanguage::English;
    // The stretch written with a zero-width non-joiner in place, when the
    // dictionary knows that form; empty otherwise.
    QString zwnjForm;
};

// What a suggestion puts in place of a stretch of a paragraph: one edit.
struct Replacement
{
    int position = 0;
    int length = 0;
    QString text;

    bool operator==(const Replacement &other) const
    {
        return position == other.position && length == other.length && text == other.text;
    }
};

// Checks the spelling of paragraphs with Hunspell's dictionaries for English
// (en_US), Persian and Arabic, the ones found in the given folders. They are
// read in a thread of their own, which starts when startReading() is first
// called; until it is done nothing is misspelt. What a word's check found is
// kept, so a paragraph checked again costs its segmentation and a look-up per
// word. A user's personal words are kept in a file; ignored words are kept
// until the checker goes. Its functions may be called from several threads.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int mostSuggestions = 8;

    // Where Debian's packages install Hunspell dictionaries.
    static QStringList standardDictionaryFolders();

    explicit SpellChecker(const QString &personalWordsPath,
                          const QStringList &dictionaryFolders = standardDictionaryFolders(),
                          QObject *parent = nullptr);
    ~SpellChecker() override;

    // The languages no dictionary was found for, known from the start.
    QVector<SpellingLanguage> missingLanguages() const;
    bool hasAnyDictionary() const { return missingLanguages().size() < int(dictionaries.size()); }

    // Starts reading the dictionaries, unless that has started already; from
    // the thread the checker lives in. loaded() tells when they are read.
    void startReading();
    bool isLoaded() const { return loadingDone.load(std::memory_order_acquire); }
    // Starts reading the dictionaries if need be, and waits for them at most
    // `milliseconds`; whether they are read.
    bool waitUntilLoaded(int milliseconds);

    QVector<Misspelling> misspellingsIn(const QString &paragraph,
                                        ArabicScriptChoice choice = ArabicScriptChoice::Automatic);

    // Up to mostSuggestions replacements for `misspelling` of `paragraph`, the
    // form with a zero-width non-joiner first. Asks the dictionary, which can
    // take tenths of a second for a long word; what it offered is kept.
    QVector<Replacement> suggestionsFor(const QString &paragraph, const Misspelling &misspelling);

    // `word` is spelt right from now on, in this checker and in those made
    // later with the same personal word list. False when the list could not be
    // written.
    bool addToPersonalWords(const QString &word);
    // `word` is spelt right for as long as this checker lives.
    void ignore(const QString &word);

signals:
    // The dictionaries are read: paragraphs checked before are to be checked again.
    void loaded();

private:
    struct Found
    {
        QString affixPath;
        QString wordsPath;
    };

    static Found dictionaryFiles(SpellingLanguage language, const QStringList &folders);
    bool knows(SpellingLanguage language, const QString &word);
    bool acceptedAsIs(const QString &word) const;
    QString firstKnown(SpellingLanguage language, const QStringList &forms);
    bool checkPair(const QString &paragraph, const WordSegment &left, const WordSegment &right,
                   SpellingLanguage language, QVector<Misspelling> *found);
    void checkWord(const QString &paragraph, const WordSegment &word, SpellingLanguage language,
                   QVector<Misspelling> *found);

    std::array<Found, 3> foundFiles;
    std::array<std::unique_ptr<HunspellDictionary>, 3> dictionaries;
    bool readingStarted = false;
    std::atomic<bool> loadingDone{false};
    mutable std::mutex loading;
    mutable std::condition_variable loadingEnded;
    std::thread loader;

    mutable std::mutex kept; // guards what follows
    std::array<QHash<QString, bool>, 3> knownWords;
    std::array<QHash<QString, QStringList>, 3> offeredWords;
    PersonalWords personalWords;
    QSet<QString> ignoredWords;
};

#endif
