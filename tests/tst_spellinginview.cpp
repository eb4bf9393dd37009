// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/startup.h"
#include "editing/editorlayout.h"
#include "editing/paragraphspelling.h"
#include "editing/plaintexteditor.h"
#include "editing/spellinginview.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

namespace {

// U+200C is invisible, so it is built from its number and joined to the letters below, where it
// can be seen in the source.
const QString zwnj(QChar(0x200C));
// Three spellings of one word, with nothing, a space or a non-joiner after its second letter. The
// tests expect the first two to be found misspelt and the third to be offered for them.
const QString wantWithoutNonJoiner = QStringLiteral("\u0645\u06CC\u062E\u0648\u0627\u0647\u0645"); // میخواهم
const QString wantWithSpace = QStringLiteral("\u0645\u06CC \u062E\u0648\u0627\u0647\u0645");        // می خواهم
const QString want = QStringLiteral("\u0645\u06CC") + zwnj + QStringLiteral("\u062E\u0648\u0627\u0647\u0645");

// The misspelt stretches the check kept with `block`, as text.
QStringList misspelt(const QTextBlock &block)
{
    QStringList words;
    // A null result leaves the list empty, just as a check that found nothing does. Tests that
    // must tell the two apart ask current() themselves.
    if (const ParagraphSpelling *spelling = ParagraphSpelling::current(block)) {
        // Positions count from the start of checkedText, so the words are cut from the text that
        // was checked, not from the block's present text.
        for (const Misspelling &misspelling : spelling->misspellings)
            words << spelling->checkedText.mid(misspelling.position, misspelling.length);
    }
    return words;
}

} // namespace

// Runs the spelling check in a real editor and in a whole main window. One checker serves the
// editor tests, so that the dictionaries are read once, while init() builds a fresh editor, layout
// and SpellingInView for each test. Results arrive after a delay, so the tests poll the first
// paragraph with QTRY_COMPARE before they act on its words.
class SpellingInViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checksWhatIsShownAndWhatChanges();
    void suggestionsReplaceInOneStep_data();
    void suggestionsReplaceInOneStep();
    void addedAndIgnoredWordsAreNoLongerMisspelt();
    void offWithoutADictionary();
    void fileOpenedAtStartUpIsChecked();

private:
    void show(const QString &text);
    QPoint pointOver(const QString &word) const;

    // Members are destroyed in reverse order: the editor goes first, then the checker its spelling
    // view was given, and last the folder with the checker's word list.
    QTemporaryDir folder;
    std::unique_ptr<SpellChecker> checker;
    std::unique_ptr<PlainTextEditor> editor;
    // Plain pointers, set again by init() along with each new editor. Nothing in this class
    // deletes them.
    EditorLayout *layout = nullptr;
    SpellingInView *spelling = nullptr;
};

void SpellingInViewTest::initTestCase()
{
    checker = std::make_unique<SpellChecker>(folder.filePath(QStringLiteral("words.txt")));
    // A skip in initTestCase() skips the whole class, so no test runs with some of the
    // dictionaries missing.
    if (checker->missingLanguages().size() > 0)
        QSKIP("the English, Persian and Arabic dictionaries are not all installed");
    // Waiting here keeps the loading time out of the later QTRY_COMPARE calls, which give up after
    // five seconds by default.
    QVERIFY(checker->waitUntilLoaded(60000));
}

void SpellingInViewTest::init()
{
    editor = std::make_unique<PlainTextEditor>();
    editor->resize(500, 300);
    // The layout is in place and set to underline before the check is attached and turned on, so
    // the first results already have somewhere to show.
    layout = EditorLayout::install(editor.get());
    layout->setUnderlinesMisspellings(true);
    spelling = new SpellingInView(editor.get(), checker.get());
    editor->setSpelling(spelling);
    spelling->setOn(true);
}

void SpellingInViewTest::cleanup()
{
    editor.reset();
}

void SpellingInViewTest::show(const QString &text)
{
    // The text is set before the window appears, so what is exposed is already the text under
    // test. What counts as in view needs a window that is really shown.
    editor->setPlainText(text);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
}

