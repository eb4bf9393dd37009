// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/spellchecker.h"
#include "editing/wordsegments.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// Which words of a paragraph are checked and in which language, and what the
// checker makes of them with Debian's dictionaries for English, Persian and
// Arabic: above all the Persian words written without their zero-width
// non-joiner, or with a space in its place.

Q_DECLARE_METATYPE(ArabicScriptChoice)
Q_DECLARE_METATYPE(SpellingLanguage)

namespace {

// Written by its code because the character shows nothing on screen; the row that puts it at both
// ends of a word joins it on from here.
const QChar zwnj(0x200C);

// The words found, each as its text with "L:" or "A:" for its script before it.
QStringList describedWords(const QString &paragraph)
{
    // The text is cut out of the paragraph by the position and length of each segment, so a wrong
    // offset shows as a wrong word. Both count UTF-16 units, as QString::mid does.
    QStringList described;
    for (const WordSegment &word : checkableWords(paragraph)) {
        // "A:" stands for whatever is not Latin, so a script added to WordScript would pass for
        // Arabic here until it is given a mark of its own.
        const QString script = word.script == WordScript::Latin ? QStringLiteral("L:") : QStringLiteral("A:");
        described.append(script + paragraph.mid(word.position, word.length));
    }
    return described;
}

// Gives the flagged stretches as text, in the order the checker returns them. A word and its
// parted prefix or suffix come as one entry with the space in it, so the number of entries is that
// of stretches and not of words.
QStringList misspeltTexts(SpellChecker &checker, const QString &paragraph,
                          ArabicScriptChoice choice = ArabicScriptChoice::Automatic)
{
    QStringList texts;
    for (const Misspelling &misspelling : checker.misspellingsIn(paragraph, choice))
        texts.append(paragraph.mid(misspelling.position, misspelling.length));
    return texts;
}

// Where the tests' own dictionaries and word lists go.
class Scratch
{
public:
    // Names a place without creating anything there. A null name gives the folder itself, which is
    // how tests pass it as the place to look for dictionaries.
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // A folder holding the installed English dictionary alone, which is read in
    // a fraction of the time the three take.
    QStringList englishOnly() const
    {
        // Hunspell needs both files of a dictionary: the affix rules and the word list. A second
        // call on the same Scratch finds the links there already, since QFile::link does not
        // replace an existing name, and returns the same folder.
        for (const char *suffix : {".aff", ".dic"}) {
            const QString name = QStringLiteral("en_US") + QLatin1String(suffix);
            QFile::link(QStringLiteral("/usr/share/hunspell/") + name, path(name));
        }
        return {folder.path()};
    }

private:
    // Deletes the folder and what is in it when the Scratch goes. Tests declare their Scratch
    // before the checkers that use it, so that the checkers are destroyed first and the files
    // outlast them.
    QTemporaryDir folder;
};

} // namespace

// Most of the language tests share one checker with all three dictionaries, read once. Tests that
// change the word list, count on missing dictionaries or watch the loading build their own, so
// that what they do does not reach the others. Qt Test runs the slots in the order they are
// declared, and takes a slot ending in _data as the source of rows for the one it is named after.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void wordsOfAParagraph_data();
    void wordsOfAParagraph();
    void languageOfArabicScriptWords_data();
    void languageOfArabicScriptWords();
    void wordsAreCheckedInTheirParagraphsLanguage_data();
    void wordsAreCheckedInTheirParagraphsLanguage();

    void zwnjFormComesFirst_data();
    void zwnjFormComesFirst();
    void rightlySpeltTextIsNotFlagged_data();
    void rightlySpeltTextIsNotFlagged();
    void englishSuggestions();
    void dictionaryInAnotherEncoding();

    void noDictionaryFound();
    void someDictionariesFound();
    void nothingIsMisspeltUntilTheDictionariesAreRead();
    void checkingFromSeveralThreads();
    void personalWordsLastAcrossCheckers();
    void personalWordsWrittenByHand();
    void personalWordsThatCannotBeWritten();
    void ignoredWordsLastAsLongAsTheChecker();
    // Declared last because it ignores a stretch in the shared checker, and that stays ignored
    // there for any test run afterwards.
    void ignoredStretchOfTwoWords();

private:
    // Comes before the checker so that it is destroyed after it: the checker's word list lies in
    // this folder.
    std::unique_ptr<Scratch> scratch;
    std::unique_ptr<SpellChecker> checker;
};

