// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "app/startup.h"
#include "document/checksum.h"
#include "document/documentloader.h"
#include "document/recoveryjournal.h"
#include "testsupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/types.h>

using Edits = std::function<void(QTextEdit *)>;
// Lets QTest carry the function as a data column. It has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Edits)

namespace {

// The document's characters, with U+2029 between paragraphs, as journals count them.
QString rawText(QTextDocument &document)
{
    // selectedText() keeps U+2029 between paragraphs, where toPlainText() would give line feeds,
    // so the result can be compared with a replayed journal directly.
    QTextCursor all(&document);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return all.selectedText();
}

// Takes the text by value, as replace() works in place. One unit takes the place of one unit, so
// positions and lengths stay what they were.
QString rawOf(QString plain)
{
    return plain.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
}

// Types each character as a key of its own, as a keyboard in any language would.
void typeText(QWidget *widget, const QString &text)
{
    // Goes by code points and not by UTF-16 units, so a surrogate pair such as U+1F600 arrives as
    // one key with a text of two units. sendEvent() delivers at once, so the text is typed when
    // this returns.
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

QStringList journalFiles()
{
    return QDir(journalFolder()).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

// Everything in the journal folder: journals, copies, parts of either.
QStringList stateFiles()
{
    return QDir(journalFolder()).entryList(QDir::Files | QDir::Hidden);
}

void clearStateFolder()
{
    // Removes the folder itself as well, so a test that puts files there by hand has to make it
    // first.
    QDir(journalFolder()).removeRecursively();
}

MessageBar *messageBarOf(MainWindow &window)
{
    return window.findChild<MessageBar *>();
}

QToolButton *barButton(MainWindow &window, const QString &text)
{
    for (QToolButton *button : messageBarOf(window)->findChildren<QToolButton *>()) {
        // isVisibleTo() asks whether the button would show if the bar did, which also works for
        // windows that the tests do not show. A null result means the choice is not offered, and
        // tests check for that too.
        if (button->text() == text && button->isVisibleTo(messageBarOf(window)))
            return button;
    }
    return nullptr;
}

QString editorText(MainWindow &window)
{
    return MainWindowProbe::ui(window)->textEdit->toPlainText();
}

// The journal's edits, written as `base` was edited, replayed on `base`.
QString replayedJournal(const QString &path, const QString &base)
{
    // The result has U+2029 between paragraphs, so it is compared with rawOf() or rawText() and
    // not with editorText(). A file that does not parse gives a text no test expects.
    JournalContents contents;
    if (!parseJournal(readBytes(path), journalFolder(), &contents))
        return QStringLiteral("(no journal)");
    QString raw = rawOf(base);
    replayEdits(contents.edits, raw);
    return raw;
}

// The child process: opens `path` (nothing for an untitled document) as Kivo
// does at start-up, types `text` at the end, waits until the journal holds it
// (and the copy of the file), says "flushed", then types `more` slowly, saying
// "typing", until it is killed.
int runChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString text = QString::fromUtf8(argv[3]);
    const QString more = QString::fromUtf8(argv[4]);
    QString base;
    // Read apart from the window, to work out the text that the journal must lead to.
    if (!path.isEmpty())
        readTextFile(path, &base);
    MainWindow window;
    prepareMainWindow(window, path.isEmpty() ? QStringList{QStringLiteral("kivo")}
                                             : QStringList{QStringLiteral("kivo"), path});
    window.show();
    QTextEdit *editor = MainWindowProbe::ui(window)->textEdit;
    editor->moveCursor(QTextCursor::End);
    typeText(editor, text);
    const QString expected = rawOf(base + text);
    // Ready when exactly one journal exists and replaying it on the file's text gives what was
    // typed. For a file its copy must be there too, since recovery may need it after the file has
    // changed.
    const auto flushed = [&] {
        const QStringList journals = journalFiles();
        const bool copied = path.isEmpty() || !QDir(journalFolder()).entryList({QStringLiteral("*.base")}).isEmpty();
        return copied && journals.size() == 1
               && replayedJournal(QDir(journalFolder()).filePath(journals.first()), base) == expected;
    };
    QElapsedTimer waited;
    waited.start();
    while (!flushed() && waited.elapsed() < 20000)
        QTest::qWait(20);
    std::printf("flushed\n");
    // Standard output is a pipe here and so is buffered in blocks. Without the flush the word
    // would still be in the buffer when the process is killed, and the test would wait for it in
    // vain.
    std::fflush(stdout);
    if (!more.isEmpty()) {
        std::printf("typing\n");
        std::fflush(stdout);
        // The pauses stretch the 29 characters the test sends over at least 435 ms. The test kills
        // about 300 ms after seeing "typing", so the kill is meant to fall between two keys.
        for (const QChar c : more) {
            typeText(editor, c);
            QTest::qWait(15);
        }
    }
    // Stays in the event loop with the window open, so the journal is still in use when the kill
    // comes.
    return QApplication::exec();
}

// A Kivo in another process, killed when the test has seen it say `until`.
class Child
{
public:
    // Runs this same program again, and main() turns to runChild() on seeing --child. The child
    // takes over the environment, with the temporary home directories main() has set, so both
    // processes use the same folders. An empty `more` is still passed as an argument, which keeps
    // the count at the five main() expects.
    void start(const QString &path, const QString &text, const QString &more = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // Errors go straight to the test's own output, which leaves standard output for the words
        // waitFor() looks for.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path, text, more});
    }
    bool waitFor(const char *word)
    {
        QElapsedTimer waited;
        waited.start();
        while (!said.contains(word) && waited.elapsed() < 30000) {
            process.waitForReadyRead(100);
            // Output is added up across reads, so a word split between two of them is still found,
            // and one seen earlier is found at once. After 30 seconds the wait is given up and the
            // result is false.
            said += process.readAllStandardOutput();
        }
        return said.contains(word);
    }
    void kill()
    {
        // SIGKILL cannot be caught, so no destructor or closing code runs in the child and its
        // files stay as they were at that moment. A process id of 0 means that nothing is running,
        // and kill() with 0 would signal the test's own process group.
        if (process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGKILL);
        // Waits for the process to be gone, so a window opened next finds a journal that no
        // process holds.
        process.waitForFinished();
    }
    ~Child()
    {
        // A failed QVERIFY returns from the test early. The destructor then makes sure that the
        // child does not live on into the next test.
        if (process.state() != QProcess::NotRunning)
            kill();
    }

private:
    QProcess process;
    QByteArray said;
};

void startUp(MainWindow &window)
{
    // Only the program name is given, as when Kivo is started without a file.
    prepareMainWindow(window, {QStringLiteral("kivo")});
}

} // namespace

// The first tests work on journals directly: writing, parsing, replaying and claiming them. The
// later ones go through a main window, several with a second process that is killed, and check
// what is offered, what is recovered and which files are left. QTest runs init() and cleanup()
// around each data row, so no row sees the journals of another.
class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replayGivesTheEditedText_data();
    void replayGivesTheEditedText();
    void journalCutOffKeepsTheWholeRecords();
    void garbageIsRejected_data();
    void garbageIsRejected();
    void liveJournalIsNotClaimed();

