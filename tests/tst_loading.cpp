// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/loadprogress.h"
#include "app/messagebar.h"
#include "app/settings.h"
#include "app/startup.h"
#include "document/documentloader.h"
#include "document/textfile.h"
#include "editing/editorlayout.h"
#include "search/searchkey.h"
#include "testsupport.h"

#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>

#include <atomic>

namespace {

// Takes whole lines from the first 6000 bytes of the corpus. The cut after the last line feed also
// keeps a multi-byte character at byte 6000 from being split. Without a line feed lastIndexOf()
// gives -1 and the result is empty, as it is when the corpus cannot be opened.
QByteArray sampleLines()
{
    QFile file(QStringLiteral(KIVO_CORPUS));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray lines = file.read(6000);
    lines.truncate(lines.lastIndexOf('\n') + 1);
    return lines;
}

// The distinct character formats of the document's text.
QVector<QTextCharFormat> formatsOf(const QTextDocument &document)
{
    // The list keeps the order in which the formats first appear, so two lists are equal only if
    // the formats also turn up in the same order. An empty paragraph has no fragments and adds
    // nothing.
    QVector<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!formats.contains(it.fragment().charFormat()))
                formats.append(it.fragment().charFormat());
        }
    }
    return formats;
}

// What a load leaves behind that the user or a later command can tell apart.
struct LoadedState
{
    // Raw text keeps the paragraph separators and no-break spaces that toPlainText() would
    // replace, so a difference in them shows.
    QString rawText;
    int blockCount;
    bool undo;
    bool redo;
    QString title;
    bool modified;
    QString currentFile;
    int anchor;
    int position;
    QVector<QTextCharFormat> formats;
    bool documentModified;
    QTextOption option;
    QFont font;
    QString notice; // of the message bar: what the file turned out to be

    // Takes a snapshot by value, so that the state of one window can be compared after it or
    // another window has moved on. The window needs a MessageBar among its children, as the result
    // of findChild() is used unchecked.
    static LoadedState of(MainWindow &window)
    {
        Ui_MainWindow *ui = MainWindowProbe::ui(window);
        const QTextDocument &document = *ui->textEdit->document();
        const QTextCursor cursor = ui->textEdit->textCursor();
        // The values fill the fields in the order of their declaration. Neighbours of one type,
        // such as undo and redo or anchor and position, would change places without an error if
        // only one of the two orders were altered.
        return {document.toRawText(), document.blockCount(), ui->actionUndo->isEnabled(),
                ui->actionRedo->isEnabled(), window.windowTitle(), MainWindowProbe::modified(window),
                MainWindowProbe::currentFile(window), cursor.anchor(), cursor.position(), formatsOf(document),
                document.isModified(), document.defaultTextOption(), document.defaultFont(),
                window.findChild<MessageBar *>()->message()};
    }

    // A mismatch returns from this function and marks the test as failed, but the calling test
    // function runs on from the call.
    void compare(const LoadedState &expected) const
    {
        QCOMPARE(rawText, expected.rawText);
        QCOMPARE(blockCount, expected.blockCount);
        QCOMPARE(undo, expected.undo);
        QCOMPARE(redo, expected.redo);
        QCOMPARE(title, expected.title);
        QCOMPARE(modified, expected.modified);
        QCOMPARE(currentFile, expected.currentFile);
        QCOMPARE(anchor, expected.anchor);
        QCOMPARE(position, expected.position);
        QCOMPARE(notice, expected.notice);
        QVERIFY(formats == expected.formats);
        QCOMPARE(documentModified, expected.documentModified);
        // QTextOption has no comparison of its own, so the three properties that a layout mode
        // sets are compared one by one.
        QCOMPARE(option.wrapMode(), expected.option.wrapMode());
        QCOMPARE(option.textDirection(), expected.option.textDirection());
        QCOMPARE(option.alignment(), expected.option.alignment());
        QCOMPARE(font, expected.font);
    }
};

// Searches all descendants of the window. Windows that a test creates itself keep the loader's
// default sizes, under which the samples load in one step; that makes them the reference for the
// window of the fixture.
DocumentLoader *loaderOf(MainWindow &window)
{
    return window.findChild<DocumentLoader *>();
}

// Small sizes, so that a few kilobytes load in the background.
void loadInPieces(MainWindow &window)
{
    // The first size decides whether a file loads in one step or in the background, the second is
    // how many bytes the first part shown is taken from. With 1024, the 11 bytes of
    // "small\r\nfile" still load in one step.
    loaderOf(window)->setSizes(1024, 512);
}

// The lengths of the document's paragraphs, each with its end.
QVector<int> paragraphLengthsOf(const QTextDocument &document)
{
    // The length of a block counts its separator, and the last block counts one as well: "ab\ncd"
    // gives 3 and 3.
    QVector<int> lengths;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lengths.append(block.length());
    return lengths;
}

// A loader on its own editor, which records what it hands over.
struct LoaderUnderTest
{
    // The order of the members matters: the loader is given the editor's address and callbacks
    // that write to the fields, so it is declared last, built after them and destroyed before
    // them.
    QTextEdit editor;
    // Atomic because the first callback runs in the reader's thread while the test goes on in its
    // own.
    std::atomic<int> readied{0};
    int prepared = 0;
    // The paragraph lengths as the loader hands them over, to be held against those of the
    // finished document.
    QVector<int> preparedLengths;
    DocumentLoader loader{&editor,
                          [this](QTextDocument *, const QTextOption &, const QVector<int> &) {
                              ++readied;
                              return QVector<int>();
                          },
                          [this](QTextDocument *, QVector<int> lengths, QVector<int>) {
                              ++prepared;
                              preparedLengths = std::move(lengths);
                          }};
};