void TestSpelling::initTestCase()
{
    scratch = std::make_unique<Scratch>();
    // With no folders named, the checker looks for dictionaries in its own default places, which
    // is why the installed packages are needed.
    checker = std::make_unique<SpellChecker>(scratch->path(QStringLiteral("shared-words.txt")));
    // A failure in initTestCase makes Qt Test skip every other test, so a missing package gives
    // this one message instead of a failure in row after row.
    if (!checker->missingLanguages().isEmpty())
        QFAIL("install hunspell-en-us, myspell-fa and hunspell-ar (tools/install-deps.sh --tests)");
    // Until the dictionaries are read nothing is reported as misspelt. Without this wait the rows
    // that expect no misspellings would pass without checking anything.
    QVERIFY(checker->waitUntilLoaded(30000));
}

void TestSpelling::wordsOfAParagraph_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("non-joiner inside a word") << QStringLiteral("من می‌خواهم کتاب‌ها را بخوانم")
                                              << QStringList{"A:من", "A:می‌خواهم", "A:کتاب‌ها", "A:را", "A:بخوانم"};
    QTest::newRow("two non-joiners in a word") << QStringLiteral("نمی‌دانسته‌اند")
                                               << QStringList{"A:نمی‌دانسته‌اند"};
    QTest::newRow("non-joiner at a word's ends left out")
        << QString(zwnj + QStringLiteral("خانه") + zwnj + QStringLiteral(" ها"))
        << QStringList{"A:خانه", "A:ها"};
    // A non-joiner that follows no letter belongs to no word. In the last pair a full stop and a
    // non-joiner part a Latin word from an Arabic one, and both are kept, whereas "example.com"
    // further down is dropped whole.
    QTest::newRow("non-joiner after a space or punctuation") << QStringLiteral("خانه \u200Cها «\u200Cاین» x.\u200Cآن")
                                                              << QStringList{"A:خانه", "A:ها", "A:این", "L:x", "A:آن"};
    // U+00A0 forbids a line break but still ends a word, so "New York" written with it is two
    // words.
    QTest::newRow("no-break space parts words") << QStringLiteral("کتاب\u00A0خوب New\u00A0York")
                                                << QStringList{"A:کتاب", "A:خوب", "L:New", "L:York"};
    // A token with a digit in it is dropped whole: "3rd" must not leave "rd" behind to be flagged.
    QTest::newRow("ASCII digits") << QStringLiteral("page 12 of 3rd 4.5") << QStringList{"L:page", "L:of"};
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("صفحة ١٢٣ منه") << QStringList{"A:صفحة", "A:منه"};
    // The digit at the end of the last token takes its letters with it, as in "3rd", while a word
    // of a single letter is kept.
    QTest::newRow("Extended Arabic-Indic digits") << QStringLiteral("سال ۱۴۰۳ و کتاب۲")
                                                  << QStringList{"A:سال", "A:و"};
    // The mixed token is dropped, not split where the script changes. The same Arabic-script
    // letters standing alone are a word.
    QTest::newRow("Latin and Arabic letters in one token") << QStringLiteral("Kivoکیوو and کیوو")
                                                           << QStringList{"L:and", "A:کیوو"};
    QTest::newRow("other scripts left out") << QStringLiteral("alpha άλφα альфа") << QStringList{"L:alpha"};
    // Combining marks are not letters, yet they must not end a word, or each of these would fall
    // into pieces. The length covers the marks too.
    QTest::newRow("vowel marks stay in their word") << QStringLiteral("كَتَبَ الوَلَدُ دَرْسَهُ")
                                                    << QStringList{"A:كَتَبَ", "A:الوَلَدُ", "A:دَرْسَهُ"};
    // What follows the non-joiner here is a mark and not a letter; the word must still run on past
    // both.
    QTest::newRow("a mark after a non-joiner") << QStringLiteral("می‌ُخواهم") << QStringList{"A:می‌ُخواهم"};
    // The whole address goes, its query included, so "word" is not in the list. The second one
    // stands in brackets, which must not hide its start.
    QTest::newRow("URL") << QStringLiteral("see https://example.com/a/b?q=word now (http://x.ir)")
                         << QStringList{"L:see", "L:now"};
    QTest::newRow("address starting www") << QStringLiteral("www.kivo-editor.org ok") << QStringList{"L:ok"};
    // The sign @ is enough: "root@localhost" has no dot in its host and is left out as well.
    QTest::newRow("e-mail addresses") << QStringLiteral("write to ali.rezaei@example.ir or root@localhost today")
                                      << QStringList{"L:write", "L:to", "L:or", "L:today"};
    // One backslash makes a path, even with no drive before it, as in "Users\ali". One slash
    // between two words does not, as "and/or" below shows.
    QTest::newRow("paths") << QStringLiteral("open /usr/share/hunspell or Users\\ali C:\\notes")
                           << QStringList{"L:open", "L:or"};
    // Each of these has a single slash, so it is the start that marks the path: the slash itself,
    // a tilde, one or two dots, or a drive letter.
    QTest::newRow("paths of one slash") << QStringLiteral("in /tmp ~/notes ./run ../up D:/work")
                                        << QStringList{"L:in"};
    // Nothing at its start marks this as a path. It differs from "and/or" in having two slashes.
    QTest::newRow("relative path") << QStringLiteral("docs/guide/intro نوشته") << QStringList{"A:نوشته"};
    QTest::newRow("host and file names") << QStringLiteral("visit example.com and readme.txt")
                                         << QStringList{"L:visit", "L:and"};
    QTest::newRow("one slash between words") << QStringLiteral("this and/or that")
                                             << QStringList{"L:this", "L:and", "L:or", "L:that"};
    // Both the ASCII apostrophe and U+2019 stay inside the word, while the comma after "stop" ends
    // it.
    QTest::newRow("apostrophes") << QStringLiteral("don't stop, it\u2019s") << QStringList{"L:don't", "L:stop", "L:it\u2019s"};
    QTest::newRow("Persian punctuation") << QStringLiteral("«سلام»، دنیا؟ آری؛")
                                         << QStringList{"A:سلام", "A:دنیا", "A:آری"};
    QTest::newRow("nothing to check") << QStringLiteral(" ... 42 —\t") << QStringList();
}