    void killedKivoLeavesItsTyping_data();
    void killedKivoLeavesItsTyping();
    void discardDeletesTheJournal();
    void secondInstanceLeavesTheFirstAlone();
    void changedFileStillGivesTheText_data();
    void changedFileStillGivesTheText();
    void savingNewAndClosingRemoveTheJournal_data();
    void savingNewAndClosingRemoveTheJournal();
    void backgroundLoadIsJournalled();
    void failedWriteKeepsTheJournalledEdits();

private:
    // Made anew by init() and deleted by cleanup(), so it is valid only while a test runs.
    QTemporaryDir *dir = nullptr;
    QString writeFile(const QString &name, const QString &text);
};

void RecoveryTest::init()
{
    clearStateFolder();
    dir = new QTemporaryDir;
}

void RecoveryTest::cleanup()
{
    delete dir;
    // Cleared so that no pointer to the deleted directory is left between tests.
    dir = nullptr;
    clearStateFolder();
}

QString RecoveryTest::writeFile(const QString &name, const QString &text)
{
    const QString path = dir->filePath(name);
    writeBytes(path, text.toUtf8());
    return path;
}

void RecoveryTest::replayGivesTheEditedText_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<Edits>("edits");
    // The most units a record may hold, -1 for any: a record holds what the
    // edit put in, never the whole document for a keystroke.
    QTest::addColumn<int>("largest");
    const QString lines = QStringLiteral("first line\nسطر دوم\nthird");
    // The edits run after this function has returned, so they capture `at` by copy. A reference to
    // it would be dangling by then.
    const auto at = [](QTextEdit *edit, int position) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    };
    // Each key must give a record of its own character and no more, which is why the limit is 1.
    QTest::newRow("typing") << lines << Edits([](QTextEdit *edit) {
        edit->moveCursor(QTextCursor::End);
        typeText(edit, QStringLiteral("typed text"));
    }) << 1;
    QTest::newRow("deleting") << lines << Edits([at](QTextEdit *edit) {
        // The first line and its break take positions 0 to 10, so 12 is after the first letter of
        // the second line. The first Backspace takes that letter, the second joins the lines, and
        // the two Deletes take letters after the cursor. Nothing is put in, so no record may hold
        // text.
        at(edit, 12);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Delete);
    }) << 0;
    QTest::newRow("multi-line paste") << lines << Edits([at](QTextEdit *edit) {
        at(edit, 5);
        // Three words of 3, 3 and 5 letters and four line breaks make the 15 units allowed.
        edit->insertPlainText(QStringLiteral("one\ntwo\n\nthree\n"));
    }) << 15;
    QTest::newRow("undo and redo") << lines << Edits([](QTextEdit *edit) {
        typeText(edit, QStringLiteral("abc"));
        // This is the largest insertion here, three units with the line break counted as one. What
        // undo and redo put back has to stay within it too.
        edit->insertPlainText(QStringLiteral("x\ny"));
        edit->undo();
        edit->undo();
        edit->redo();
        QTest::keyClick(edit, Qt::Key_Return);
        edit->undo();
    }) << 3;
    QTest::newRow("replacing a selection") << lines << Edits([](QTextEdit *edit) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(3);
        // The selection runs from 3 to 15, across the break at position 10. Twelve units go and
        // one comes in, so the record may hold only the "Z".
        cursor.setPosition(15, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        typeText(edit, QStringLiteral("Z"));
    }) << 1;
    QTest::newRow("at the start and the end") << lines << Edits([](QTextEdit *edit) {
        edit->moveCursor(QTextCursor::Start);
        typeText(edit, QStringLiteral("<<"));
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->moveCursor(QTextCursor::End);
        typeText(edit, QStringLiteral(">>"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Return);
    }) << 1;
    QTest::newRow("Persian, ZWNJ and surrogate pairs") << lines << Edits([at](QTextEdit *edit) {
        at(edit, 11);
        typeText(edit, QStringLiteral("می\u200Cخواهم "));
        // Two surrogate pairs of two units each, a line break and a ZWNJ make 6. The Backspaces
        // then take the ZWNJ, the break and the second pair in turn.
        edit->insertPlainText(QStringLiteral("\U0001F600\U0001D11E\n\u200C"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace); // the whole pair
    }) << 6;
    QTest::newRow("one edit block at both ends") << lines << Edits([](QTextEdit *edit) {
        QTextCursor cursor(edit->document());
        // An edit block is reported as one change that spans from the first edit to the last. Here
        // that is the whole document, so no limit can be set on its record.
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("A"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("B"));
        cursor.endEditBlock();
    }) << -1;
    QTest::newRow("everything deleted") << lines << Edits([](QTextEdit *edit) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, QStringLiteral("new"));
    }) << 1;
    QTest::newRow("empty document") << QString() << Edits([](QTextEdit *edit) {
        typeText(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QStringLiteral("د"));
    }) << 1;
    QTest::newRow("format of the last paragraph") << lines << Edits([](QTextEdit *edit) {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignCenter);
        // A new block format changes no character, yet the document reports the paragraph as
        // replaced. The record may therefore hold "third", five units, and replaying it must leave
        // the text the same.
        cursor.setBlockFormat(format);
    }) << 5;
}