// Does to the window's editor what `action` names, as the user would.
void act(MainWindow &window, const QString &action)
{
    // Input goes through key events, input method events and the window's actions, the ways by
    // which a load can hold it back; the cursor is not set directly. Nothing here reads the
    // document between steps, since during a load the earlier steps have not taken effect yet. An
    // unknown name does nothing.
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    QTextEdit *edit = ui->textEdit;
    if (action == QLatin1String("type")) {
        QTest::keyClicks(edit, QStringLiteral("abc"));
    } else if (action == QLatin1String("lines")) {
        // The first Backspace joins the paragraph that Return split, the second deletes the "c",
        // so "ab" is left before the composed text. Held input replayed in another order would
        // give another text.
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Persian, as an input method gives it.
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8("\u0645\u062A\u0646\u200C\u0647\u0627 x"));
        QCoreApplication::sendEvent(edit, &composed);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (action == QLatin1String("end")) {
        // The end has to be that of the whole file, not of the first part on show while the rest
        // loads.
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("xyz"));
    } else if (action == QLatin1String("selectAll")) {
        // The selection must cover the text still to come as well: the whole document becomes
        // "new".
        ui->actionSelect_All->trigger();
        QTest::keyClicks(edit, QStringLiteral("new"));
    } else if (action == QLatin1String("cut")) {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("after"));
    } else if (action == QLatin1String("mark")) {
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        ui->actionRight_to_left_mark->trigger();
        QTest::keyClicks(edit, QStringLiteral("x"));
    } else if (action == QLatin1String("find")) {
        // The test appends these words in lower case as the file's last line, so a search through
        // the first part alone would not reach them. The typing then replaces the match.
        ui->plainFind->setPlainText(QStringLiteral("LAST WORDS"));
        ui->pushNext->click();
        QTest::keyClicks(edit, QStringLiteral("found"));
    } else if (action == QLatin1String("paste")) {
        // Pastes once at the end by key and once at the start from the menu, so both routes have
        // to wait for the text and keep their order.
        QApplication::clipboard()->setText(QStringLiteral("pasted\nlines"));
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        ui->actionPaste->trigger();
    }
}

} // namespace

// Qt Test runs init() and cleanup() around every row, so each row gets a new window, and it finds
// the rows of a test by the name of the test with "_data" added. Most tests load one file twice,
// in one step as the reference and in pieces in the fixture's window, and compare the two.
class LoadingTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadInPiecesEqualsLoadInOneStep_data();
    void loadInPiecesEqualsLoadInOneStep();
    void startUpAppliesLayoutModeAfterTheLoad_data();
    void startUpAppliesLayoutModeAfterTheLoad();
    void savingCompletesTheLoadFirst_data();
    void savingCompletesTheLoadFirst();
    void inputWhileLoadingWaitsForTheText_data();
    void inputWhileLoadingWaitsForTheText();
    void failedLoadDropsTheInputHeldForIt_data();
    void failedLoadDropsTheInputHeldForIt();
    void layoutSwitchLeavesTheLoadGoingOn();
    void readerTakesTheLayoutAsItBegins_data();
    void readerTakesTheLayoutAsItBegins();
    void closingStopsTheLoadWithoutAQuestion();
    void newAndOpenStopTheLoad();
    void pasteInsertsPlainTextAsTheToolkitDoes_data();
    void pasteInsertsPlainTextAsTheToolkitDoes();
    void copyGivesPlainTextAsTheToolkitDoes_data();
    void copyGivesPlainTextAsTheToolkitDoes();
    void fileWithASlowLineOpensReadOnly_data();
    void fileWithASlowLineOpensReadOnly();
    void fileLoadedInPiecesKeepsItsForm_data();
    void fileLoadedInPiecesKeepsItsForm();
    void piecesBuildWhatOneStepBuilds_data();
    void piecesBuildWhatOneStepBuilds();
    void firstPartShownIsTheFilesFirstWholeLines_data();
    void firstPartShownIsTheFilesFirstWholeLines();
    void stopWhileBuildingEndsTheBuild_data();
    void stopWhileBuildingEndsTheBuild();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
};

void LoadingTest::init()
{
    // Cleared before the window is created, so that no setting stored by an earlier row, such as
    // the layout mode of the start-up test, reaches the new window.
    QSettings(settingsOrganisation(), settingsApplication()).clear();
    createWindow();
    loadInPieces(*window);
}

void LoadingTest::cleanup()
{
    destroyWindow();
}

QString LoadingTest::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = dir->filePath(name);
    writeBytes(path, bytes);
    return path;
}

void LoadingTest::loadInPiecesEqualsLoadInOneStep_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("inPieces");

    // The variants below are made by replacing line feeds, which gives proper CR LF and lone CR
    // files only as long as the corpus itself has plain line feeds.
    const QByteArray lines = sampleLines();
    QByteArray crlf = lines;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lines;
    cr.replace("\n", "\r");
    // Without any line feed the first part holds no whole line, and the text arrives as a single
    // paragraph.
    QByteArray oneLine = lines;
    oneLine.replace("\n", " ");
    // The mark FF FE announces little-endian UTF-16. The bytes of each QChar are copied as they
    // lie in memory, which matches the mark on a little-endian machine.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : QString::fromUtf8(lines))
        utf16 += QByteArray(reinterpret_cast<const char *>(&c), 2);

    QTest::newRow("line feeds") << lines << true;
    QTest::newRow("CR LF") << crlf << true;
    QTest::newRow("lone CR") << cr << true;
    QTest::newRow("no final line end") << lines + "\xD9\x85\xD9\x86" << true;
    QTest::newRow("one long line") << oneLine << true;
    QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + lines << true;
    QTest::newRow("UTF-16 byte-order mark") << utf16 << true;
    // Three kinds of damage: a lead byte followed by a line feed, a three-byte sequence cut short
    // in mid-text, and a four-byte one cut short by the end of the file. The first two lie at
    // bytes 500 to 503, within the first part of 512 bytes; the last is met by the end of the
    // load.
    QTest::newRow("malformed bytes") << QByteArray(500, 'a') + "\xC3\n\xE2\x82" + lines + "\xF0\x9F" << true;
    // Each line takes 7 bytes, so 73 lines fill 511 and the cut after 512 bytes leaves one byte of
    // a four-byte character in the first part.
    QTest::newRow("characters beyond the BMP") << QByteArray("\xF0\x9F\x98\x80 x\n").repeated(400) << true;
    // Not valid UTF-8: 0xD3 opens a two-byte sequence, which 0xE1 cannot continue.
    QByteArray legacy; // Windows-1256: Persian letters and Latin text
    for (int i = 0; i < 200; ++i)
        legacy += "\xD3\xE1\xC7\xE3 \xCF\xE4\xED\xC7 hello world\r\n";
    QTest::newRow("Windows-1256") << legacy << true;
    // The length is given because a C string would end at the zero byte.
    QTest::newRow("control characters") << lines + QByteArray("\0\x01\x02\n", 4) + lines << true;
    QTest::newRow("small file") << QByteArray("small\r\nfile") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void LoadingTest::loadInPiecesEqualsLoadInOneStep()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inPieces);
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);

    MainWindow oneStep;
    oneStep.loadFile(path);
    QVERIFY(!loaderOf(oneStep)->isLoading());
    const LoadedState expected = LoadedState::of(oneStep);

    window->loadFile(path);
    QCOMPARE(loaderOf(*window)->isLoading(), inPieces);
    // The first part on show must not count as something that Undo could take back.
    QVERIFY(!ui->actionUndo->isEnabled());
    // Waits with the event loop running, through which the finished document arrives from the
    // other thread.
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    LoadedState::of(*window).compare(expected);

    // The editor of the toolkit gives the same text the same formats.
    QTextEdit plain;
    // An independent reference: both windows use the loader and could share a mistake, while this
    // editor gets the decoded text by setPlainText().
    plain.setPlainText(decodeText(bytes));
    QCOMPARE(plain.toPlainText(), ui->textEdit->toPlainText());
    QVERIFY(formatsOf(*plain.document()) == expected.formats);
    QCOMPARE(plain.textCursor().charFormat(), ui->textEdit->textCursor().charFormat());
}