void TestSpelling::wordsOfAParagraph()
{
    QFETCH(QString, paragraph);
    QFETCH(QStringList, words);
    // Joined into one string so that a failure prints both lists whole; comparing the lists would
    // tell of the first difference alone.
    QCOMPARE(describedWords(paragraph).join(QLatin1Char('|')), words.join(QLatin1Char('|')));
}

void TestSpelling::languageOfArabicScriptWords_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<ArabicScriptChoice>("choice");
    QTest::addColumn<SpellingLanguage>("language");

    const ArabicScriptChoice automatic = ArabicScriptChoice::Automatic;
    QTest::newRow("Persian letters") << QStringLiteral("پدر و مادر") << automatic << SpellingLanguage::Persian;
    // Each letter twice outweighs one of the other language.
    for (const QChar letter : QStringLiteral("یکپچژگ")) {
        // For پ the paragraph is "پپ ي", two Persian letters against one Arabic. Were پ not
        // counted it would be none against one, and the answer Arabic, so each row proves that its
        // own letter counts. The row is named by the letter's code in hex.
        QTest::addRow("Persian %04x", letter.unicode()) << QString(2, letter) + QStringLiteral(" ي") << automatic
                                                        << SpellingLanguage::Persian;
    }
    // The same the other way round: "كك ی" is two against one. A letter left uncounted would give
    // none against one, and so Persian.
    for (const QChar letter : QStringLiteral("يكة")) {
        QTest::addRow("Arabic %04x", letter.unicode()) << QString(2, letter) + QStringLiteral(" ی") << automatic
                                                       << SpellingLanguage::Arabic;
    }
    QTest::newRow("Arabic letters") << QStringLiteral("ذهب الولد إلى المدرسة") << automatic << SpellingLanguage::Arabic;
    // Six Arabic letters (one in the first word, two in the second, three in the third) against
    // the two of "یک". The greater number decides, not the last word or the mere presence of a
    // Persian letter.
    QTest::newRow("more Arabic than Persian") << QStringLiteral("في مكتبة كبيرة، یک") << automatic
                                              << SpellingLanguage::Arabic;
    // One against one: a tie goes to Persian.
    QTest::newRow("as many of each") << QStringLiteral("ی ي") << automatic << SpellingLanguage::Persian;
    // These letters are common to both languages, so the count is none against none, which is a
    // tie as well and goes to Persian.
    QTest::newRow("letters of both") << QStringLiteral("من از او") << automatic << SpellingLanguage::Persian;
    // This row and the next choose against what the letters say; the choice must win without any
    // counting.
    QTest::newRow("Persian chosen") << QStringLiteral("ذهب الولد إلى المدرسة") << ArabicScriptChoice::Persian
                                    << SpellingLanguage::Persian;
    QTest::newRow("Arabic chosen") << QStringLiteral("پدر و مادر") << ArabicScriptChoice::Arabic
                                   << SpellingLanguage::Arabic;
}