void RecoveryTest::replayGivesTheEditedText()
{
    QFETCH(QString, base);
    QFETCH(Edits, edits);
    QFETCH(int, largest);
    QTextEdit edit;
    edit.setPlainText(base);
    edit.show();
    RecoveryJournal journal(dir->path());
    // The text is set before the journal follows it, and the signal is connected only afterwards,
    // so just the edits are recorded. base.size() counts as the document does, because each line
    // feed became one paragraph break.
    journal.follow(JournalBase(), base.size());
    // The journal is the context object, so the connection ends with it. It is declared after the
    // editor and thus destroyed first.
    connect(edit.document(), &QTextDocument::contentsChange, &journal, [&](int from, int removed, int added) {
        journal.recordChange(*edit.document(), from, removed, added);
    });
    edits(&edit);
    // Without this the file read next might not yet hold the last edits.
    journal.flush();

    JournalContents contents;
    QVERIFY(parseJournal(readBytes(journal.fileName()), dir->path(), &contents));
    QString raw = rawOf(base);
    QVERIFY(replayEdits(contents.edits, raw));
    QCOMPARE(raw, rawText(*edit.document()));
    // Replaying on a document is checked apart from replaying on a string. Both must end at the
    // editor's text.
    QTextDocument replayed;
    replayed.setPlainText(base);
    QVERIFY(replayEdits(contents.edits, replayed));
    QCOMPARE(rawText(replayed), rawText(*edit.document()));
    for (const JournalEdit &record : contents.edits)
        QVERIFY2(largest < 0 || record.text.size() <= largest, qPrintable(record.text));
}

