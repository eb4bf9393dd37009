// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"
#include "app/startup.h"
#include "document/windows1256.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Answers the next file dialog by typing `typed` into its name box, relative to
// `folder`, and accepting; cancels it when `typed` is empty.
// Remembers how the dialog was set up when it appeared.
struct FileDialogAnswer
{
    // Stays false when no modal came up or when the modal was not a file dialog, so tests check it
    // before they trust the other fields.
    bool seen = false;
    QString title;
    QString directory;
    QString name;
    QStringList filters;
    QString selectedFilter;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;

    // The callback runs later, when the modal appears, and writes through `this`. The
    // FileDialogAnswer therefore has to be alive, at the same address, until the action under test
    // has run. `folder` and `typed` are captured by value and may be temporaries.
    void queue(ModalAnswerer &modals, const QString &folder, const QString &typed)
    {
        modals.answerWith([this, folder, typed](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Another kind of modal is left unanswered here and `seen` stays false, which the
            // caller's check then reports.
            if (!dialog)
                return;
            auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // Everything is recorded before the dialog is touched, because setDirectory,
            // selectFile and setText below would overwrite the very defaults the tests compare. It
            // also comes before the cancel branch, so a cancelled dialog can be checked too.
            seen = true;
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            name = nameBox->text();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            defaultSuffix = dialog->defaultSuffix();
            acceptMode = dialog->acceptMode();
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            // Makes `typed` resolve against the test's folder, wherever the dialog opened. A name
            // such as "missing/renamed.txt" then points into a subfolder of it.
            dialog->setDirectory(folder);
            // selectFile drops the preselected file but leaves the name box alone
            // while it has the focus.
            dialog->selectFile(typed);
            // Has to follow selectFile: the name box is what accept reads, and it may still hold
            // the name proposed by the program.
            nameBox->setText(typed);
            // The cast only gets round the access level. accept is virtual, so QFileDialog's own
            // version still runs, with its default suffix and its question about overwriting.
            static_cast<QDialog *>(dialog)->accept(); // public in QDialog, checks the name as OK does
        });
    }
};

// The order counts: the tests expect the first entry to be the preselected filter.
const QStringList fileFilters{QStringLiteral("Text (*.txt)"), QStringLiteral("All Files (*.*)")};

// The sample text in Windows-1256, which has the Arabic forms of Yeh but not
// the Persian one, and none of the Persian or Arabic-Indic digits or the
// marks and separators that come with them: those are left out.
QByteArray sampleInWindows1256()
{
    // On failure the result is empty, which the size check at the start of
    // fileNotInUtf8KeepsItsBytes turns into a failed test instead of a row that passes with
    // nothing in it.
    QFile sample(QStringLiteral(KIVO_CORPUS));
    if (!sample.open(QIODevice::ReadOnly))
        return QByteArray();
    QString text = QString::fromUtf8(sample.readAll());
    // Swaps the Persian Yeh for the Arabic one before encoding. Otherwise each of them would be
    // dropped by the loop below.
    text.replace(QChar(0x06CC), QChar(0x064A));
    QByteArray bytes;
    // Encodes one character at a time so that a character without a Windows-1256 form costs only
    // itself and not the text around it.
    for (const QChar c : qAsConst(text)) {
        QByteArray encoded;
        if (appendWindows1256(QString(c), &encoded))
            bytes += encoded;
    }
    // Windows-1256 takes one byte a character, so this asks that more than half of the text
    // survived. Of 1000 UTF-16 units at least 501 must have been encoded; with fewer, the sample
    // counts as unusable and comes back empty.
    return bytes.size() > text.size() / 2 ? bytes : QByteArray();
}