void TestSpelling::languageOfArabicScriptWords()
{
    QFETCH(QString, paragraph);
    QFETCH(ArabicScriptChoice, choice);
    QFETCH(SpellingLanguage, language);
    QCOMPARE(arabicScriptLanguage(paragraph, choice), language);
    QCOMPARE(languageOfWord(WordScript::Arabic, arabicScriptLanguage(paragraph, choice)), language);
    // A Latin word is English whatever the language of the Arabic-script words around it, and
    // whatever was chosen for them.
    QCOMPARE(languageOfWord(WordScript::Latin, arabicScriptLanguage(paragraph, choice)), SpellingLanguage::English);
}

void TestSpelling::wordsAreCheckedInTheirParagraphsLanguage_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<ArabicScriptChoice>("choice");
    QTest::addColumn<QStringList>("misspelt");

    const QString arabic = QStringLiteral("ذهب الولد إلى المدرسة");
    const QString persian = QStringLiteral("پدر چیزی به من نگفت");
    QTest::newRow("Arabic in Arabic") << arabic << ArabicScriptChoice::Automatic << QStringList();
    QTest::newRow("Arabic in Persian") << arabic << ArabicScriptChoice::Persian
                                       << QStringList{"ذهب", "الولد", "إلى", "المدرسة"};
    QTest::newRow("Persian in Persian") << persian << ArabicScriptChoice::Automatic << QStringList();
    // Two of the five words, "به" and "من", are not flagged, as the same letters also make Arabic
    // words.
    QTest::newRow("Persian in Arabic") << persian << ArabicScriptChoice::Arabic << QStringList{"پدر", "چیزی", "نگفت"};
    // Each word goes to the dictionary of its own script: "editor" passes and "fsat" does not,
    // while the Persian around them is checked as Persian.
    QTest::newRow("English words of a Persian paragraph")
        << QStringLiteral("این editor خیلی fsat است") << ArabicScriptChoice::Automatic << QStringList{"fsat"};
    QTest::newRow("English words whatever is chosen")
        << QStringLiteral("the editor") << ArabicScriptChoice::Arabic << QStringList();
    // The marks are part of the word that is found, but a word that is right without them must not
    // become wrong by having them.
    QTest::newRow("Persian vowel marks") << QStringLiteral("کِتابِ خوبی")
                                         << ArabicScriptChoice::Automatic << QStringList();
    QTest::newRow("Arabic vowel marks") << QStringLiteral("كَتَبَ الوَلَدُ الدَّرْسَ")
                                        << ArabicScriptChoice::Automatic << QStringList();
    // The word found keeps its U+2019, and must be accepted just as it is with the ASCII
    // apostrophe.
    QTest::newRow("typographic apostrophe") << QStringLiteral("it\u2019s don\u2019t") << ArabicScriptChoice::Automatic
                                            << QStringList();
    // The letters "qwxz" are no word, so an empty result shows that these tokens were left out
    // before any dictionary was asked.
    QTest::newRow("addresses, digits and mixed tokens")
        << QStringLiteral("https://qwxz.ir qwxz@zxqw.com ۱۲۳ qwxzکتاب abc123") << ArabicScriptChoice::Automatic
        << QStringList();
}

void TestSpelling::wordsAreCheckedInTheirParagraphsLanguage()
{
    QFETCH(QString, paragraph);
    QFETCH(ArabicScriptChoice, choice);
    QFETCH(QStringList, misspelt);
    QCOMPARE(misspeltTexts(*checker, paragraph, choice).join(QLatin1Char('|')), misspelt.join(QLatin1Char('|')));
}