void RecoveryTest::journalCutOffKeepsTheWholeRecords()
{
    // From an empty text the first edit gives "abc". The second replaces the "b" at 1 with a break
    // and "x", making four units, and the third appends at 4.
    const QVector<JournalEdit> edits{{0, 0, QStringLiteral("abc")},
                                     {1, 1, QStringLiteral("\u2029x")},
                                     {4, 0, QStringLiteral("پایان\u200C\U0001F600")}};
    const QByteArray header = journalHeader(JournalBase(), QString());
    QByteArray whole = header;
    for (const JournalEdit &edit : edits)
        whole += journalRecord(edit.position, edit.removed, edit.text);
    const QByteArray last = journalRecord(edits[2].position, edits[2].removed, edits[2].text);
    // Where the last record begins, found from its length. The bytes before this are the header
    // and two whole records.
    const int lastStart = whole.size() - last.size();

    JournalContents contents;
    QVERIFY(parseJournal(whole, dir->path(), &contents));
    QCOMPARE(contents.edits, edits);
    QString raw;
    QVERIFY(replayEdits(contents.edits, raw));
    QCOMPARE(raw, QStringLiteral("a\u2029xcپایان\u200C\U0001F600"));

    // Cuts at each byte of the last record, from none of it to one byte short of its end. The two
    // records before it must be read each time, and validLength must point to the end of the
    // second.
    for (int cut = lastStart; cut < whole.size(); ++cut) {
        QVERIFY2(parseJournal(whole.left(cut), dir->path(), &contents), qPrintable(QString::number(cut)));
        QCOMPARE(contents.edits, edits.mid(0, 2));
        QCOMPARE(contents.validLength, qint64(lastStart));
    }
    QByteArray damaged = whole;
    // One bit changed near the end, with the length left as it was. The last record must be
    // dropped as a whole and not be read with a wrong character.
    damaged[whole.size() - 3] = char(damaged[whole.size() - 3] ^ 0x20);
    QVERIFY(parseJournal(damaged, dir->path(), &contents));
    QCOMPARE(contents.edits, edits.mid(0, 2));
    // A journal cut anywhere inside its header, even one byte short, is not a journal.
    for (int cut = 0; cut < header.size(); ++cut)
        QVERIFY(!parseJournal(whole.left(cut), dir->path(), &contents));
}

void RecoveryTest::garbageIsRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the file must still be there after the folder has been searched for abandoned
    // journals.
    QTest::addColumn<bool>("kept");
    JournalBase base;
    base.path = QStringLiteral("/some/file.txt");
    const QByteArray header = journalHeader(base, QStringLiteral("edits-1.base"));
    const QByteArray record = journalRecord(0, 0, QStringLiteral("x"));
    QByteArray badCheck = header + record;
    badCheck[20] = char(badCheck[20] ^ 1);
    QByteArray otherVersion = header + record;
    // The eight letters of KIVOEDIT take bytes 0 to 7, and the byte after them is changed to make
    // a journal of another version.
    otherVersion[8] = 2;
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator generator(7);
    // The array is not initialised, so the fill has to cover all of it: 4096 bytes are 1024 values
    // of four bytes. The fixed seed gives the same bytes in each run.
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("some text\n") << false;
    QTest::newRow("random bytes") << random << false;
    QTest::newRow("magic alone") << QByteArray("KIVOEDIT") << false;
    QTest::newRow("header damaged") << badCheck << false;
    // The header is built by the same function as a good one, but its copy's name leads out of the
    // journal folder. That alone must get it refused.
    QTest::newRow("copy outside the folder")
        << journalHeader(base, QStringLiteral("../outside.base")) + record << false;
    QTest::newRow("another version") << otherVersion << true;
}