void LoadingTest::startUpAppliesLayoutModeAfterTheLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::newRow("lines, right to left") << sampleLines() << int(LayoutMode::NoWrapRightToLeft);
    // Paragraphs long enough to be readied in the reader's thread, with no
    // line end after the last.
    QByteArray longLines = sampleLines();
    // Two paragraphs, each the whole sample with spaces for line feeds, and so longer than the
    // 1000 that the test sets as the length of a long paragraph.
    longLines.replace('\n', ' ');
    longLines = longLines + '\n' + longLines;
    QTest::newRow("long lines, wrapped") << longLines << int(LayoutMode::WrappedAuto);
    QTest::newRow("long lines, left to right") << longLines << int(LayoutMode::NoWrapLeftToRight);
    QTest::newRow("long lines, right to left") << longLines << int(LayoutMode::NoWrapRightToLeft);
}

void LoadingTest::startUpAppliesLayoutModeAfterTheLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    // The length is shared by all editors, so it is put back however the test ends, also by an
    // early return from a failed check. It is lowered before either window loads, so that both
    // loads treat the same paragraphs as long.
    const int longParagraph = EditorLayout::longParagraphLength();
    EditorLayout::setLongParagraphLength(1000);
    const auto restore = qScopeGuard([longParagraph] { EditorLayout::setLongParagraphLength(longParagraph); });
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);
    // The fixture's window has existed since init(), before this value was stored, so
    // prepareMainWindow() has to bring the mode to it.
    QSettings(settingsOrganisation(), settingsApplication()).setValue(settingsKey::layoutMode, mode);

    MainWindow oneStep;
    prepareMainWindow(oneStep, {QStringLiteral("kivo"), path});
    const LoadedState expected = LoadedState::of(oneStep);
    QVERIFY(!expected.modified);
    QVERIFY(!expected.undo);
    QVERIFY(!expected.title.startsWith(QLatin1Char('*')));

    prepareMainWindow(*window, {QStringLiteral("kivo"), path});
    QVERIFY(loaderOf(*window)->isLoading());
    // The menu shows the stored layout mode while the text is still on its way, not only once it
    // has arrived.
    QCOMPARE(checkedLayoutActions(ui), checkedLayoutActions(MainWindowProbe::ui(oneStep)));
    QVERIFY(!MainWindowProbe::modified(*window));
    // Created after the load has begun, the spy counts what arrives later. Putting the finished
    // document in place must not look like an edit, hence the count of 0.
    QSignalSpy textChanges(ui->textEdit, &QTextEdit::textChanged);
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    LoadedState::of(*window).compare(expected);
    QCOMPARE(textChanges.count(), 0);

    // Shown, the paragraphs have the lines of the one-step load; Undo has
    // nothing to take back, and closing asks nothing.
    for (MainWindow *shown : {&oneStep, window}) {
        // Both windows get the same size, since wrapped lines depend on the width of the view.
        shown->resize(500, 400);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    }
    const auto linesOf = [](MainWindow &shown) {
        QStringList lines;
        QTextEdit *edit = MainWindowProbe::ui(shown)->textEdit;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            // Asks for the paragraph's rectangle first, because a paragraph that has not been laid
            // out has no lines to list.
            edit->document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            // A line is noted as, say, "0+42 at 4": its first character, its length and its left
            // edge. The edge tells a right-to-left layout from a left-to-right one where the
            // breaks are the same.
            for (int i = 0; i < layout->lineCount(); ++i)
                lines << QStringLiteral("%1+%2 at %3").arg(layout->lineAt(i).textStart()).arg(layout->lineAt(i).textLength())
                             .arg(layout->lineAt(i).x());
        }
        return lines;
    };
    QCOMPARE(linesOf(*window), linesOf(oneStep));
    ui->actionUndo->trigger();
    LoadedState::of(*window).compare(expected);
    // No answer is prepared: a question asked on closing would show up in the titles.
    ModalAnswerer modals;
    QVERIFY(window->close());
    QVERIFY(oneStep.close());
    QCOMPARE(modals.titles(), QStringList());
}

void LoadingTest::savingCompletesTheLoadFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << "save";
    QTest::newRow("Save As") << "saveAs";
    QTest::newRow("Save As onto the file, after one in another form") << "saveAsItself";
    QTest::newRow("Save after typing") << "typeThenSave";
}

