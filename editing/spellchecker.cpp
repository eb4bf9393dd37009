// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellchecker.h"

#include "document/parallel.h"
#include "hunspelldictionary.h"
#include "zwnjforms.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace {

// Finds the misspelt stretches of a paragraph and later offers replacements for them. The
// constructor only locates dictionary files; startReading() loads them on a thread, which then
// sets an atomic flag, and until that is set misspellingsIn() returns nothing. From there a word
// goes through checkPair() or checkWord() to knows(), and the Misspelling made there is what
// suggestionsFor() takes. The dictionary pointers stay as they are once the flag is set, while the
// word caches and the personal and ignored words are shared under one mutex.
constexpr SpellingLanguage languages[] = {SpellingLanguage::English, SpellingLanguage::Persian,
                                          SpellingLanguage::Arabic};

// Looked-up words kept per language, before all of them are let go at once;
// a few megabytes at most.
constexpr int mostKeptWords = 100000;

// The enumerator's value is the index into the three-element arrays, so a new language needs
// longer arrays and an entry in `languages` too.
std::size_t slot(SpellingLanguage language)
{
    return std::size_t(language);
}

// The names a language's dictionary files go by, most likely first.
QStringList dictionaryNames(SpellingLanguage language)
{
    switch (language) {
    case SpellingLanguage::English:
        return {QStringLiteral("en_US")};
    case SpellingLanguage::Persian:
        return {QStringLiteral("fa_IR"), QStringLiteral("fa")};
    case SpellingLanguage::Arabic:
        return {QStringLiteral("ar"), QStringLiteral("ar_SA"), QStringLiteral("ar_EG")};
    }
    return {};
}

// The word as its dictionary holds it: Arabic script is written without its
// optional vowel marks and without stretching, which the Persian dictionary
// does not leave out by itself.
QString asInDictionary(const QString &word, SpellingLanguage language)
{
    if (language == SpellingLanguage::English)
        return word;
    QString plain;
    plain.reserve(word.size());
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        // Drops U+064B to U+065F, U+0670 and the stretching U+0640. The result is also the cache
        // key, so a word with and without its marks shares one entry; positions still count the
        // text as written.
        if (!((u >= 0x064B && u <= 0x065F) || u == 0x0670 || u == 0x0640))
            plain.append(c);
    }
    return plain;
}

bool onlySpaces(const QStringRef &text)
{
    // Empty text passes too, while a tab or a no-break space does not.
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

QStringList SpellChecker::standardDictionaryFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

// The first folder's files of the first of the language's names found there.
SpellChecker::Found SpellChecker::dictionaryFiles(SpellingLanguage language, const QStringList &folders)
{
    // Folders outrank names: "fa" in the first folder is taken before "fa_IR" in the second.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dictionaryNames(language)) {
            const QString affix = dir.filePath(name + QLatin1String(".aff"));
            const QString words = dir.filePath(name + QLatin1String(".dic"));
            // Both files must be there; an .aff without its .dic is passed over.
            if (QFileInfo(affix).isFile() && QFileInfo(words).isFile())
                return {affix, words};
        }
    }
    return {};
}

SpellChecker::SpellChecker(const QString &personalWordsPath, const QStringList &dictionaryFolders, QObject *parent)
    : QObject(parent)
    , personalWords(personalWordsPath)
{
    // Done before any reading, so missingLanguages() can answer at once.
    for (const SpellingLanguage language : languages)
        foundFiles[slot(language)] = dictionaryFiles(language, dictionaryFolders);
    // The reading thread is done with once it tells so: a checker kept for
    // the program's whole run leaves no thread behind.
    connect(this, &SpellChecker::loaded, this, [this] {
        // loaded() arrives queued in the checker's own thread, so the loader is never joined from
        // within itself.
        if (loader.joinable())
            loader.join();
    });
}

SpellChecker::~SpellChecker()
{
    // The loader uses this object's members, and destroying a joinable std::thread ends the
    // program, so destruction waits for a reading under way.
    if (loader.joinable())
        loader.join();
}