// Nothing that is not a journal is read as one; those that are no journals
// at all are cleared away, those of another version left to it.
void RecoveryTest::garbageIsRejected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    JournalContents contents;
    // A journal of another version is refused here as well. It differs from the other rows only in
    // that its file is kept.
    QVERIFY(!parseJournal(bytes, journalFolder(), &contents));

    // init() has removed the folder, so it has to be made before a file can be written there.
    QVERIFY(QDir().mkpath(journalFolder()));
    const QString path = QDir(journalFolder()).filePath(QStringLiteral("edits-1.journal"));
    QVERIFY(writeBytes(path, bytes));
    // Searching the folder also clears it, so the call comes before the check on whether the file
    // still exists.
    QVERIFY(claimAbandonedJournals(journalFolder()).empty());
    QCOMPARE(QFile::exists(path), kept);
    // The same left by a Kivo that stopped while making it, a while ago.
    QFile unfinished(path + QLatin1String(".new"));
    QVERIFY(unfinished.open(QIODevice::WriteOnly));
    unfinished.write(bytes);
    // The bytes must reach the file before its time is set. If they were written only on closing,
    // that would give it the present time again.
    QVERIFY(unfinished.flush());
    QVERIFY(unfinished.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    unfinished.close();
    QVERIFY(claimAbandonedJournals(journalFolder()).empty());
    // The unfinished file goes in each row, even where a finished journal with the same bytes is
    // kept.
    QVERIFY(!unfinished.exists());
}

void RecoveryTest::liveJournalIsNotClaimed()
{
    QTextDocument document;
    RecoveryJournal live(journalFolder());
    live.follow(JournalBase(), 0);
    QTextCursor(&document).insertText(QStringLiteral("live"));
    live.recordChange(document, 0, 0, 4);
    live.flush();
    // The journal is held by an object in this same process, and that must keep it from being
    // claimed just as another process would.
    QVERIFY(claimAbandonedJournals(journalFolder()).empty());
    {
        RecoveryJournal gone(journalFolder());
        gone.follow(JournalBase(), 4);
        QTextCursor(&document).insertText(QStringLiteral("gone"));
        // The journal object goes out of scope with an edit recorded and its document not closed,
        // so it leaves its file behind as a stopped Kivo would.
        gone.recordChange(document, 0, 0, 4);
    }
    // Once the last write has reached the disk.
    QTRY_VERIFY(!claimAbandonedJournals(journalFolder()).empty());
    std::vector<AbandonedJournal> claimed = claimAbandonedJournals(journalFolder());
    QCOMPARE(int(claimed.size()), 1);
    QCOMPARE(claimed.front().contents().edits.first().text, QStringLiteral("gone"));
    // Held, it is no one else's either.
    QVERIFY(claimAbandonedJournals(journalFolder()).empty());
    // Claiming removes no files: the live journal and the abandoned one are both still there.
    QCOMPARE(journalFiles().size(), 2);
}

void RecoveryTest::killedKivoLeavesItsTyping_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<bool>("whileTyping");
    QTest::newRow("file, after a flush") << false << false;
    QTest::newRow("file, while typing") << false << true;
    QTest::newRow("untitled, after a flush") << true << false;
    QTest::newRow("untitled, while typing") << true << true;
}