void TestSpelling::zwnjFormComesFirst_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QString>("misspelt");
    QTest::addColumn<QString>("replacement");

    // Each replacement is a word of the Persian dictionary, the misspelt
    // words either are not or stand for a verb it lists both ways.
    QTest::newRow("می joined") << QStringLiteral("من میخواهم بروم") << QStringLiteral("میخواهم")
                               << QStringLiteral("می‌خواهم");
    QTest::newRow("می apart") << QStringLiteral("من می خواهم بروم") << QStringLiteral("می خواهم")
                              << QStringLiteral("می‌خواهم");
    // The stretch takes in both spaces: seven units, "می", two spaces and "روم", are replaced by
    // six.
    QTest::newRow("می apart by two spaces") << QStringLiteral("می  روم") << QStringLiteral("می  روم")
                                            << QStringLiteral("می‌روم");
    QTest::newRow("می joined, not a word") << QStringLiteral("میبایست رفت") << QStringLiteral("میبایست")
                                           << QStringLiteral("می‌بایست");
    QTest::newRow("نمی joined, not a word") << QStringLiteral("نمیباید") << QStringLiteral("نمیباید")
                                            << QStringLiteral("نمی‌باید");
    QTest::newRow("نمی joined") << QStringLiteral("نمیتوانم") << QStringLiteral("نمیتوانم")
                                << QStringLiteral("نمی‌توانم");
    QTest::newRow("نمی apart") << QStringLiteral("او نمی توانم") << QStringLiteral("نمی توانم")
                               << QStringLiteral("نمی‌توانم");
    QTest::newRow("ها joined") << QStringLiteral("خانهها بزرگ است") << QStringLiteral("خانهها")
                               << QStringLiteral("خانه‌ها");
    QTest::newRow("ها apart") << QStringLiteral("درخت ها را دیدم") << QStringLiteral("درخت ها")
                              << QStringLiteral("درخت‌ها");
    QTest::newRow("تر joined") << QStringLiteral("خستهتر") << QStringLiteral("خستهتر") << QStringLiteral("خسته‌تر");
    QTest::newRow("تر apart") << QStringLiteral("امروز ساده تر است") << QStringLiteral("ساده تر")
                              << QStringLiteral("ساده‌تر");
    QTest::newRow("ترین joined") << QStringLiteral("سادهترین راه") << QStringLiteral("سادهترین")
                                 << QStringLiteral("ساده‌ترین");
    QTest::newRow("ام joined") << QStringLiteral("رفتهام") << QStringLiteral("رفتهام") << QStringLiteral("رفته‌ام");
    QTest::newRow("اند joined") << QStringLiteral("نوشتهاند") << QStringLiteral("نوشتهاند")
                                << QStringLiteral("نوشته‌اند");
    QTest::newRow("ایم apart") << QStringLiteral("خورده ایم") << QStringLiteral("خورده ایم")
                               << QStringLiteral("خورده‌ایم");
    // The Latin words have no say in choosing Persian, and the colon right after the word is not
    // part of the stretch.
    QTest::newRow("in a mixed paragraph") << QStringLiteral("Persian میخواهم: the editor")
                                          << QStringLiteral("میخواهم") << QStringLiteral("می‌خواهم");
}

// The stretch flagged is the word, or the word and its parted prefix or
// suffix; the first suggestion puts the non-joiner in place over all of it.
void TestSpelling::zwnjFormComesFirst()
{
    QFETCH(QString, paragraph);
    QFETCH(QString, misspelt);
    QFETCH(QString, replacement);

    // The joined text equals the one expected stretch only if nothing else was flagged, since a
    // second one would bring a "|" with it.
    QCOMPARE(misspeltTexts(*checker, paragraph).join(QLatin1Char('|')), misspelt);
    const QVector<Misspelling> found = checker->misspellingsIn(paragraph);
    QCOMPARE(found.first().language, SpellingLanguage::Persian);
    QCOMPARE(found.first().zwnjForm, replacement);
    const QVector<Replacement> suggestions = checker->suggestionsFor(paragraph, found.first());
    QVERIFY(!suggestions.isEmpty());
    QVERIFY(suggestions.size() <= SpellChecker::mostSuggestions);
    // Position, length and text, in that order. For "من میخواهم بروم" it is 3, 7 and the form with
    // the non-joiner. The position is that of the first occurrence, so a row's misspelt text must
    // not also stand earlier in its paragraph.
    const Replacement expected{int(paragraph.indexOf(misspelt)), int(misspelt.size()), replacement};
    QCOMPARE(suggestions.first(), expected);
    // The dictionary may suggest the same form by itself; it must not be listed twice.
    QCOMPARE(suggestions.count(expected), 1);

    // Applying the suggestion must settle the matter: the mended text, checked afresh, has nothing
    // flagged, neither the new word nor its neighbours.
    QString mended = paragraph;
    mended.replace(expected.position, expected.length, expected.text);
    QCOMPARE(checker->misspellingsIn(mended).size(), 0);
}