void SpellChecker::startReading()
{
    if (readingStarted)
        return;
    readingStarted = true;
    loader = std::thread([this] {
        // Each part writes only its own slot, so the parts need no lock between them. A language
        // without files keeps a null pointer.
        inParallel(int(foundFiles.size()), [this](int part) {
            const Found &found = foundFiles[std::size_t(part)];
            if (!found.affixPath.isEmpty())
                dictionaries[std::size_t(part)] = std::make_unique<HunspellDictionary>(found.affixPath, found.wordsPath);
        });
        {
            // Setting the flag under the mutex keeps a waiter from testing it, finding it false
            // and then missing the notification before it sleeps.
            const std::lock_guard<std::mutex> lock(loading);
            loadingDone.store(true, std::memory_order_release);
        }
        loadingEnded.notify_all();
        QMetaObject::invokeMethod(this, &SpellChecker::loaded, Qt::QueuedConnection);
    });
}

QVector<SpellingLanguage> SpellChecker::missingLanguages() const
{
    QVector<SpellingLanguage> missing;
    for (const SpellingLanguage language : languages) {
        if (foundFiles[slot(language)].affixPath.isEmpty())
            missing.append(language);
    }
    return missing;
}

bool SpellChecker::waitUntilLoaded(int milliseconds)
{
    startReading();
    std::unique_lock<std::mutex> lock(loading);
    // The wait lets go of the lock so that the loader can take it, and returns at once if reading
    // is already done. After a timeout the reading goes on.
    return loadingEnded.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return isLoaded(); });
}

bool SpellChecker::acceptedAsIs(const QString &word) const
{
    // Takes `kept` itself, so no caller may hold it. The word is compared as written, vowel marks
    // included.
    const std::lock_guard<std::mutex> lock(kept);
    return personalWords.contains(word) || ignoredWords.contains(word);
}

bool SpellChecker::knows(SpellingLanguage language, const QString &word)
{
    // Asked before the cache, so a word just added or ignored counts even where the cache holds
    // false for it.
    if (acceptedAsIs(word))
        return true;
    const QString plain = asInDictionary(word, language);
    QHash<QString, bool> &known = knownWords[slot(language)];
    {
        const std::lock_guard<std::mutex> lock(kept);
        const auto seen = known.constFind(plain);
        if (seen != known.constEnd())
            return seen.value();
    }
    // The lock is not held during the look-up, so other threads can go on; two may look up the
    // same word and store it twice. The pointer must not be null, which misspellingsIn() sees to.
    const bool knowsIt = dictionaries[slot(language)]->knows(plain);
    const std::lock_guard<std::mutex> lock(kept);
    if (known.size() >= mostKeptWords)
        known.clear();
    known.insert(plain, knowsIt);
    return knowsIt;
}

QString SpellChecker::firstKnown(SpellingLanguage language, const QStringList &forms)
{
    for (const QString &form : forms) {
        if (knows(language, form))
            return form;
    }
    return QString();
}

// A prefix or suffix typed apart from its word, where the two joined by a
// non-joiner make a word: "می خواهم" for "می‌خواهم". True when the two were
// such a pair, misspelt or accepted as they stand.
bool SpellChecker::checkPair(const QString &paragraph, const WordSegment &left, const WordSegment &right,
                             SpellingLanguage language, QVector<Misspelling> *found)
{
    if (left.script != WordScript::Arabic || right.script != WordScript::Arabic
        || !onlySpaces(paragraph.midRef(left.end(), right.position - left.end())))
        return false;
    const QString joined = zwnjJoinOf(paragraph.mid(left.position, left.length),
                                      paragraph.mid(right.position, right.length));
    if (joined.isEmpty() || !knows(language, joined))
        return false;
    // Covers the spaces between: in "می خواهم" the left word is at 0 and the right one at 3 with
    // length 5, which gives 8 - 0 = 8.
    const int length = right.end() - left.position;
    // An accepted pair is not reported but still returns true, so its halves are not checked one
    // by one.
    if (!acceptedAsIs(paragraph.mid(left.position, length)))
        found->append({left.position, length, language, joined});
    return true;
}