void RecoveryTest::killedKivoLeavesItsTyping()
{
    QFETCH(bool, untitled);
    QFETCH(bool, whileTyping);
    const QString base = untitled ? QString() : QStringLiteral("خط اول\nsecond line\n");
    const QString path = untitled ? QString() : writeFile(QStringLiteral("notes.txt"), base);
    const QString typed = QStringLiteral("typed بی\u200Cدرنگ");
    const QString more = whileTyping ? QStringLiteral(" and more typing that goes on") : QString();
    {
        // The block ends before the window is made, so the child and its hold on the journal are
        // gone when start-up looks for edits to offer.
        Child child;
        child.start(path, typed, more);
        QVERIFY(child.waitFor(whileTyping ? "typing" : "flushed"));
        if (whileTyping)
            QTest::qWait(300);
        child.kill();
    }

    MainWindow window;
    startUp(window);
    QVERIFY2(messageBarOf(window)->message().contains(untitled ? QStringLiteral("untitled")
                                                               : QDir::toNativeSeparators(path)),
             qPrintable(messageBarOf(window)->message()));
    QToolButton *recover = barButton(window, QStringLiteral("Recover"));
    QVERIFY(recover);
    recover->click();

    const QString recovered = editorText(window);
    if (whileTyping) {
        QVERIFY2(recovered.startsWith(base + typed), qPrintable(recovered));
        // How much of the further typing was saved depends on the moment of the kill. It may be
        // nothing, but what there is must be the start of it, without gaps or changes.
        QVERIFY(more.startsWith(recovered.mid(base.size() + typed.size())));
    } else {
        QCOMPARE(recovered, base + typed);
    }
    QCOMPARE(MainWindowProbe::currentFile(window), path);
    // Recovered text is not in the file yet, so the document has to count as modified or it could
    // be closed without a question.
    QVERIFY(MainWindowProbe::modified(window));
    QVERIFY2(window.windowTitle().startsWith(QLatin1Char('*')), qPrintable(window.windowTitle()));
    if (!untitled)
        QCOMPARE(readBytes(path), base.toUtf8());
    // The window goes on writing the journal it recovered.
    QCOMPARE(journalFiles().size(), 1);
}

void RecoveryTest::discardDeletesTheJournal()
{
    const QString path = writeFile(QStringLiteral("kept.txt"), QStringLiteral("text\n"));
    {
        Child child;
        child.start(path, QStringLiteral("lost"));
        QVERIFY(child.waitFor("flushed"));
        child.kill();
    }
    QCOMPARE(journalFiles().size(), 1);
    MainWindow window;
    // Opening the file again offers its edits too.
    window.loadFile(path);
    QToolButton *discard = barButton(window, QStringLiteral("Discard"));
    QVERIFY2(discard, qPrintable(messageBarOf(window)->message()));
    discard->click();
    // Looks at everything in the folder, as the copy of the file has to go along with the journal.
    QCOMPARE(stateFiles(), QStringList());
    QCOMPARE(editorText(window), QStringLiteral("text\n"));
    QVERIFY(!MainWindowProbe::modified(window));
}

void RecoveryTest::secondInstanceLeavesTheFirstAlone()
{
    const QString path = writeFile(QStringLiteral("shared.txt"), QStringLiteral("text\n"));
    Child first;
    first.start(path, QStringLiteral("first"));
    QVERIFY(first.waitFor("flushed"));
    {
        // The first Kivo is still running. Neither start-up nor opening the same file may offer
        // its edits to this window.
        MainWindow second;
        startUp(second);
        second.loadFile(path);
        QVERIFY2(!barButton(second, QStringLiteral("Recover")), qPrintable(messageBarOf(second)->message()));
    }
    // The second window has been destroyed by now, and the first one's journal must have outlived
    // that.
    QCOMPARE(journalFiles().size(), 1);
    first.kill();
    MainWindow after;
    startUp(after);
    // The same journal is offered once its process is gone, which shows that it was held back only
    // for being in use.
    QVERIFY(barButton(after, QStringLiteral("Recover")));
}

void RecoveryTest::changedFileStillGivesTheText_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten") << QStringLiteral("rewritten");
    QTest::newRow("rewritten, no copy left") << QStringLiteral("no copy");
    QTest::newRow("touched, same bytes") << QStringLiteral("touched");
}