void LoadingTest::savingCompletesTheLoadFirst()
{
    QFETCH(QString, command);
    const QByteArray bytes = sampleLines() + "last words\n";
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);
    LoadProgress *progress = window->findChild<LoadProgress *>();
    bool progressShown = false;
    // Uses isHidden(), the widget's own state, because isVisible() would also be false whenever
    // the window around it is not shown. Each report overwrites the value, so at the end it tells
    // how things stood at the last one.
    connect(loaderOf(*window), &DocumentLoader::progressed, this, [&] { progressShown = !progress->isHidden(); });

    // A small Windows-1256 file with CR LF ends, loaded in one step, gives the window another form
    // to remember. Saving the second file must use that file's own encoding and line ends, or its
    // bytes would differ below.
    if (command == QLatin1String("saveAsItself"))
        window->loadFile(writeFile(QStringLiteral("before.txt"), "\xC7\xE1\r\n"));
    window->loadFile(path);
    QVERIFY(loaderOf(*window)->isLoading());
    if (command == QLatin1String("save")) {
        // The file is read back without handling events in between, so trigger() has to finish the
        // load and the saving before it returns. Saving the first part alone would cut the file
        // short.
        ui->actionSave->trigger();
        QCOMPARE(readBytes(path), bytes);
    } else if (command == QLatin1String("typeThenSave")) {
        // What was typed before goes in first, and is saved.
        QTest::keyClicks(ui->textEdit, QStringLiteral("abc"));
        ui->actionSave->trigger();
        QCOMPARE(readBytes(path), "abc" + bytes);
        QVERIFY(!MainWindowProbe::modified(*window));
    } else if (command.startsWith(QLatin1String("saveAs"))) {
        // For "saveAsItself" the target is the very file that is still being read, so it must be
        // read to its end before it is written.
        const QString copy = command == QLatin1String("saveAs") ? dir->filePath(QStringLiteral("copy.txt")) : path;
        ModalAnswerer modals;
        answerSaveAs(modals, copy);
        ui->actionSave_As->trigger();
        QCOMPARE(readBytes(copy), bytes);
    }
    QVERIFY(!loaderOf(*window)->isLoading());
    QVERIFY(progressShown);
    QVERIFY(progress->isHidden());
}

void LoadingTest::inputWhileLoadingWaitsForTheText_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("typing") << "type";
    QTest::newRow("typing, Enter and Backspace") << "lines";
    QTest::newRow("Ctrl+End, then typing") << "end";
    QTest::newRow("Select All, then typing") << "selectAll";
    QTest::newRow("Ctrl+A, Ctrl+X, then typing") << "cut";
    QTest::newRow("a directional mark from the menu") << "mark";
    QTest::newRow("Find of words far in the file, then typing") << "find";
    QTest::newRow("pasting by key and from the menu") << "paste";
}

// While a file loads, input that needs its whole text waits for it without
// holding up the window, and then does what it does to a file loaded at once.
void LoadingTest::inputWhileLoadingWaitsForTheText()
{
    QFETCH(QString, action);
    const QByteArray bytes = sampleLines() + "last words\n";
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);
    MainWindow oneStep;
    oneStep.loadFile(path);
    QVERIFY(!loaderOf(oneStep)->isLoading());
    act(oneStep, action);
    const LoadedState expected = LoadedState::of(oneStep);
    // Makes sure that the action changed the text. A misspelt action name would do nothing in
    // either window, and the comparison would then pass without testing anything.
    QVERIFY(expected.rawText != decodeText(bytes));

    window->loadFile(path);
    QVERIFY(loaderOf(*window)->isLoading());
    act(*window, action);
    // act() has returned and the load still runs, so the input was put aside and did not complete
    // the load on the spot. The progress display stays hidden, unlike when saving has to wait.
    QVERIFY(loaderOf(*window)->isLoading());
    QVERIFY(window->findChild<LoadProgress *>()->isHidden());
    // Waits for the text and not for the end of the load, as the input held back may go in only
    // after that.
    QTRY_COMPARE(ui->textEdit->document()->toRawText(), expected.rawText);
    LoadedState::of(*window).compare(expected);

    // Input goes in at once again, the search follows the document in place,
    // and Undo takes everything back to the file's text.
    QTest::keyClick(ui->textEdit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(ui->textEdit, QStringLiteral("q"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("q") + oneStep.findChild<QTextEdit *>()->toPlainText());
    ModalAnswerer modals;
    modals.answer(QMessageBox::Ok);
    ui->plainFind->setPlainText(QStringLiteral("Q"));
    ui->pushNext->click();
    // The search keeps its own form of the text; it has to contain the "q" typed a moment ago.
    QCOMPARE(MainWindowProbe::searchText(*window), searchKeyOf(ui->textEdit->toPlainText(), false, false));
    // Undo runs until there is nothing left to take back and must stop at the file's text: neither
    // the first part nor the hand-over of the document may be a step of its own.
    while (ui->actionUndo->isEnabled())
        ui->actionUndo->trigger();
    QCOMPARE(ui->textEdit->toPlainText(), decodeText(bytes));
}

void LoadingTest::failedLoadDropsTheInputHeldForIt_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("the file removed before it is read") << true;
    QTest::newRow("New") << false;
}