QByteArray generatedBinary()
{
    // The literal is split after "\x7F" because E is a hex digit and would be read as part of the
    // escape. The explicit length of 16 keeps the zero bytes, at which a plain C string would end.
    QByteArray bytes("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(13);
    // Indexes 0, 7, 14 and so on become zero bytes and the rest are random from 0 to 255. With the
    // 16 bytes above, the result is 65552 bytes long.
    for (int i = 0; i < 64 * 1024; ++i)
        bytes += char(i % 7 ? random.bounded(256) : 0);
    return bytes;
}

// Line ends as a load and save leave them: of one kind they stay, mixed they
// become LF.
QByteArray withLineEndsAsSaved(QByteArray bytes)
{
    // A CR LF pair also counts once as CR and once as LF, so a lone CR or LF exists only where its
    // count exceeds that of the pairs. "a\r\nb\n" has one pair, one CR and two LF: the kinds are
    // CR LF and LF, two in all, and the result is "a\nb\n".
    const int crLf = bytes.count("\r\n");
    const int kinds = int(crLf > 0) + int(bytes.count('\r') > crLf) + int(bytes.count('\n') > crLf);
    // The pairs go first. Replacing lone CR first would turn each CR LF into two line ends.
    return kinds > 1 ? bytes.replace("\r\n", "\n").replace('\r', '\n') : bytes;
}

// findChild searches the whole widget tree, so the tests don't depend on where the bar sits in the
// window's layout.
MessageBar *messageBarOf(MainWindow *window)
{
    return window->findChild<MessageBar *>();
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each test function, so every
// row gets a window of its own. QObject has to stay the first base class, as moc requires.
// `window`, `ui` and `dir` come from the fixture.
class DocumentsTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unsavedChangePrompt_data();
    void unsavedChangePrompt();
    void openDialogStartsAtCommandLineFileOnlyFirst();
    void saveUntitledAsksForName_data();
    void saveUntitledAsksForName();
    void failedSaveAsKeepsCurrentFile();
    void fileNotInUtf8KeepsItsBytes_data();
    void fileNotInUtf8KeepsItsBytes();
    void textBeyondTheEncodingAsksForUtf8_data();
    void textBeyondTheEncodingAsksForUtf8();
    void saveAsKeepsEncodingOnlyForTheSameFile_data();
    void saveAsKeepsEncodingOnlyForTheSameFile();
    void saveAsOntoFifoIsRefused();
    void failedOpenIsReported_data();
    void failedOpenIsReported();
    void messageBarLeavesTheFocusAlone();

private:
    void openAndType(const QString &path, const QByteArray &bytes, const QString &typed);
    void typeKeys(const QString &keys);
};

void DocumentsTest::init()
{
    createWindow();
}

void DocumentsTest::cleanup()
{
    destroyWindow();
}

// Opens a file of `bytes` at `path` in the shown window and types `typed`.
void DocumentsTest::openAndType(const QString &path, const QByteArray &bytes, const QString &typed)
{
    QVERIFY(writeBytes(path, bytes));
    window->loadFile(path);
    window->show();
    typeKeys(typed);
}

// Types at the end of the text; '\b' is Backspace.
void DocumentsTest::typeKeys(const QString &keys)
{
    // Loading a file leaves the cursor wherever the program puts it. Moving it once is enough,
    // since each key typed keeps it at the end.
    ui->textEdit->moveCursor(QTextCursor::End);
    for (QChar c : keys) {
        // Backspace is sent as a key press so that it deletes as a user would: "ab\b\b" leaves an
        // empty text but has gone through real edits.
        if (c == QLatin1Char('\b'))
            QTest::keyClick(ui->textEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(ui->textEdit, QString(c));
    }
}

// Crosses four commands with six document states. The three states that ask get a row for each of
// three answers and the other three get one row, which makes 12 rows a command and 48 in all.
void DocumentsTest::unsavedChangePrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("promptTitle");

    struct State
    {
        const char *name;
        // Null and empty differ here. QByteArray() means no file at all, while "" gives a non-null
        // array and so a real file of zero bytes. Tests of this value must use isNull, not
        // isEmpty.
        QByteArray file; // null: untitled
        const char *keys;
        bool asks;
    };
    // `asks` is the expected behaviour. An untitled document emptied again has nothing to lose,
    // but a titled one emptied by five Backspaces, one for each letter of "notes", differs from
    // its file and asks.
    const State states[] = {
        {"untitled, emptied after edits", QByteArray(), "ab\b\b", false},
        {"untitled, with text", QByteArray(), "ab", true},
        {"titled, unmodified", "notes", "", false},
        {"titled, empty file", "", "", false},
        {"titled, edited", "notes", "x", true},
        {"titled, emptied", "notes", "\b\b\b\b\b", true},
    };
    const QPair<const char *, int> answers[] = {
        {"Ok", QMessageBox::Ok}, {"Cancel", QMessageBox::Cancel}, {"Escape", escapeKey}};

    for (const char *command : {"New", "Open", "Reload", "Close"}) {
        for (const State &state : states) {
            // The prompt is titled after the command, with two exceptions: Close says "Exit", and
            // Reload without a file behaves as New and says so.
            QString title = QString::fromLatin1(command);
            if (title == QLatin1String("Close"))
                title = QStringLiteral("Exit");
            else if (title == QLatin1String("Reload") && state.file.isNull())
                title = QStringLiteral("New");
            // An empty title tells the test that no prompt is expected, so the column carries both
            // the title and the `asks` flag.
            auto row = [&](const char *answerName, int answer) {
                QTest::addRow("%s, %s%s", command, state.name, answerName)
                    << command << state.file << state.keys << answer << (state.asks ? title : QString());
            };
            if (!state.asks) {
                // The answer 0 is a filler. The test queues no answer for a prompt it doesn't
                // expect.
                row("", 0);
                continue;
            }
            for (const auto &answer : answers)
                row(qPrintable(QStringLiteral(", ") + answer.first), answer.second);
        }
    }
}

void DocumentsTest::unsavedChangePrompt()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, file);
    QFETCH(QString, keys);
    QFETCH(int, answer);
    QFETCH(QString, promptTitle);

    const QString path = dir->filePath("notes.txt");
    const QString other = dir->filePath("other.txt");
    QVERIFY(writeBytes(other, "other"));
    if (!file.isNull()) {
        QVERIFY(writeBytes(path, file));
        window->loadFile(path);
    }
    window->show();
    typeKeys(keys);
    // The file changes on disk after it was loaded, so Reload must show "reloaded". Had it kept
    // its old content, a Reload that reads nothing could pass for an unedited document.
    if (!file.isNull())
        QVERIFY(writeBytes(path, "reloaded"));

    // Taken just before the command, to prove below that a refused command changed nothing, the
    // undo history included.
    const QString text = ui->textEdit->toPlainText();
    const QString currentFile = MainWindowProbe::currentFile(*window);
    const bool modified = MainWindowProbe::modified(*window);
    const int undoSteps = ui->textEdit->document()->availableUndoSteps();

    const bool asks = !promptTitle.isEmpty();
    const bool opens = command == QLatin1String("Open");
    // Only Ok lets the command go on. Cancel and Escape must have the same effect.
    const bool proceeds = !asks || answer == QMessageBox::Ok;
    ModalAnswerer modals;
    FileDialogAnswer dialog;
    // Answers are queued in the order the modals appear: the question about unsaved changes first,
    // then the file dialog, and that one only if the question was answered with Ok.
    if (asks)
        modals.answer(answer);
    if (opens && proceeds)
        dialog.queue(modals, dir->path(), QStringLiteral("other.txt"));

    // Close is tested through the window itself, as when the user closes it. The others are found
    // by object name, so "Reload" triggers `actionReload`.
    if (command == QLatin1String("Close"))
        window->close();
    else
        window->findChild<QAction *>(QStringLiteral("action") + command)->trigger();

    QStringList titles;
    if (asks)
        titles << promptTitle;
    if (opens && proceeds)
        titles << QStringLiteral("Open");
    // Comparing the whole list catches a missing modal as well as an extra one.
    QCOMPARE(modals.titles(), titles);
    if (asks)
        QCOMPARE(modals.seen.first().text, command == QLatin1String("Close")
                                               ? QStringLiteral("File has changed. Continue?")
                                               : QStringLiteral("File has been changed. Continue?"));
    QCOMPARE(dialog.seen, opens && proceeds);
    QCOMPARE(window->isVisible(), !(proceeds && command == QLatin1String("Close")));
    // A Close that goes on is checked here too: it hides the window but must leave the document,
    // its file name and its undo steps alone.
    if (!proceeds || command == QLatin1String("Close")) {
        QCOMPARE(ui->textEdit->toPlainText(), text);
        QCOMPARE(MainWindowProbe::currentFile(*window), currentFile);
        QCOMPARE(MainWindowProbe::modified(*window), modified);
        QCOMPARE(ui->textEdit->document()->availableUndoSteps(), undoSteps);
        return;
    }

    // Both stay empty for New, and for Reload of an untitled document, which must end as a fresh
    // untitled one.
    QString expectedText;
    QString expectedFile;
    if (opens) {
        expectedText = QStringLiteral("other");
        expectedFile = other;
    } else if (command == QLatin1String("Reload") && !file.isNull()) {
        expectedText = QStringLiteral("reloaded");
        expectedFile = path;
    }
    QCOMPARE(ui->textEdit->toPlainText(), expectedText);
    QCOMPARE(MainWindowProbe::currentFile(*window), expectedFile);
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!window->windowTitle().startsWith(QLatin1Char('*')));
    // With no undo steps left, Undo can't bring the previous document's text into the new one.
    QCOMPARE(ui->textEdit->document()->availableUndoSteps(), 0);
}