QPoint SpellingInViewTest::pointOver(const QString &word) const
{
    const int at = editor->toPlainText().indexOf(word);
    QTextCursor cursor(editor->document());
    // One past the start lies inside the word, not on its edge. In "kivoish words and zorblax
    // words", zorblax is found at 18 and the cursor goes to 19. For a repeated word the first
    // occurrence counts.
    cursor.setPosition(at + 1);
    return editor->cursorRect(cursor).center();
}

// The paragraphs in view are checked a moment after they are shown, those far
// below are not; a paragraph edited is checked again.
void SpellingInViewTest::checksWhatIsShownAndWhatChanges()
{
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i)
        paragraphs << QStringLiteral("A mispelled line %1 with ").arg(i) + wantWithoutNonJoiner;
    show(paragraphs.join(QLatin1Char('\n')));
    const QTextBlock first = editor->document()->firstBlock();
    QTRY_COMPARE(misspelt(first), (QStringList{"mispelled", wantWithoutNonJoiner}));
    // Asked only after the first paragraph has its result, so the check has had its chance to run.
    // Block 2500 is far below a view 300 pixels high and must hold no data yet.
    QVERIFY(!editor->document()->findBlockByNumber(2500).userData());

    QTextCursor cursor(first);
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(cursor);
    // The leading space keeps the typed word apart from the last one of the paragraph, which would
    // otherwise change too.
    QTest::keyClicks(editor.get(), QStringLiteral(" wrnog"));
    // The edit must outdate the kept result at once. This is tested before the next line waits and
    // gives the new check time to run.
    QVERIFY(!ParagraphSpelling::current(first));
    QTRY_COMPARE(misspelt(first), (QStringList{"mispelled", wantWithoutNonJoiner, "wrnog"}));

    spelling->setOn(false);
    layout->setUnderlinesMisspellings(false);
    QTest::keyClicks(editor.get(), QStringLiteral(" agian"));
    // That nothing happens sends no signal to wait for, so a fixed pause gives a check that should
    // not run the time to show itself.
    QTest::qWait(200);
    QVERIFY(!ParagraphSpelling::current(first));
}

void SpellingInViewTest::suggestionsReplaceInOneStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("misspelt");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("non-joiner left out") << wantWithoutNonJoiner + QStringLiteral(" \u0628\u0631\u0648\u0645")
                                         << wantWithoutNonJoiner << want + QStringLiteral(" \u0628\u0631\u0648\u0645");
    // The misspelt stretch covers both halves and the space between them: one misspelling of 8
    // characters, not two words.
    QTest::newRow("a space for the non-joiner") << wantWithSpace << wantWithSpace << want;
}

// The form with a non-joiner is the first suggestion, and choosing it is one
// edit, which one Undo takes back.
void SpellingInViewTest::suggestionsReplaceInOneStep()
{
    QFETCH(QString, text);
    QFETCH(QString, misspelt);
    QFETCH(QString, corrected);
    show(text);
    // The fetched variable hides the function of the same name, hence the leading colons.
    QTRY_COMPARE(::misspelt(editor->document()->firstBlock()), QStringList{misspelt});
    std::unique_ptr<QMenu> menu(editor->contextMenuAt(pointOver(misspelt)));
    // value(0) gives null for an empty menu, where at(0) would assert.
    QAction *first = menu->actions().value(0);
    QVERIFY(first);
    QCOMPARE(first->text(), want);
    for (QAction *action : menu->actions())
        QVERIFY2(action->text() != misspelt, "the word as it stands is no suggestion");
    first->trigger();
    QCOMPARE(editor->toPlainText(), corrected);
    // Were the word removed and the new one inserted as two edits, a single undo would leave the
    // text without either.
    editor->undo();
    QCOMPARE(editor->toPlainText(), text);
}