// Input held for a load that does not complete goes with the text it was for.
void LoadingTest::failedLoadDropsTheInputHeldForIt()
{
    QFETCH(bool, removed);
    const QString path = writeFile(QStringLiteral("document.txt"), sampleLines());
    window->loadFile(path);
    QVERIFY(loaderOf(*window)->isLoading());
    QTest::keyClicks(ui->textEdit, QStringLiteral("abc"));
    ui->actionSelect_All->trigger();
    // The removal makes the load fail later, when the reader comes to the file, while New ends it
    // at once. The file's name in the message bar tells the two apart: a failure is reported, a
    // load given up on purpose is not.
    if (removed)
        QVERIFY(QFile::remove(path));
    else
        ui->actionNew->trigger();
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    // Gives input still queued for the editor the chance to arrive before the text is checked.
    QCoreApplication::processEvents();
    QCOMPARE(ui->textEdit->toPlainText(), QString());
    QCOMPARE(window->findChild<MessageBar *>()->message().contains(QStringLiteral("document.txt")), removed);
    // Typing works again, and only the "z" is there: neither the "abc" nor the Select All held for
    // the lost text may come back with it.
    QTest::keyClicks(ui->textEdit, QStringLiteral("z"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("z"));
    QVERIFY(!ui->textEdit->textCursor().hasSelection());
}

// A layout switch needs none of the text still to come: the load goes on, and
// the document it puts in place shows in the new layout.
void LoadingTest::layoutSwitchLeavesTheLoadGoingOn()
{
    const QString path = writeFile(QStringLiteral("document.txt"), sampleLines());
    MainWindow oneStep;
    oneStep.loadFile(path);
    // The reference switches its layout after the load, the fixture's window during it; the order
    // must make no difference to the result.
    oneStep.setLayoutMode(int(LayoutMode::NoWrapRightToLeft));
    const LoadedState expected = LoadedState::of(oneStep);

    window->loadFile(path);
    ui->actionRight_To_Left->trigger();
    QVERIFY(loaderOf(*window)->isLoading());
    QVERIFY(!MainWindowProbe::modified(*window));
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    LoadedState::of(*window).compare(expected);
    QCOMPARE(ui->textEdit->wordWrapMode(), QTextOption::NoWrap);
    // Neither the switch nor the arrival of the document may leave an undo step.
    QVERIFY(!ui->textEdit->document()->isUndoAvailable());
}

void LoadingTest::readerTakesTheLayoutAsItBegins_data()
{
    QTest::addColumn<bool>("switchedWhileReading");
    QTest::newRow("switched before the reader begins") << false;
    QTest::newRow("switched while the reader runs") << true;
}

// The other thread readies long paragraphs for the layout the editor has as
// it begins; the document it builds takes the layout the editor has when the
// document arrives.
void LoadingTest::readerTakesTheLayoutAsItBegins()
{
    QFETCH(bool, switchedWhileReading);
    QTextEdit editor;
    // The callback reports through `begun` that the reader has started and then waits on `goOn`,
    // so the test decides what happens while the reader runs.
    QSemaphore begun;
    QSemaphore goOn;
    // A value that neither row expects, so a callback that never ran cannot pass for one that did.
    QTextOption::WrapMode readiedFor = QTextOption::ManualWrap;
    DocumentLoader loader(
        &editor,
        [&](QTextDocument *, const QTextOption &option, const QVector<int> &) {
            readiedFor = option.wrapMode();
            begun.release();
            goOn.acquire();
            return QVector<int>();
        },
        [](QTextDocument *, QVector<int>, QVector<int>) {});
    // Declared after the loader and so run before the loader is destroyed. If a check fails first,
    // the reader would otherwise be left waiting on `goOn`. After a full run it merely releases
    // once more.
    const auto unblock = qScopeGuard([&goOn] { goOn.release(); });
    loader.setSizes(1024, 512);
    QVERIFY(loader.open(writeFile(QStringLiteral("document.txt"), sampleLines())));
    loader.start();
    QVERIFY(loader.isLoading());
    QTextOption unwrapped;
    unwrapped.setWrapMode(QTextOption::NoWrap);
    unwrapped.setTextDirection(Qt::RightToLeft);
    // No events have been handled since start(), and the check below expects this switch to reach
    // the reader all the same.
    if (!switchedWhileReading)
        editor.document()->setDefaultTextOption(unwrapped);
    // Polls with the event loop running; begun.acquire() would block this thread and with it any
    // event the reader's start depends on.
    QTRY_VERIFY(begun.available() > 0);
    if (switchedWhileReading)
        editor.document()->setDefaultTextOption(unwrapped);
    goOn.release();
    QTRY_VERIFY(!loader.isLoading());
    // A switch made while the reader runs comes too late for it: it has readied the text for the
    // wrap mode a QTextEdit starts with. The document still ends up unwrapped, as the next checks
    // show.
    QCOMPARE(readiedFor, switchedWhileReading ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QCOMPARE(editor.document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    QCOMPARE(editor.document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    QCOMPARE(editor.wordWrapMode(), QTextOption::NoWrap);
    QCOMPARE(editor.toPlainText(), decodeText(sampleLines()));
}

void LoadingTest::closingStopsTheLoadWithoutAQuestion()
{
    window->show();
    window->loadFile(writeFile(QStringLiteral("document.txt"), sampleLines()));
    QVERIFY(loaderOf(*window)->isLoading());
    ModalAnswerer modals;
    // Should closing ask after all, Cancel would keep the window open and close() would return
    // false.
    modals.answer(QMessageBox::Cancel);
    QVERIFY(window->close());
    QCOMPARE(modals.titles(), QStringList());
    QVERIFY(!loaderOf(*window)->isLoading());
    QTest::qWait(50); // lets the reader's last report arrive, which must change nothing
    // Less text than the file holds shows that the load was broken off and not quickly completed.
    QVERIFY(ui->textEdit->toPlainText().size() < decodeText(sampleLines()).size());
}

void LoadingTest::newAndOpenStopTheLoad()
{
    const QString first = writeFile(QStringLiteral("first.txt"), sampleLines());
    const QString second = writeFile(QStringLiteral("second.txt"), "second\n" + sampleLines());

    window->loadFile(first);
    ui->actionNew->trigger();
    // Checked without handling events: New stops the load before its action returns.
    QVERIFY(!loaderOf(*window)->isLoading());
    QVERIFY(ui->textEdit->document()->isEmpty());
    QVERIFY(MainWindowProbe::currentFile(*window).isEmpty());

    window->loadFile(first);
    window->loadFile(dir->filePath(QStringLiteral("missing.txt")));
    QVERIFY(loaderOf(*window)->isLoading()); // a file that cannot be read changes nothing
    // Opened while the first file still loads, the second takes its place. A late hand-over of the
    // first would leave the wrong text or file name.
    window->loadFile(second);
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    QCOMPARE(ui->textEdit->toPlainText(), decodeText("second\n" + sampleLines()));
    QCOMPARE(MainWindowProbe::currentFile(*window), second);
}

void LoadingTest::pasteInsertsPlainTextAsTheToolkitDoes_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");

    // The positions count in the document after the test has typed "ab" at its start. In "abfirst
    // line", 2 to 9 selects "first l", so "ab" and "ine" remain around what is pasted.
    const QString small = QStringLiteral("first line\nsecond line");
    QTest::newRow("a word at the cursor") << small << "word" << 3 << 3;
    // Has every kind of paragraph end in it: CR LF, a lone CR, a line feed and U+2029. The last
    // two stand side by side and enclose an empty paragraph.
    QTest::newRow("lines over a selection") << small << "one\r\ntwo\rthree\n\u2029four" << 2 << 9;
    QTest::newRow("nothing over a selection") << small << "" << 2 << 9;
    // More than the layout lays out whole, and pages of paragraphs into it.
    const QString large = decodeText(sampleLines().repeated(60));
    const QString pages = decodeText(sampleLines().repeated(4));
    QTest::newRow("pages into the middle of a large document") << large << pages << large.size() / 2 << large.size() / 2;
    QTest::newRow("pages over much of a large document") << large << pages << 1000 << large.size() - 1000;
}

void LoadingTest::pasteInsertsPlainTextAsTheToolkitDoes()
{
    QFETCH(QString, document);
    QFETCH(QString, pasted);
    QFETCH(int, anchor);
    QFETCH(int, position);

    QTextEdit plain;
    plain.setAcceptRichText(false);
    // The cast gives both entries the one type that the braced list needs.
    for (QTextEdit *edit : {static_cast<QTextEdit *>(ui->textEdit), &plain}) {
        edit->setPlainText(document);
        // Makes an undo step before the paste, so that Undo can be seen to take back the paste and
        // to leave the typing.
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        QApplication::clipboard()->setText(pasted);
    }
    const QString before = ui->textEdit->toPlainText();
    for (QTextEdit *edit : {static_cast<QTextEdit *>(ui->textEdit), &plain})
        edit->paste();
    QCOMPARE(ui->textEdit->document()->toRawText(), plain.document()->toRawText());
    QCOMPARE(ui->textEdit->textCursor().position(), plain.textCursor().position());
    QCOMPARE(ui->textEdit->textCursor().anchor(), plain.textCursor().anchor());
    ui->textEdit->undo();
    plain.undo();
    QCOMPARE(ui->textEdit->toPlainText(), plain.toPlainText());
    // An empty paste may leave no undo step, and Undo then takes back the "ab" instead. For that
    // row it is enough that both editors agree.
    if (!pasted.isEmpty())
        QCOMPARE(ui->textEdit->toPlainText(), before);
}

void LoadingTest::copyGivesPlainTextAsTheToolkitDoes_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");

    // 24 characters in four paragraphs, one of them empty. The first ends at 13, after "three", so
    // the second row selects exactly that paragraph, with the cursor before the anchor.
    const QString marks = QStringLiteral("one\u00A0two\u2028three\nfour\n\nfive");
    QTest::newRow("across paragraphs, no-break spaces and line separators") << marks << 1 << int(marks.size());
    QTest::newRow("backwards, to a paragraph's end") << marks << 13 << 0;
    const QString large = decodeText(sampleLines().repeated(60));
    QTest::newRow("pages of a large document") << large << 1000 << int(large.size()) - 1000;
}

void LoadingTest::copyGivesPlainTextAsTheToolkitDoes()
{
    QFETCH(QString, document);
    QFETCH(int, anchor);
    QFETCH(int, position);

    QTextEdit plain;
    plain.setAcceptRichText(false);
    QStringList copied;
    for (QTextEdit *edit : {static_cast<QTextEdit *>(ui->textEdit), &plain}) {
        edit->setPlainText(document);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->copy();
        copied << QApplication::clipboard()->text();
    }
    QCOMPARE(copied.at(0), copied.at(1));
    // The loop ended with the plain editor, so the window's editor copies once more before its
    // formats are looked at. Plain text must be the only one on offer, with no HTML beside it.
    ui->textEdit->copy();
    QCOMPARE(QApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
}

void LoadingTest::fileWithASlowLineOpensReadOnly_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<bool>("inPieces");
    // The limit itself is still editable: slowParagraphLength + 1 is the shortest line that makes
    // the file read-only, and the last row stands exactly on the limit.
    QTest::newRow("a line too long to edit, in one step") << slowParagraphLength + 1 << false;
    QTest::newRow("a line too long to edit, in pieces") << slowParagraphLength + 1 << true;
    QTest::newRow("a line just short of that") << slowParagraphLength << true;
}

// A file with a line too long to edit without delays opens read-only, and the
// message bar says so; its button makes the document editable.
void LoadingTest::fileWithASlowLineOpensReadOnly()
{
    QFETCH(int, lineLength);
    QFETCH(bool, inPieces);
    const QString word = QString::fromUtf8("\u0645\u062A\u0646 text ");
    // The word has 9 characters. One copy more than the division gives is cut to length: for 100
    // that is 12 copies, 108 characters, cut to 100.
    const QString line = word.repeated(lineLength / word.size() + 1).left(lineLength);
    const QString text = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    const QString path = writeFile(QStringLiteral("long-line.txt"), text.toUtf8());
    // With so high a limit the file loads in one step; otherwise the small sizes from init() hold.
    if (!inPieces)
        loaderOf(*window)->setSizes(1 << 30, 16 * 1024);
    // Shown for real, because the visibility of the button and the focus are checked below.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->loadFile(path);
    QCOMPARE(loaderOf(*window)->isLoading(), inPieces);
    QTRY_VERIFY(!loaderOf(*window)->isLoading());
    QTextEdit *edit = ui->textEdit;
    edit->setFocus();
    MessageBar *bar = window->findChild<MessageBar *>();
    auto *editAnyway = bar->findChild<QToolButton *>(QStringLiteral("messageAction"));
    const bool slow = lineLength > slowParagraphLength;
    QCOMPARE(edit->isReadOnly(), slow);
    QCOMPARE(edit->toPlainText(), text);
    if (!slow) {
        QCOMPARE(bar->message(), QString());
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("x") + text);
        return;
    }
    QVERIFY2(bar->message().contains(path) && bar->message().contains(QStringLiteral("read-only")),
             qPrintable(bar->message()));
    QVERIFY(editAnyway->isVisible());

    // Read-only: the caret moves and selects, typing and marks change nothing,
    // and a mark brings back the closed bar.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->textCursor().blockNumber(), 1);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(edit->textCursor().hasSelection());
    QTest::keyClicks(edit, QStringLiteral("xy"));
    // Closes the bar first, so that the message found after the mark has been put there by the
    // mark.
    bar->clearMessage();
    ui->actionRight_to_left_mark->trigger();
    QCOMPARE(edit->toPlainText(), text);
    QVERIFY(bar->message().contains(QStringLiteral("read-only")));
    QCOMPARE(MainWindowProbe::modified(*window), false);

    editAnyway->click();
    QVERIFY(!edit->isReadOnly());
    QVERIFY(bar->isHidden());
    // The click must hand the focus back to the editor, so that typing can start at once.
    QVERIFY(edit->hasFocus());
    // Back to the start, as the selection made above may still stand and typing would replace it.
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("x") + text);

    // A new document is editable again.
    ModalAnswerer boxes;
    // The document has been changed by now, so New may ask about it.
    boxes.answer(QMessageBox::Ok);
    ui->actionNew->trigger();
    QCOMPARE(edit->toPlainText(), QString());
    QVERIFY(!edit->isReadOnly());
}