void DocumentsTest::openDialogStartsAtCommandLineFileOnlyFirst()
{
    const QString first = dir->filePath("first.txt");
    const QString second = dir->filePath("second.txt");
    QVERIFY(writeBytes(first, "first"));
    QVERIFY(writeBytes(second, "second"));
    // The first argument stands for the program name, as in argv; the second is the file to open.
    prepareMainWindow(*window, {"kivo", first});
    window->show();
    // Applying the stored layout mode changes nothing in the loaded text, so
    // Open asks nothing first.
    QVERIFY(!MainWindowProbe::modified(*window));

    ModalAnswerer modals;
    FileDialogAnswer cancelled;
    // An empty name cancels the dialog. The checks that follow make sure that it proposed the
    // command-line file and that cancelling left the document as it was.
    cancelled.queue(modals, dir->path(), QString());
    ui->actionOpen->trigger();
    QVERIFY(cancelled.seen);
    QCOMPARE(cancelled.title, QStringLiteral("Open"));
    QCOMPARE(cancelled.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(cancelled.filters, fileFilters);
    QCOMPARE(cancelled.selectedFilter, fileFilters.first());
    QCOMPARE(cancelled.directory, QDir(dir->path()).absolutePath());
    QCOMPARE(cancelled.name, QStringLiteral("first.txt"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("first"));
    QCOMPARE(MainWindowProbe::currentFile(*window), first);
    QVERIFY(!MainWindowProbe::modified(*window));
    QCOMPARE(window->windowTitle(), QStringLiteral("first.txt - Kivo"));
    QCOMPARE(ui->textEdit->document()->availableUndoSteps(), 0);

    FileDialogAnswer chosen;
    chosen.queue(modals, dir->path(), QStringLiteral("second.txt"));
    ui->actionOpen->trigger();
    // The cancelled dialog did not use up the proposal: the command-line file is offered again
    // until a file has been chosen.
    QCOMPARE(chosen.name, QStringLiteral("first.txt"));
    QCOMPARE(MainWindowProbe::currentFile(*window), second);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("second"));

    FileDialogAnswer later;
    later.queue(modals, dir->path(), QString());
    ui->actionOpen->trigger();
    QVERIFY(later.seen);
    // After a file was chosen, Open proposes no name, though second.txt is the current file. Save
    // As below still proposes it.
    QCOMPARE(later.name, QString());

    FileDialogAnswer saveAs;
    saveAs.queue(modals, dir->path(), QString());
    ui->actionSave_As->trigger();
    // One ModalAnswerer serves all four dialogs, so its titles list them in the order they were
    // opened.
    QCOMPARE(modals.titles(), QStringList({"Open", "Open", "Open", "Save"}));
    QCOMPARE(saveAs.directory, QDir(dir->path()).absolutePath());
    QCOMPARE(saveAs.name, QStringLiteral("second.txt"));
    QCOMPARE(MainWindowProbe::currentFile(*window), second);
}

void DocumentsTest::saveUntitledAsksForName_data()
{
    QTest::addColumn<QString>("typed");
    // The name expected on disk. Empty means that the dialog is cancelled and nothing may be
    // written.
    QTest::addColumn<QString>("saved");

    QTest::newRow("no suffix gets .txt") << "notes" << "notes.txt";
    QTest::newRow("own suffix kept") << "notes.md" << "notes.md";
    QTest::newRow("cancelled") << "" << "";
}

void DocumentsTest::saveUntitledAsksForName()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    window->show();
    typeKeys(QStringLiteral("hello"));

    ModalAnswerer modals;
    FileDialogAnswer dialog;
    dialog.queue(modals, dir->path(), typed);
    ui->actionSave->trigger();
    // Exactly one modal: a new name must bring up neither a question about overwriting nor a
    // warning.
    QCOMPARE(modals.seen.size(), 1);
    QVERIFY(dialog.seen);
    QCOMPARE(dialog.title, QStringLiteral("Save"));
    QCOMPARE(dialog.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.filters, fileFilters);
    QCOMPARE(dialog.selectedFilter, fileFilters.first());
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(dialog.name, QString());

    if (saved.isEmpty()) {
        // Cancelling must leave no file behind, not even an empty one, and the text must still
        // count as unsaved.
        QVERIFY(QDir(dir->path()).isEmpty());
        QCOMPARE(MainWindowProbe::currentFile(*window), QString());
        QVERIFY(MainWindowProbe::modified(*window));
        // The flag for the first file dialog survives a cancelled save and is cleared by one that
        // succeeds, as the last check of this test shows.
        QVERIFY(MainWindowProbe::firstFileDialog(*window));
        return;
    }
    const QString path = dir->filePath(saved);
    // Lists the folder instead of asking for one file, so a second file, such as "notes" beside
    // "notes.txt", would be noticed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{saved});
    QCOMPARE(readBytes(path), QByteArray("hello"));
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
    QCOMPARE(window->windowTitle(), saved + QStringLiteral(" - Kivo"));
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!MainWindowProbe::firstFileDialog(*window));
}