void TestSpelling::rightlySpeltTextIsNotFlagged_data()
{
    QTest::addColumn<QString>("paragraph");

    QTest::newRow("verbs with their non-joiner") << QStringLiteral("می‌خواهم نمی‌توانم");
    QTest::newRow("plurals and comparatives") << QStringLiteral("خانه‌ها ساده‌تر رفته‌ام");
    // The joined plural is itself in the dictionary, so there is no non-joiner to ask for, unlike
    // "خانهها" in the rows above.
    QTest::newRow("a plural the dictionary writes joined") << QStringLiteral("کتابها");
    // Both words start with the letters of the prefix. Going by those letters alone would flag
    // them.
    QTest::newRow("a word beginning as the prefix does") << QStringLiteral("میز میدان");
    // A prefix standing apart is flagged when joining it to the next word gives a word. Here it
    // does not, so the two are left as they are.
    QTest::newRow("the prefix as a word before a word it does not join") << QStringLiteral("می ناب");
    // With a comma between them the two do not make one stretch, though "می خواهم" with a mere
    // space does.
    QTest::newRow("the prefix and a word with punctuation between") << QStringLiteral("می، خواهم");
    QTest::newRow("English") << QStringLiteral("The quick brown fox jumps over the lazy dog.");
}

void TestSpelling::rightlySpeltTextIsNotFlagged()
{
    QFETCH(QString, paragraph);
    QCOMPARE(misspeltTexts(*checker, paragraph), QStringList());
}

void TestSpelling::englishSuggestions()
{
    const QString paragraph = QStringLiteral("a speling fault");
    const QVector<Misspelling> found = checker->misspellingsIn(paragraph);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().language, SpellingLanguage::English);
    QVERIFY(found.first().zwnjForm.isEmpty());
    const QVector<Replacement> suggestions = checker->suggestionsFor(paragraph, found.first());
    QVERIFY(suggestions.size() <= SpellChecker::mostSuggestions);
    // The word starts after "a " at 2 and has 7 letters. Its place among the suggestions is left
    // open, as the order is the dictionary's.
    QVERIFY(suggestions.contains(Replacement{2, 7, QStringLiteral("spelling")}));

    // The dictionary offers fifteen words for this one.
    const QString many = QStringLiteral("ther");
    // value(0) gives an empty Misspelling if nothing was found, so that the test fails at the
    // comparison below and does not stop at an assertion, as first() could.
    const QVector<Replacement> first = checker->suggestionsFor(many, checker->misspellingsIn(many).value(0));
    // More words are offered than the limit allows, so the list must be cut to exactly that many.
    QCOMPARE(first.size(), SpellChecker::mostSuggestions);
    QVERIFY(first.contains(Replacement{0, 4, QStringLiteral("the")}));
}

// A dictionary in Latin-1, as older ones are: words go to it and come from
// it converted.
void TestSpelling::dictionaryInAnotherEncoding()
{
    Scratch folder;
    // SET names the encoding of both files. TRY lists the letters Hunspell puts in place of others
    // when it looks for suggestions; é is among them so that "cafe" can lead to "café".
    QVERIFY(writeBytes(folder.path(QStringLiteral("en_US.aff")), "SET ISO8859-1\nTRY aefc\xE9\n"));
    // The first line of a .dic file is the number of words, here two, and not a word itself.
    QVERIFY(writeBytes(folder.path(QStringLiteral("en_US.dic")), "2\ncaf\xE9\nna\xEFve\n"));
    SpellChecker latin1(folder.path(QStringLiteral("words.txt")), {folder.path(QString())});
    QVERIFY(latin1.waitUntilLoaded(10000));

    QCOMPARE(misspeltTexts(latin1, QStringLiteral("café naïve cafe")), QStringList{"cafe"});
    const QString paragraph = QStringLiteral("cafe");
    const QVector<Replacement> suggestions = latin1.suggestionsFor(paragraph, latin1.misspellingsIn(paragraph).value(0));
    QVERIFY(suggestions.contains(Replacement{0, 4, QStringLiteral("café")}));
    // U+0113 has no place in Latin-1, so this word cannot be put to the dictionary as it is. It
    // must count as misspelt and not pass for something that resembles it.
    QCOMPARE(misspeltTexts(latin1, QStringLiteral("caf\u0113")), QStringList{"caf\u0113"});
}