// A word the dictionary does not know is misspelt. So is a Persian verb it
// knows written without the non-joiner after its prefix, where it also knows
// the verb with it: the dictionary lists both, but only the second is right.
void SpellChecker::checkWord(const QString &paragraph, const WordSegment &word, SpellingLanguage language,
                             QVector<Misspelling> *found)
{
    const QString text = paragraph.mid(word.position, word.length);
    if (knows(language, text)) {
        // knows() is also true for personal and ignored words, so this asks again; otherwise an
        // ignored verb would still be reported for its missing non-joiner.
        if (language != SpellingLanguage::Persian || acceptedAsIs(text))
            return;
        const QString form = firstKnown(language, zwnjPrefixFormsOf(text));
        if (!form.isEmpty())
            found->append({word.position, word.length, language, form});
        return;
    }
    const QString form = word.script == WordScript::Arabic ? firstKnown(language, zwnjFormsOf(text)) : QString();
    found->append({word.position, word.length, language, form});
}

QVector<Misspelling> SpellChecker::misspellingsIn(const QString &paragraph, ArabicScriptChoice choice)
{
    QVector<Misspelling> found;
    if (!isLoaded())
        return found;
    const QVector<WordSegment> words = checkableWords(paragraph);
    const SpellingLanguage arabicScript = arabicScriptLanguage(paragraph, choice);
    for (int i = 0; i < words.size(); ++i) {
        const SpellingLanguage language = languageOfWord(words.at(i).script, arabicScript);
        // Words of a language without a dictionary are skipped, not reported.
        if (!dictionaries[slot(language)])
            continue;
        // A pair uses up both words. When it is refused, the right word gets its own turn, and may
        // pair with the one after it.
        if (i + 1 < words.size() && checkPair(paragraph, words.at(i), words.at(i + 1), language, &found))
            ++i;
        else
            checkWord(paragraph, words.at(i), language, &found);
    }
    return found;
}

QVector<Replacement> SpellChecker::suggestionsFor(const QString &paragraph, const Misspelling &misspelling)
{
    QVector<Replacement> replacements;
    const auto offer = [&](const QString &text) {
        // Position and length are the same for each offer, so duplicates differ from the rest by
        // text alone.
        const Replacement replacement{misspelling.position, misspelling.length, text};
        if (replacements.size() < mostSuggestions && !replacements.contains(replacement))
            replacements.append(replacement);
    };
    if (!misspelling.zwnjForm.isEmpty())
        offer(misspelling.zwnjForm);
    HunspellDictionary *dictionary = isLoaded() ? dictionaries[slot(misspelling.language)].get() : nullptr;
    const QString text = paragraph.mid(misspelling.position, misspelling.length);
    // A stretch with a space is a pair, for which only the joined form is offered.
    if (!dictionary || text.contains(QLatin1Char(' ')))
        return replacements;

    const QString plain = asInDictionary(text, misspelling.language);
    QHash<QString, QStringList> &offered = offeredWords[slot(misspelling.language)];
    QStringList words;
    // Kept apart from `words`, since an empty list may be a remembered answer.
    bool seen;
    {
        const std::lock_guard<std::mutex> lock(kept);
        const auto before = offered.constFind(plain);
        seen = before != offered.constEnd();
        if (seen)
            words = before.value();
    }
    if (!seen) {
        words = dictionary->suggestionsFor(plain);
        const std::lock_guard<std::mutex> lock(kept);
        if (offered.size() >= mostKeptWords)
            offered.clear();
        offered.insert(plain, words);
    }
    for (const QString &word : qAsConst(words))
        offer(word);
    return replacements;
}

bool SpellChecker::addToPersonalWords(const QString &word)
{
    const std::lock_guard<std::mutex> lock(kept);
    return personalWords.add(word);
}

void SpellChecker::ignore(const QString &word)
{
    // No signal is sent: findings returned earlier stand until their paragraph is checked again.
    const std::lock_guard<std::mutex> lock(kept);
    ignoredWords.insert(word);
}