// The old file stays the current one: Save writes there, and the title says so.
void DocumentsTest::failedSaveAsKeepsCurrentFile()
{
    const QString path = dir->filePath("notes.txt");
    openAndType(path, "notes", QStringLiteral("x"));

    ModalAnswerer modals;
    FileDialogAnswer dialog;
    // The folder "missing" does not exist, so the dialog accepts the name but writing fails with
    // ENOENT. The Ok queued next closes the warning, which bears the title "Save" like the dialog
    // before it.
    dialog.queue(modals, dir->path(), QStringLiteral("missing/renamed.txt"));
    modals.answer(QMessageBox::Ok);
    ui->actionSave_As->trigger();
    QVERIFY(dialog.seen);
    QCOMPARE(modals.titles(), QStringList({"Save", "Save"}));
    const QString warning = modals.seen.last().text;
    QVERIFY2(warning.contains(QStringLiteral("renamed.txt")), qPrintable(warning));
    QVERIFY2(warning.endsWith(systemReason(ENOENT)), qPrintable(warning));
    // The failed attempt must not have written the edit to the old file either.
    QCOMPARE(readBytes(path), QByteArray("notes"));
    QVERIFY(MainWindowProbe::modified(*window));
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    QVERIFY(!MainWindowProbe::firstFileDialog(*window));

    // A further edit and a plain Save show where the document really belongs: both x and y land in
    // notes.txt, without any question, and give "notesxy".
    typeKeys(QStringLiteral("y"));
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    ModalAnswerer boxes;
    ui->actionSave->trigger();
    QCOMPARE(boxes.titles(), QStringList());
    QCOMPARE(readBytes(path), QByteArray("notesxy"));
    QVERIFY(!QFileInfo::exists(dir->filePath("missing")));
}