void TestSpelling::noDictionaryFound()
{
    Scratch empty;
    SpellChecker none(empty.path(QStringLiteral("words.txt")), {empty.path(QString())});
    const QVector<SpellingLanguage> all{SpellingLanguage::English, SpellingLanguage::Persian, SpellingLanguage::Arabic};
    QCOMPARE(none.missingLanguages(), all);
    QVERIFY(!none.hasAnyDictionary());
    QSignalSpy loaded(&none, &SpellChecker::loaded);
    none.startReading();
    // wait() is true only for a signal that comes while it waits. If startReading() has already
    // emitted it, the count tells.
    QVERIFY(loaded.wait(10000) || loaded.count() == 1);
    // Having nothing to read still ends in the loaded state, so whoever waits for it is not left
    // waiting.
    QVERIFY(none.isLoaded());

    const QString paragraph = QStringLiteral("a speling fault, میخواهم و خانهها");
    QCOMPARE(none.misspellingsIn(paragraph).size(), 0);
    // Made by hand, since this checker reports none: asking for suggestions in a language without
    // a dictionary must give an empty list.
    const Misspelling misspelling{2, 7, SpellingLanguage::English, QString()};
    QCOMPARE(none.suggestionsFor(paragraph, misspelling).size(), 0);
}

// Words of the languages with no dictionary are not checked; the others are.
void TestSpelling::someDictionariesFound()
{
    Scratch folder;
    SpellChecker english(folder.path(QStringLiteral("words.txt")), folder.englishOnly());
    const QVector<SpellingLanguage> missing{SpellingLanguage::Persian, SpellingLanguage::Arabic};
    QCOMPARE(english.missingLanguages(), missing);
    QVERIFY(english.hasAnyDictionary());
    QVERIFY(english.waitUntilLoaded(30000));
    // The same paragraph holds two Persian faults, which stay unreported because that dictionary
    // is missing.
    QCOMPARE(misspeltTexts(english, QStringLiteral("a speling fault, میخواهم و خانهها")), QStringList{"speling"});
}

void TestSpelling::nothingIsMisspeltUntilTheDictionariesAreRead()
{
    Scratch folder;
    SpellChecker checker(folder.path(QStringLiteral("words.txt")), folder.englishOnly());
    QSignalSpy loaded(&checker, &SpellChecker::loaded);
    const QString paragraph = QStringLiteral("a speling fault");
    // The end of the test finds "speling" in this same paragraph, so the zero here comes from the
    // dictionary not being read yet.
    QCOMPARE(checker.misspellingsIn(paragraph).size(), 0);
    checker.startReading();
    // Reading may be over by now, in which case there is no state in between left to check.
    if (!checker.isLoaded())
        QCOMPARE(checker.misspellingsIn(paragraph).size(), 0);
    QVERIFY(loaded.wait(30000));
    QVERIFY(checker.isLoaded());
    QCOMPARE(misspeltTexts(checker, paragraph), QStringList{"speling"});
}

// Paragraphs checked in several threads at once, each word new to the
// checker, find what they find one after another.
void TestSpelling::checkingFromSeveralThreads()
{
    Scratch folder;
    SpellChecker checker(folder.path(QStringLiteral("words.txt")), folder.englishOnly());
    QVERIFY(checker.waitUntilLoaded(30000));
    QStringList paragraphs;
    for (int i = 0; i < 40; ++i) {
        QString paragraph;
        // Each paragraph gets six made-up words, with the right word "word" before each. For i = 1
        // they run from "qxbaz" to "qxbfz"; from i = 26 on the first letter starts again at "a"
        // and the second is moved on by one.
        for (int word = 0; word < 6; ++word)
            paragraph += QStringLiteral("word qx%1%2z ").arg(QChar('a' + i % 26)).arg(QChar('a' + word + i / 26));
        paragraphs.append(paragraph);
    }
    // One list of counts for each thread, made before any starts. A thread appends to its own list
    // alone, so the results need no lock and the checker is what the threads share.
    QVector<QVector<int>> found(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < int(found.size()); ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (const QString &paragraph : qAsConst(paragraphs))
                found[t].append(checker.misspellingsIn(paragraph).size());
            // Suggestions are asked for while other threads may still be checking. What they are
            // does not matter here, only that the calls can overlap.
            checker.suggestionsFor(paragraphs.at(t), checker.misspellingsIn(paragraphs.at(t)).value(0));
        });
    }
    // All threads are joined before the first QCOMPARE: it returns from the function on failure,
    // and destroying a std::thread still running ends the program.
    for (std::thread &thread : threads)
        thread.join();
    const QVector<int> expected(paragraphs.size(), 6);
    for (const QVector<int> &counts : qAsConst(found))
        QCOMPARE(counts, expected);
}