void RecoveryTest::changedFileStillGivesTheText()
{
    QFETCH(QString, change);
    const QString base = QStringLiteral("as it was\n");
    const QString path = writeFile(QStringLiteral("changing.txt"), base);
    {
        Child child;
        child.start(path, QStringLiteral("my text"));
        QVERIFY(child.waitFor("flushed"));
        child.kill();
    }
    // The touched row writes the same bytes again, so only the file's time differs from what the
    // journal noted. The other rows change the contents and the length as well.
    const QByteArray changed = change == QLatin1String("touched")
                                   ? base.toUtf8()
                                   : QByteArrayLiteral("another program wrote this, longer than before\n");
    QVERIFY(writeBytes(path, changed));
    QFile touched(path);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // An hour ahead, so the time is sure to differ from the one noted, even if the file was
    // rewritten within the same tick of the clock.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    touched.close();
    if (change == QLatin1String("no copy")) {
        // With the file rewritten and the copy gone, nothing is left that the edits could be
        // replayed on.
        for (const QString &copy : QDir(journalFolder()).entryList({QStringLiteral("*.base")}))
            QVERIFY(QFile::remove(QDir(journalFolder()).filePath(copy)));
    }

    MainWindow window;
    startUp(window);
    const QString message = messageBarOf(window)->message();
    const QString changedNotice =
        QStringLiteral("%1 has changed since these edits were made").arg(isolatedPath(path));
    if (change == QLatin1String("no copy")) {
        QVERIFY2(message.contains(QStringLiteral("cannot be recovered")), qPrintable(message));
        QVERIFY(!barButton(window, QStringLiteral("Recover")));
        barButton(window, QStringLiteral("Discard"))->click();
        // Discarding is still possible when recovering is not, and it leaves nothing behind.
        QCOMPARE(stateFiles(), QStringList());
        return;
    }
    // The notice is tied to the contents: a new time on the same bytes must not bring it up.
    QCOMPARE(message.contains(changedNotice), change == QLatin1String("rewritten"));
    barButton(window, QStringLiteral("Recover"))->click();
    // The edits are applied to the text they were made on, not to what the file holds now, so the
    // result is the same for both rows.
    QCOMPARE(editorText(window), base + QStringLiteral("my text"));
    QVERIFY(MainWindowProbe::modified(window));
    QCOMPARE(MainWindowProbe::currentFile(window), path);
    QCOMPARE(readBytes(path), changed);
    // After recovery from a rewritten file, saving would lose what the other program wrote, so the
    // message has to say so. With the same bytes there is nothing to lose.
    QCOMPARE(messageBarOf(window)->message().contains(QStringLiteral("saving them replaces")),
             change == QLatin1String("rewritten"));
}

void RecoveryTest::savingNewAndClosingRemoveTheJournal_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("new") << QStringLiteral("new");
    QTest::newRow("close") << QStringLiteral("close");
}

void RecoveryTest::savingNewAndClosingRemoveTheJournal()
{
    QFETCH(QString, how);
    const QString path = writeFile(QStringLiteral("saved.txt"), QStringLiteral("text\n"));
    MainWindow window;
    prepareMainWindow(window, {QStringLiteral("kivo"), path});
    // Applying the stored layout mode changes no text.
    QCOMPARE(stateFiles(), QStringList());
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    typeText(ui->textEdit, QStringLiteral("typed"));
    // The journal file is there as soon as the keys have been handled, without a flush or a wait.
    QCOMPARE(journalFiles().size(), 1);
    // The copy of the file is made meanwhile.
    QTRY_COMPARE(stateFiles().size(), 2);

    ModalAnswerer answerer;
    // A message box would otherwise stay open and hold up the test, so one that appears is
    // answered with Ok.
    answerer.answer(QMessageBox::Ok);
    if (how == QLatin1String("save"))
        ui->actionSave->trigger();
    else if (how == QLatin1String("new"))
        ui->actionNew->trigger();
    else
        QVERIFY(window.close());
    QCOMPARE(journalFiles(), QStringList());
    // A copy still being made goes when it is done.
    QTRY_COMPARE(stateFiles(), QStringList());
    if (how == QLatin1String("save")) {
        // The next edit starts a journal on the saved text.
        typeText(ui->textEdit, QStringLiteral("!"));
        QCOMPARE(journalFiles().size(), 1);
        QTRY_COMPARE(stateFiles().size(), 2);
        window.findChild<RecoveryJournal *>()->flush();
        const QString journal = QDir(journalFolder()).filePath(journalFiles().first());
        QCOMPARE(replayedJournal(journal, QStringLiteral("typedtext\n")), rawOf(QStringLiteral("typed!text\n")));
    }
}