void DocumentsTest::fileNotInUtf8KeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("edited");

    const QString legacy = QStringLiteral("read as Windows-1256");
    const QString binary = QStringLiteral("is not a text file");
    // Holds the zero byte and the other control characters, so it is expected to be taken for
    // binary, although each of its bytes is distinct and none is missing.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    QByteArray brokenUtf8 = QStringLiteral("sample").toUtf8();
    QFile sample(QStringLiteral(KIVO_CORPUS));
    if (sample.open(QIODevice::ReadOnly))
        brokenUtf8 = sample.read(3000);
    // 0xFF occurs nowhere in valid UTF-8, so this one byte rules that encoding out. Reading only
    // 3000 bytes may also cut the last character in two.
    brokenUtf8.insert(1500, '\xFF');
    // "\xE9" and "e" are separate literals because the e would otherwise extend the hex escape.
    // The last entry is valid UTF-8, with a length of 6 to keep its zero byte; its control
    // characters alone make it binary.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString notice;
    } files[] = {
        {"windows-1256 sample", sampleInWindows1256(), legacy},
        {"every byte value", everyByte, binary},
        {"latin-1", QByteArray("Cr\xE8me br\xFBl\xE9" "e, na\xEFve \xE0 la fa\xE7on\r\n"), legacy},
        {"utf-8 with a bad byte, cut short", brokenUtf8, legacy},
        {"binary", generatedBinary(), binary},
        {"utf-8 holding control characters", QByteArray("a\0b\x01\xD8\xA7", 6), binary},
    };
    for (const auto &file : files) {
        QTest::addRow("%s, unedited", file.name) << file.bytes << file.notice << false;
        QTest::addRow("%s, edited at the start", file.name) << file.bytes << file.notice << true;
    }
}