void TestSpelling::personalWordsLastAcrossCheckers()
{
    Scratch folder;
    // Neither folder of this path exists yet, so adding the first word has to create them.
    const QString path = folder.path(QStringLiteral("config/kivo/words.txt"));
    const QString paragraph = QStringLiteral("Kivoish words, Qwértzy too");
    {
        // The inner block destroys this checker before the file is read and the second one made,
        // so what the second knows can have come only from the file.
        SpellChecker first(path, folder.englishOnly());
        QVERIFY(first.waitUntilLoaded(30000));
        QCOMPARE(misspeltTexts(first, paragraph), (QStringList{"Kivoish", "Qwértzy"}));
        QVERIFY(first.addToPersonalWords(QStringLiteral("Kivoish")));
        // A Persian word is taken although this checker has no Persian dictionary.
        QVERIFY(first.addToPersonalWords(QStringLiteral("کیووانه")));
        QVERIFY(first.addToPersonalWords(QStringLiteral("Qwértzy")));
        QCOMPARE(misspeltTexts(first, paragraph), QStringList());
    }
    // The file is UTF-8 with one word to a line, sorted and not in the order of adding: the
    // Persian word was added second and comes last.
    QCOMPARE(readBytes(path), QStringLiteral("Kivoish\nQwértzy\nکیووانه\n").toUtf8());
    SpellChecker second(path, folder.englishOnly());
    QVERIFY(second.waitUntilLoaded(30000));
    QCOMPARE(misspeltTexts(second, paragraph), QStringList());
}

// A list written by hand, or on another system: blank lines and line ends of
// two characters.
void TestSpelling::personalWordsWrittenByHand()
{
    Scratch folder;
    const QString path = folder.path(QStringLiteral("words.txt"));
    QVERIFY(writeBytes(path, "Kivoish\r\n\r\n  Qwertzy \r\n"));
    SpellChecker checker(path, folder.englishOnly());
    QVERIFY(checker.waitUntilLoaded(30000));
    // The third word is in no list, and shows that the checker is really checking and has not just
    // accepted everything.
    QCOMPARE(misspeltTexts(checker, QStringLiteral("Kivoish Qwertzy Zyxwvish")), QStringList{"Zyxwvish"});
}

void TestSpelling::personalWordsThatCannotBeWritten()
{
    Scratch folder;
    // A plain file stands where the list's folder would have to be, so neither the folder nor the
    // list can be created, whatever the user's permissions.
    QVERIFY(writeBytes(folder.path(QStringLiteral("file")), "not a folder\n"));
    SpellChecker checker(folder.path(QStringLiteral("file/words.txt")), folder.englishOnly());
    QVERIFY(checker.waitUntilLoaded(30000));
    QVERIFY(!checker.addToPersonalWords(QStringLiteral("Kivoish")));
    // The failed write is reported by the return value, but the word still counts as right for as
    // long as this checker lives.
    QCOMPARE(misspeltTexts(checker, QStringLiteral("Kivoish")), QStringList());
    QCOMPARE(readBytes(folder.path(QStringLiteral("file"))), QByteArray("not a folder\n"));
}

void TestSpelling::ignoredWordsLastAsLongAsTheChecker()
{
    Scratch folder;
    const QString path = folder.path(QStringLiteral("words.txt"));
    const QString paragraph = QStringLiteral("Kivoish and Qwertzy");
    {
        SpellChecker first(path, folder.englishOnly());
        QVERIFY(first.waitUntilLoaded(30000));
        first.ignore(QStringLiteral("Kivoish"));
        QCOMPARE(misspeltTexts(first, paragraph), QStringList{"Qwertzy"});
    }
    // Ignoring writes nothing: the file of personal words is not even created.
    QVERIFY(!QFile::exists(path));
    SpellChecker second(path, folder.englishOnly());
    QVERIFY(second.waitUntilLoaded(30000));
    QCOMPARE(misspeltTexts(second, paragraph), (QStringList{"Kivoish", "Qwertzy"}));
}

// A prefix or suffix typed apart is ignored as the stretch it makes with its
// word, the word written joined up still misspelt.
void TestSpelling::ignoredStretchOfTwoWords()
{
    const QString paragraph = QStringLiteral("خانه ها و خانهها");
    QCOMPARE(misspeltTexts(*checker, paragraph), (QStringList{"خانه ها", "خانهها"}));
    // Ignored by its text, space included. The joined form is a different text, so it stays
    // flagged.
    checker->ignore(QStringLiteral("خانه ها"));
    QCOMPARE(misspeltTexts(*checker, paragraph), QStringList{"خانهها"});
}

KIVO_TEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