void LoadingTest::fileLoadedInPiecesKeepsItsForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("whileLoading");

    const QByteArray lines = sampleLines();
    QByteArray crlf = lines;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lines;
    cr.replace("\n", "\r");
    QByteArray legacy;
    for (int i = 0; i < 200; ++i)
        legacy += "\xD3\xE1\xC7\xE3 \xCF\xE4\xED\xC7\r\n";
    // The mixed row holds the sample once with LF and once with CR LF, as many ends of one kind as
    // of the other. The file is expected to be saved with the platform's own line end throughout.
    QByteArray mixed = lines;
    mixed.replace("\n", nativeLineEnd());
    QTest::newRow("CR LF") << crlf << crlf << QString() << false;
    QTest::newRow("CR LF, saved while loading") << crlf << crlf << QString() << true;
    QTest::newRow("lone CR") << cr << cr << QString() << false;
    QTest::newRow("Windows-1256 CR LF") << legacy << legacy << "with its CR LF line ends" << false;
    // The notice is not looked at when the file is saved during the load, so the column is left
    // empty here.
    QTest::newRow("Windows-1256 CR LF, saved while loading") << legacy << legacy << QString() << true;
    QTest::newRow("mixed") << lines + crlf << mixed + mixed << "has mixed line ends" << false;
}