void SpellingInViewTest::addedAndIgnoredWordsAreNoLongerMisspelt()
{
    show(QStringLiteral("kivoish words and zorblax words"));
    const QTextBlock block = editor->document()->firstBlock();
    QTRY_COMPARE(misspelt(block), (QStringList{"kivoish", "zorblax"}));
    // Opens a new menu over the word and triggers the entry with exactly this text. It returns
    // false when there is no such entry, so that the caller's QVERIFY reports it.
    const auto choose = [this](const QString &word, const QString &entry) {
        std::unique_ptr<QMenu> menu(editor->contextMenuAt(pointOver(word)));
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    QVERIFY(choose(QStringLiteral("kivoish"), QStringLiteral("Add to Dictionary")));
    // No text was edited here, so the word can leave the list only if the command itself has the
    // paragraph checked again.
    QTRY_COMPARE(misspelt(block), QStringList{"zorblax"});
    QVERIFY(choose(QStringLiteral("zorblax"), QStringLiteral("Ignore")));
    QTRY_COMPARE(misspelt(block), QStringList());
    QCOMPARE(editor->toPlainText(), QStringLiteral("kivoish words and zorblax words"));
    // A correct word offers nothing of the check's own.
    std::unique_ptr<QMenu> menu(editor->contextMenuAt(pointOver(QStringLiteral("words"))));
    for (QAction *action : menu->actions())
        QVERIFY(action->text() != QLatin1String("Ignore"));
}

// Without a dictionary the command is off and says why.
void SpellingInViewTest::offWithoutADictionary()
{
    QTemporaryDir empty;
    // The only place given to look for dictionaries is an empty folder, so none can be found,
    // whatever the system has installed.
    SpellChecker none(empty.filePath(QStringLiteral("words.txt")), {empty.path()});
    MainWindow window;
    MainWindowProbe::useSpellChecker(window, &none);
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    window.setSpellingChecked(true);
    QVERIFY(!ui->actionCheck_Spelling->isEnabled());
    QVERIFY(!ui->actionCheck_Spelling->isChecked());
    QVERIFY(ui->actionCheck_Spelling->toolTip().contains(QLatin1String("hunspell-en-us")));
    // The reason shows where it is looked for: over the entry, in its menu.
    QMenu *view = ui->menuView_2;
    view->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // The entry's place is in the menu's own coordinates; the help event needs it in those of the
    // screen as well.
    const QPoint entry = view->actionGeometry(ui->actionCheck_Spelling).center();
    QHelpEvent help(QEvent::ToolTip, entry, view->mapToGlobal(entry));
    // sendEvent() delivers before it returns, so the tool tip's text can be read on the next line.
    QApplication::sendEvent(view, &help);
    QVERIFY2(QToolTip::text().contains(QLatin1String("hunspell-en-us")), qPrintable(QToolTip::text()));
    view->hide();
    const auto *shown = qobject_cast<EditorLayout *>(ui->textEdit->document()->documentLayout());
    QVERIFY(!shown->underlinesMisspellings());
    MainWindowProbe::useSpellChecker(window, checker.get());
}

// The dictionaries are read only once the window has painted, yet the check
// is on from the start, as remembered, and the file the program was started
// with gets its misspelt words underlined.
void SpellingInViewTest::fileOpenedAtStartUpIsChecked()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("opened.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("A mispelled line with %1\n").arg(wantWithoutNonJoiner).toUtf8());
    file.close();
    // Nobody waits for this checker to load, unlike the shared one. That is what lets the test see
    // the window's state before the dictionaries are read.
    SpellChecker unread(scratch.filePath(QStringLiteral("words.txt")));
    MainWindow window;
    MainWindowProbe::useSpellChecker(window, &unread);
    // An ini file in the scratch folder keeps the user's own settings out of the test.
    QSettings settings(scratch.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    settings.setValue(settingsKey::spellCheck, true);
    prepareMainWindow(window, {QStringLiteral("kivo"), path}, settings);
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    QVERIFY(!unread.isLoaded());
    QVERIFY(ui->actionCheck_Spelling->isEnabled());
    QVERIFY(ui->actionCheck_Spelling->isChecked());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The time allowed covers reading the dictionaries as well as the check, hence a minute in
    // place of the default.
    QTRY_COMPARE_WITH_TIMEOUT(misspelt(ui->textEdit->document()->firstBlock()),
                              (QStringList{"mispelled", wantWithoutNonJoiner}), 60000);
    QVERIFY(unread.isLoaded());
}

KIVO_TEST_MAIN(SpellingInViewTest)
#include "tst_spellinginview.moc"