// A file that loads in the background gives the editor another document:
// the journal follows that one, from the file as it was read.
void RecoveryTest::backgroundLoadIsJournalled()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("سطر %1 of a file read in pieces\n").arg(i);
    const QString path = writeFile(QStringLiteral("large.txt"), text);
    MainWindow window;
    // Set before loading. The 200 lines come to more than 6000 bytes, so with sizes this small the
    // load is still going on when loadFile() returns, as is checked below.
    window.findChild<DocumentLoader *>()->setSizes(1024, 512);
    window.loadFile(path);
    QVERIFY(window.findChild<DocumentLoader *>()->isLoading());
    // The editor stays the same while its document is exchanged, so the document is asked for
    // again at the comparison and not kept from here.
    QTextEdit *editor = MainWindowProbe::ui(window)->textEdit;
    editor->moveCursor(QTextCursor::End);
    typeText(editor, QStringLiteral("typed"));
    // What was typed goes in once the whole text has.
    QTRY_VERIFY(editor->toPlainText().contains(QStringLiteral("typed")));
    window.findChild<RecoveryJournal *>()->flush();

    QCOMPARE(journalFiles().size(), 1);
    const QString journal = QDir(journalFolder()).filePath(journalFiles().first());
    // Compared with the editor's own text, so the test does not depend on where the typing ended
    // up.
    QCOMPARE(replayedJournal(journal, text), rawText(*editor->document()));
    JournalContents contents;
    QVERIFY(parseJournal(readBytes(journal), journalFolder(), &contents));
    QCOMPARE(contents.base.path, path);
    QVERIFY(contents.base.identity == identifyFile(path));
    QVERIFY(contents.base.checksumKnown);
    const QByteArray bytes = readBytes(path);
    // The checksum has to be that of the whole file, although it was read in pieces.
    QCOMPARE(contents.base.checksum, Checksum::of(bytes.constData(), bytes.size()));
    // The copy may be finished later than the journal, so it is waited for before its bytes are
    // compared.
    QTRY_VERIFY(QFile::exists(contents.baseCopy));
    QCOMPARE(readBytes(contents.baseCopy), bytes);
}

// A journal that cannot take the next records, under a file size limit here,
// keeps the edits it holds whole for a Kivo that stops.
void RecoveryTest::failedWriteKeepsTheJournalledEdits()
{
    const QString path = writeFile(QStringLiteral("limited.txt"), QStringLiteral("text\n"));
    MainWindow window;
    window.loadFile(path);
    QTextEdit *editor = MainWindowProbe::ui(window)->textEdit;
    typeText(editor, QStringLiteral("kept "));
    auto *writer = window.findChild<RecoveryJournal *>();
    writer->flush();
    // The limit set below holds for each file this process writes, so the copy has to be complete
    // before then.
    QTRY_COMPARE(stateFiles().size(), 2); // the journal and the copy of the file
    const QString journal = writer->fileName();
    const QString whole = replayedJournal(journal, QStringLiteral("text\n"));
    QCOMPARE(whole, rawOf(QStringLiteral("kept text\n")));

    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, and that is the case tested here.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    // Leaves room for ten more bytes, far fewer than the 500 characters inserted next, so their
    // record cannot be written whole. Only the soft limit is lowered, because a process may raise
    // that again up to the hard one.
    limit.rlim_cur = rlim_t(QFileInfo(journal).size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    editor->insertPlainText(QStringLiteral("lost ").repeated(100));
    writer->flush();
    // The limit and the signal are put back before the first check, since a failed check returns
    // at once and would leave them in place for the rest of the run.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);

    QVERIFY(QFile::exists(journal));
    // Whatever part of the new record got into the file is cut off, and parsing must still give
    // the edits before it.
    QCOMPARE(replayedJournal(journal, QStringLiteral("text\n")), whole);
    // Nothing more is added after the records cut off.
    typeText(editor, QStringLiteral("!"));
    writer->flush();
    // The limit is gone by now, so this write could succeed. Even so the journal must replay to
    // the same text, as a record after a broken one would have lost the edits it builds on.
    QCOMPARE(replayedJournal(journal, QStringLiteral("text\n")), whole);
}

int main(int argc, char *argv[])
{
    // Decided before anything else, since the child makes its own QApplication and must keep the
    // directories it was given instead of making new ones.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QTemporaryDir home;
    // Settings and state go to a temporary directory and not to the user's own. The variables are
    // set before the application object exists, and processes started by the tests inherit them.
    // `home` is declared first, so it is removed only after the test and the application are gone.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
    QApplication app(argc, argv);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