// Decoded in the other thread, the file is saved in its own line ends as it
// is when loaded in one step.
void LoadingTest::fileLoadedInPiecesKeepsItsForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QFETCH(QString, notice);
    QFETCH(bool, whileLoading);
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);
    window->loadFile(path);
    QVERIFY(loaderOf(*window)->isLoading());
    // Otherwise the load is still running at the save below, and the line ends found in the other
    // thread must be known by the time the file is written.
    if (!whileLoading) {
        QTRY_VERIFY(!loaderOf(*window)->isLoading());
        const QString message = window->findChild<MessageBar *>()->message();
        // An empty notice means that the bar has to be empty, not that anything goes.
        QVERIFY2(notice.isEmpty() ? message.isEmpty() : message.contains(notice), qPrintable(message));
    }
    ui->actionSave->trigger();
    QCOMPARE(readBytes(path), saved);
}

void LoadingTest::piecesBuildWhatOneStepBuilds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Built in pieces of every size up to past the longest line, the pieces'
    // ends fall at every place of each text.
    QTest::newRow("no final line end") << QByteArray("first\nsecond\nthird");
    // With its line feed the long line has 41 characters, fewer than the largest piece of 45, so
    // it is built both from many pieces and from a single one.
    QTest::newRow("a line longer than a piece") << "a\n" + QByteArray(40, 'x') + "\nb\n";
    QTest::newRow("a piece's end just after each line feed") << QByteArray("abc\n").repeated(6);
    QTest::newRow("multi-byte UTF-8 and surrogate pairs")
        << QByteArray("\xD9\x85\xD8\xAA\xD9\x86\n\xF0\x9F\x98\x80x\xF0\x9F\x98\x80\n\xE2\x80\x8C\xDB\x8C\n");
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n\r\nef\r\ngh");
    // The literal is in two parts because the "c" would otherwise be read as another hexadecimal
    // digit of \xA9.
    QTest::newRow("lone CR and paragraph separators") << QByteArray("a\rb\xE2\x80\xA9" "c\nd\re");
    QTest::newRow("empty lines only") << QByteArray("\n\n\n\n\n");
    QTest::newRow("one line, no line end") << QByteArray(30, 'y');
}

// However the text is cut into pieces, the document built of them is the one a
// load in one step gives, paragraph for paragraph.
void LoadingTest::piecesBuildWhatOneStepBuilds()
{
    QFETCH(QByteArray, bytes);
    const QString path = writeFile(QStringLiteral("document.txt"), bytes);
    LoaderUnderTest oneStep;
    // The high limit makes even the largest row load in one step, as the reference.
    oneStep.loader.setSizes(1 << 30, 16 * 1024);
    QVERIFY(oneStep.loader.open(path));
    oneStep.loader.start();
    QVERIFY(!oneStep.loader.isLoading());
    const QTextDocument &expected = *oneStep.editor.document();

    // One default Building comes first, followed by one for each piece size from 1 to 45, so each
    // row is built 46 times.
    QVector<DocumentLoader::Building> ways(1);
    for (int pieceUnits = 1; pieceUnits <= 45; ++pieceUnits) {
        ways.append(DocumentLoader::Building());
        ways.last().pieceUnits = pieceUnits;
        ways.last().atOnce = false;
    }
    for (const DocumentLoader::Building &building : ways) {
        const QString way = building.atOnce ? QStringLiteral("at once")
                                            : QStringLiteral("pieces of %1").arg(building.pieceUnits);
        LoaderUnderTest inPieces;
        // With a limit of 0 even these few bytes load in the background; the first part is taken
        // from 4 bytes.
        inPieces.loader.setSizes(0, 4);
        inPieces.loader.setBuilding(building);
        QVERIFY(inPieces.loader.open(path));
        inPieces.loader.start();
        QVERIFY(inPieces.loader.isLoading());
        // complete() finishes the load before it returns, so the result can be checked without
        // waiting for events.
        inPieces.loader.complete();
        QVERIFY(!inPieces.loader.isLoading());
        const QTextDocument &built = *inPieces.editor.document();
        QVERIFY2(built.toRawText() == expected.toRawText(), qPrintable(way));
        QVERIFY2(paragraphLengthsOf(built) == paragraphLengthsOf(expected), qPrintable(way));
        // The lengths are gathered while the pieces are joined; a paragraph cut in two must be
        // counted once, with its full length.
        QVERIFY2(inPieces.preparedLengths == paragraphLengthsOf(expected), qPrintable(way));
        QCOMPARE(inPieces.prepared, 1);
    }
}