// Whatever the encoding, what the user did not change is saved as it was read.
void DocumentsTest::fileNotInUtf8KeepsItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notice);
    QFETCH(bool, edited);
    // The shortest row has 6 bytes. This fails the test when the Windows-1256 sample could not be
    // built and came back empty.
    QVERIFY(bytes.size() > 5);
    const QString path = dir->filePath("old.txt");
    QVERIFY(writeBytes(path, bytes));

    // The window is shown first because isVisible on the bar is true only when its window is
    // visible as well.
    window->show();
    window->loadFile(path);
    QVERIFY2(messageBarOf(window)->message().contains(notice), qPrintable(messageBarOf(window)->message()));
    QVERIFY(messageBarOf(window)->message().contains(path));
    QVERIFY(messageBarOf(window)->isVisible());
    // A binary file opens read-only; a legacy text can be edited at once.
    QCOMPARE(ui->textEdit->isReadOnly(), notice == QLatin1String("is not a text file"));
    if (edited) {
        // The bar's action button lifts the read-only state. Without the click the x below would
        // be ignored and the expected bytes would not match.
        if (ui->textEdit->isReadOnly())
            messageBarOf(window)->findChild<QToolButton *>(QStringLiteral("messageAction"))->click();
        ui->textEdit->moveCursor(QTextCursor::Start);
        QTest::keyClicks(ui->textEdit, QStringLiteral("x"));
    }
    ModalAnswerer boxes;
    ui->actionSave->trigger();
    // Plain x exists in each of these encodings, so saving has nothing to ask.
    QCOMPARE(boxes.titles(), QStringList());
    QVERIFY(!MainWindowProbe::modified(*window));
    // Mixed line ends are the one permitted change. The row with every byte value holds one lone
    // CR and one lone LF, which makes two kinds, so its byte 13 is expected back as 10.
    const QByteArray expected = (edited ? QByteArray("x") : QByteArray()) + withLineEndsAsSaved(bytes);
    // Reports the size only, since printing up to 64 KB of binary data would help nobody.
    QVERIFY2(readBytes(path) == expected, qPrintable(QString::number(readBytes(path).size())));

    // Reload finds the same encoding again.
    ui->actionReload->trigger();
    // Saving after the reload proves the point: had the file been read differently this time, the
    // bytes written would differ.
    ui->actionSave->trigger();
    QVERIFY(readBytes(path) == expected);
}

void DocumentsTest::textBeyondTheEncodingAsksForUtf8_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("save as UTF-8") << int(QMessageBox::Save) << QByteArray("\n");
    QTest::newRow("save as UTF-8, CR LF") << int(QMessageBox::Save) << QByteArray("\r\n");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QByteArray("\n");
    QTest::newRow("escape") << escapeKey << QByteArray("\r\n");
}

// Saved as UTF-8, the file keeps its line ends, and the bar no longer says it
// is saved in Windows-1256.
void DocumentsTest::textBeyondTheEncodingAsksForUtf8()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, lineEnd);
    const QString path = dir->filePath("salam.txt");
    const QByteArray legacy = "\xD3\xE1\xC7\xE3" + lineEnd;
    QVERIFY(writeBytes(path, legacy));
    window->loadFile(path);
    window->show();
    QVERIFY(messageBarOf(window)->message().contains(QStringLiteral("Windows-1256")));
    // Goes in front of the old text, so the expected file is this letter followed by the original
    // content and its line end. U+06CC has no Windows-1256 form, which forces the question on
    // saving.
    ui->textEdit->moveCursor(QTextCursor::Start);
    ui->textEdit->insertPlainText(QString::fromUtf8("\u06CC"));
    // Taken after the edit, so it already shows the document as modified; a cancelled save must
    // bring back exactly this title.
    const QString title = window->windowTitle();

    {
        ModalAnswerer modals;
        modals.answer(answer);
        ui->actionSave->trigger();
        QCOMPARE(modals.titles(), QStringList{"Save"});
        const QString question = modals.seen.first().text;
        // The question has to name both the encoding and the character that does not fit, so the
        // user can tell what would be lost.
        QVERIFY2(question.contains(QStringLiteral("Windows-1256")) && question.contains(QStringLiteral("U+06CC")),
                 qPrintable(question));
    }
    // Cancel and Escape both leave the file's old bytes in place and the document still bound to
    // Windows-1256.
    if (answer != QMessageBox::Save) {
        QCOMPARE(readBytes(path), legacy);
        QVERIFY(MainWindowProbe::modified(*window));
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(messageBarOf(window)->message().contains(QStringLiteral("Windows-1256")));
        return;
    }
    // The inserted letter and the four that were read as single bytes now take two bytes each: 10
    // bytes, then the line end unchanged.
    const QByteArray utf8 = QString::fromUtf8("\u06CC\u0633\u0644\u0627\u0645").toUtf8() + lineEnd;
    QCOMPARE(readBytes(path), utf8);
    QVERIFY2(!messageBarOf(window)->message().contains(QStringLiteral("Windows-1256")),
             qPrintable(messageBarOf(window)->message()));
    QVERIFY(!MainWindowProbe::modified(*window));
    QCOMPARE(window->windowTitle(), QStringLiteral("salam.txt - Kivo"));

    // Asked once: the document is UTF-8 from now on.
    typeKeys(QStringLiteral("z"));
    ModalAnswerer boxes;
    ui->actionSave->trigger();
    QCOMPARE(boxes.titles(), QStringList());
    QCOMPARE(readBytes(path), utf8 + "z");
}