void LoadingTest::firstPartShownIsTheFilesFirstWholeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("firstPartBytes");
    QTest::addColumn<QString>("shownFirst");

    // "one\n" ends at byte 4 and "two\n" at byte 8. A cut at 10 leaves "th" over, which is not
    // shown; at 7 the second line lacks its line feed and is held back whole.
    const QByteArray lines("one\ntwo\nthree\n");
    QTest::newRow("cut inside a line") << lines << 10 << "one\ntwo\n";
    QTest::newRow("cut just after a line feed") << lines << 8 << "one\ntwo\n";
    QTest::newRow("cut just before a line feed") << lines << 7 << "one\n";
    // Two Persian letters (two bytes each) on each line.
    const QByteArray persian("\xD9\x85\xD8\xAA\n\xD9\x86\xD9\x85\nxyz\n");
    // The first line takes 5 bytes, so the sixth is the first half of a letter.
    QTest::newRow("cut inside a two-byte sequence") << persian << 6 << "\u0645\u062A\n";
    QTest::newRow("cut inside a four-byte sequence") << QByteArray("ab\n\xF0\x9F\x98\x80\ncd\n") << 5 << "ab\n";
    // "one\r\n" takes 5 bytes and the ninth is the CR after "two". That line counts as ended only
    // with its LF, at byte 10 in the next row.
    QTest::newRow("cut between CR and LF") << QByteArray("one\r\ntwo\r\nthree\r\n") << 9 << "one\n";
    QTest::newRow("cut just after a CR LF") << QByteArray("one\r\ntwo\r\nthree\r\n") << 10 << "one\ntwo\n";
    QTest::newRow("no line end in the first part") << QByteArray("a long first line\nrest\n") << 6 << "";
}

// While the rest loads, the window shows the file's first whole lines: no line
// cut off, no character cut in two.
void LoadingTest::firstPartShownIsTheFilesFirstWholeLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, firstPartBytes);
    QFETCH(QString, shownFirst);
    LoaderUnderTest under;
    under.loader.setSizes(0, firstPartBytes);
    QVERIFY(under.loader.open(writeFile(QStringLiteral("document.txt"), bytes)));
    under.loader.start();
    QVERIFY(under.loader.isLoading());
    // Checked before any event is handled: start() itself puts the first part into the editor.
    QCOMPARE(under.editor.toPlainText(), shownFirst);
    under.loader.complete();
    QCOMPARE(under.editor.toPlainText(), decodeText(bytes));
}

void LoadingTest::stopWhileBuildingEndsTheBuild_data()
{
    QTest::addColumn<bool>("buildAtOnce");
    QTest::newRow("in pieces") << false;
    QTest::newRow("at once") << true;
}

// A load stopped once the document is being built builds no further piece,
// readies nothing and hands nothing over: whatever ends it (New, Open, closing
// the window) waits for one piece at most.
void LoadingTest::stopWhileBuildingEndsTheBuild()
{
    QFETCH(bool, buildAtOnce);
    LoaderUnderTest under;
    std::atomic<int> pieces{0};
    std::atomic<bool> readerEnded{false};
    QSemaphore firstPieceBuilt;
    QSemaphore stopped;
    // Frees the reader if a check fails while it waits. Declared after `under`, it runs before the
    // loader is destroyed.
    const auto unblock = qScopeGuard([&stopped] { stopped.release(); });
    DocumentLoader::Building building;
    // The smallest piece leaves the most still to be built when the stop comes, so a build that
    // went on would be counted in `pieces`.
    building.pieceUnits = 1;
    building.atOnce = buildAtOnce;
    building.pieceBuilt = [&] {
        // The first call finds 0 and goes on to wait below; later calls only raise the count, and
        // the test fails if there are any.
        if (pieces++ > 0)
            return;
        // Without a receiver object the lambda runs directly in the thread that emits the signal,
        // here the reader's, hence the atomic flag.
        QObject::connect(QThread::currentThread(), &QThread::finished, [&readerEnded] { readerEnded = true; });
        firstPieceBuilt.release();
        stopped.acquire();
    };
    under.loader.setSizes(0, 8);
    under.loader.setBuilding(building);
    const QByteArray bytes = QByteArray("line\n").repeated(200);
    QVERIFY(under.loader.open(writeFile(QStringLiteral("document.txt"), bytes)));
    under.loader.start();
    QTRY_VERIFY(firstPieceBuilt.available() > 0);
    // The reader is still held in pieceBuilt here, so stop() must return without waiting for the
    // reader to end.
    under.loader.stop();
    QVERIFY(!under.loader.isLoading());
    stopped.release();
    QTRY_VERIFY(readerEnded);
    QCoreApplication::processEvents(); // where the reader's hand-over would arrive
    QCOMPARE(pieces.load(), 1);
    QCOMPARE(under.readied.load(), 0);
    QCOMPARE(under.prepared, 0);
    // Of the first 8 bytes, "line\nlin", the one whole line was shown, and it stays as it was.
    QCOMPARE(under.editor.toPlainText(), QStringLiteral("line\n"));
}

KIVO_TEST_MAIN(LoadingTest)
#include "tst_loading.moc"