void DocumentsTest::saveAsKeepsEncodingOnlyForTheSameFile_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The expected line end for a new file depends on the platform, so it can't be written out in
    // the rows.
    const QByteArray native = nativeLineEnd();
    // Each row types "!" at the end. The four letters stay four bytes in the same file but become
    // eight under a new name, 5 and 9 bytes with the mark.
    QTest::newRow("same file") << QByteArray("\xD3\xE1\xC7\xE3") << "salam.txt" << QByteArray("\xD3\xE1\xC7\xE3!");
    QTest::newRow("new name") << QByteArray("\xD3\xE1\xC7\xE3") << "other.txt"
                              << QByteArray("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85!");
    QTest::newRow("same file, CR LF") << QByteArray("\xD3\r\n\xE1\r\n") << "salam.txt"
                                      << QByteArray("\xD3\r\n\xE1\r\n!");
    QTest::newRow("new name, CR LF") << QByteArray("\xD3\r\n\xE1\r\n") << "other.txt"
                                     << "\xD8\xB3" + native + "\xD9\x84" + native + "!";
    // These bytes are plain ASCII and so valid UTF-8. The encoding is the same either way, and the
    // two rows isolate the rule for line ends: CR is kept in the same file and replaced in a new
    // one.
    QTest::newRow("same file, UTF-8 CR") << QByteArray("a\rb\r") << "salam.txt" << QByteArray("a\rb\r!");
    QTest::newRow("new name, UTF-8 CR") << QByteArray("a\rb\r") << "other.txt" << "a" + native + "b" + native + "!";
}

// Save As to the file that was read writes it in its own encoding and line
// ends; to another file, in UTF-8 with the platform's line ends.
void DocumentsTest::saveAsKeepsEncodingOnlyForTheSameFile()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir->filePath("salam.txt");
    openAndType(path, original, QStringLiteral("!"));

    ModalAnswerer modals;
    FileDialogAnswer dialog;
    dialog.queue(modals, dir->path(), name);
    // The dialog asks before overwriting. salam.txt was written by openAndType and exists, so a
    // Yes is queued for it; other.txt does not exist and gets no question.
    if (QFileInfo::exists(dir->filePath(name)))
        modals.answer(QMessageBox::Yes);
    ui->actionSave_As->trigger();
    QVERIFY(dialog.seen);
    QCOMPARE(readBytes(dir->filePath(name)), bytes);
    QCOMPARE(MainWindowProbe::currentFile(*window), dir->filePath(name));
    QVERIFY(!MainWindowProbe::modified(*window));
}

void DocumentsTest::saveAsOntoFifoIsRefused()
{
    const QString path = dir->filePath("notes.txt");
    const QString fifo = dir->filePath("pipe.txt");
    // Opening a named pipe for writing can block until something reads from it, so a save that
    // simply tried would hang here instead of failing.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    openAndType(path, "notes", QStringLiteral("x"));

    ModalAnswerer modals;
    FileDialogAnswer dialog;
    dialog.queue(modals, dir->path(), QStringLiteral("pipe.txt"));
    // Three modals follow one another: the file dialog, the question about overwriting since
    // pipe.txt exists, and the warning, closed with Ok.
    modals.answer(QMessageBox::Yes);
    modals.answer(QMessageBox::Ok);
    ui->actionSave_As->trigger();
    QVERIFY(dialog.seen);
    QCOMPARE(modals.seen.size(), 3);
    const QString warning = modals.seen.last().text;
    QVERIFY2(warning.contains(QStringLiteral("pipe.txt")) && warning.endsWith(QStringLiteral("Is a named pipe, not a file")),
             qPrintable(warning));
    // The pipe must still be a pipe. A save that writes a new file and renames it over the target
    // would have replaced it with a regular one.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    // QDir::System is needed for the pipe to be listed at all, and Hidden would reveal a temporary
    // file left behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"notes.txt", "pipe.txt"}));
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
    QVERIFY(MainWindowProbe::modified(*window));
}

void DocumentsTest::failedOpenIsReported_data()
{
    // `how` is the way the file is opened, `kind` tells unreadablePath what to set up, and
    // `reason` is the text expected after the path in the message.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "open" << "missing" << systemReason(ENOENT);
    QTest::newRow("folder") << "open" << "folder" << systemReason(EISDIR);
    QTest::newRow("fifo") << "open" << "fifo" << "Is a named pipe, not a file";
    QTest::newRow("device") << "open" << "device" << "Is a device, not a file";
    QTest::newRow("symbolic link loop") << "open" << "loop" << systemReason(ELOOP);
    QTest::newRow("more than 1 GB") << "open" << "huge" << "Is larger than 1 GB, more than the editor can hold";
    QTest::newRow("reloaded after it went away") << "reload" << "current" << systemReason(ENOENT);
    QTest::newRow("named on the command line") << "command line" << "missing" << systemReason(ENOENT);
}

// The bar above the editor says what went wrong; the document stays as it was.
void DocumentsTest::failedOpenIsReported()
{
    QFETCH(QString, how);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString current = dir->filePath("current");
    const QString path = unreadablePath(dir->path(), kind);
    QVERIFY(!path.isEmpty());

    // Handled apart because no document was open before: the window must stay untitled, and there
    // is no earlier text to compare.
    if (how == QLatin1String("command line")) {
        prepareMainWindow(*window, {QStringLiteral("kivo"), path});
        QCOMPARE(window->windowTitle(), QStringLiteral("Untitled - Kivo"));
        QCOMPARE(messageBarOf(window)->message(),
                 QStringLiteral("Could not open %1: %2").arg(isolatedPath(path), isolated(reason)));
        return;
    }
    // The edit gives the document something to lose, so the checks at the end can tell that text,
    // modified state and undo steps all survived.
    openAndType(current, "current", QStringLiteral("x"));
    const QString title = window->windowTitle();
    const int undoSteps = ui->textEdit->document()->availableUndoSteps();
    if (how == QLatin1String("reload")) {
        QVERIFY(QFile::remove(current));
        // The document is modified, so Reload asks first. Even after Ok, the text may only be
        // dropped once the file has been read, hence "currentx" is still expected below.
        ModalAnswerer modals;
        modals.answer(QMessageBox::Ok);
        ui->actionReload->trigger();
        QCOMPARE(modals.titles(), QStringList{"Reload"});
    } else {
        window->loadFile(path);
    }
    QCOMPARE(messageBarOf(window)->message(),
             QStringLiteral("Could not open %1: %2").arg(isolatedPath(path), isolated(reason)));
    QVERIFY(messageBarOf(window)->isVisible());
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("currentx"));
    QCOMPARE(MainWindowProbe::currentFile(*window), current);
    QVERIFY(MainWindowProbe::modified(*window));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(ui->textEdit->document()->availableUndoSteps(), undoSteps);
}

// The bar never takes the focus from the editor, and its button closes it.
void DocumentsTest::messageBarLeavesTheFocusAlone()
{
    window->show();
    // No widget has the focus until the window is active, so without this wait the focus checks
    // could fail for reasons that have nothing to do with the bar.
    QVERIFY(QTest::qWaitForWindowActive(window));
    ui->textEdit->setFocus();
    window->loadFile(dir->filePath("missing.txt"));
    MessageBar *bar = messageBarOf(window);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), ui->textEdit);
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    // The children are checked as well: a button inside the bar could take the focus by click or
    // Tab even though the bar itself refuses it.
    for (QWidget *part : bar->findChildren<QWidget *>())
        QCOMPARE(part->focusPolicy(), Qt::NoFocus);

    bar->findChild<QToolButton *>()->click();
    QVERIFY(!bar->isVisible());
    // Closing also clears the text, so an old message can't be mistaken for a current one by code
    // that reads message().
    QCOMPARE(bar->message(), QString());
    QCOMPARE(QApplication::focusWidget(), ui->textEdit);

    // A file that loads well says nothing, and takes back an old message.
    window->loadFile(dir->filePath("missing.txt"));
    QVERIFY(writeBytes(dir->filePath("good.txt"), "good"));
    window->loadFile(dir->filePath("good.txt"));
    QVERIFY(!bar->isVisible());
}

// The moc include below must come after the class, since a Q_OBJECT class defined in a source file
// has its meta-object code compiled into that same file.
KIVO_TEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
