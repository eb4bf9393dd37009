#include "app/startup.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Answers the next file dialog by typing `typed` into its name box, relative to
// `folder`, and accepting; cancels it when `typed` is empty.
// Remembers how the dialog was set up when it appeared.
struct FileDialogAnswer
{
    bool seen = false;
    QString title;
    QString directory;
    QString name;
    QStringList filters;
    QString selectedFilter;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;

    void queue(ModalAnswerer &modals, const QString &folder, const QString &typed)
    {
        modals.answerWith([this, folder, typed](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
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
            dialog->setDirectory(folder);
            // selectFile drops the preselected file but leaves the name box alone
            // while it has the focus.
            dialog->selectFile(typed);
            nameBox->setText(typed);
            static_cast<QDialog *>(dialog)->accept(); // public in QDialog, checks the name as OK does
        });
    }
};

const QStringList fileFilters{QStringLiteral("Text (*.txt)"), QStringLiteral("All Files (*.*)")};

} // namespace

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
    void failedSaveAsWarnsAndKeepsNewName();

private:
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

// Types at the end of the text; '\b' is Backspace.
void DocumentsTest::typeKeys(const QString &keys)
{
    ui->textEdit->moveCursor(QTextCursor::End);
    for (QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(ui->textEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(ui->textEdit, QString(c));
    }
}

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
        QByteArray file; // null: untitled
        const char *keys;
        bool asks;
    };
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
            QString title = QString::fromLatin1(command);
            if (title == QLatin1String("Close"))
                title = QStringLiteral("Exit");
            else if (title == QLatin1String("Reload") && state.file.isNull())
                title = QStringLiteral("New");
            auto row = [&](const char *answerName, int answer) {
                QTest::addRow("%s, %s%s", command, state.name, answerName)
                    << command << state.file << state.keys << answer << (state.asks ? title : QString());
            };
            if (!state.asks) {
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
    if (!file.isNull())
        QVERIFY(writeBytes(path, "reloaded"));

    const QString text = ui->textEdit->toPlainText();
    const QString currentFile = MainWindowProbe::currentFile(*window);
    const bool modified = MainWindowProbe::modified(*window);
    const int undoSteps = ui->textEdit->document()->availableUndoSteps();

    const bool asks = !promptTitle.isEmpty();
    const bool opens = command == QLatin1String("Open");
    const bool proceeds = !asks || answer == QMessageBox::Ok;
    ModalAnswerer modals;
    FileDialogAnswer dialog;
    if (asks)
        modals.answer(answer);
    if (opens && proceeds)
        dialog.queue(modals, dir->path(), QStringLiteral("other.txt"));

    if (command == QLatin1String("Close"))
        window->close();
    else
        window->findChild<QAction *>(QStringLiteral("action") + command)->trigger();

    QStringList titles;
    if (asks)
        titles << promptTitle;
    if (opens && proceeds)
        titles << QStringLiteral("Open");
    QCOMPARE(modals.titles(), titles);
    if (asks)
        QCOMPARE(modals.seen.first().text, command == QLatin1String("Close")
                                               ? QStringLiteral("File has changed. Continue?")
                                               : QStringLiteral("File has been changed. Continue?"));
    QCOMPARE(dialog.seen, opens && proceeds);
    QCOMPARE(window->isVisible(), !(proceeds && command == QLatin1String("Close")));
    if (!proceeds || command == QLatin1String("Close")) {
        QCOMPARE(ui->textEdit->toPlainText(), text);
        QCOMPARE(MainWindowProbe::currentFile(*window), currentFile);
        QCOMPARE(MainWindowProbe::modified(*window), modified);
        QCOMPARE(ui->textEdit->document()->availableUndoSteps(), undoSteps);
        return;
    }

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
    QCOMPARE(ui->textEdit->document()->availableUndoSteps(), 0);
}

void DocumentsTest::openDialogStartsAtCommandLineFileOnlyFirst()
{
    const QString first = dir->filePath("first.txt");
    const QString second = dir->filePath("second.txt");
    QVERIFY(writeBytes(first, "first"));
    QVERIFY(writeBytes(second, "second"));
    prepareMainWindow(*window, {"kivo", first});
    window->show();
    // Applying the stored layout mode was an edit of the loaded text, so Open
    // asks first.
    QVERIFY(MainWindowProbe::modified(*window));
    const int undoSteps = ui->textEdit->document()->availableUndoSteps();

    ModalAnswerer modals;
    FileDialogAnswer cancelled;
    modals.answer(QMessageBox::Ok);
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
    QVERIFY(MainWindowProbe::modified(*window));
    QCOMPARE(window->windowTitle(), QStringLiteral("*first.txt - Kivo"));
    QCOMPARE(ui->textEdit->document()->availableUndoSteps(), undoSteps);

    FileDialogAnswer chosen;
    modals.answer(QMessageBox::Ok);
    chosen.queue(modals, dir->path(), QStringLiteral("second.txt"));
    ui->actionOpen->trigger();
    QCOMPARE(chosen.name, QStringLiteral("first.txt"));
    QCOMPARE(MainWindowProbe::currentFile(*window), second);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("second"));

    FileDialogAnswer later;
    later.queue(modals, dir->path(), QString());
    ui->actionOpen->trigger();
    QVERIFY(later.seen);
    QCOMPARE(later.name, QString());

    FileDialogAnswer saveAs;
    saveAs.queue(modals, dir->path(), QString());
    ui->actionSave_As->trigger();
    QCOMPARE(modals.titles(), QStringList({"Open", "Open", "Open", "Open", "Open", "Save"}));
    QCOMPARE(saveAs.directory, QDir(dir->path()).absolutePath());
    QCOMPARE(saveAs.name, QStringLiteral("second.txt"));
    QCOMPARE(MainWindowProbe::currentFile(*window), second);
}

void DocumentsTest::saveUntitledAsksForName_data()
{
    QTest::addColumn<QString>("typed");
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
    QCOMPARE(modals.seen.size(), 1);
    QVERIFY(dialog.seen);
    QCOMPARE(dialog.title, QStringLiteral("Save"));
    QCOMPARE(dialog.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.filters, fileFilters);
    QCOMPARE(dialog.selectedFilter, fileFilters.first());
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(dialog.name, QString());

    if (saved.isEmpty()) {
        QVERIFY(QDir(dir->path()).isEmpty());
        QCOMPARE(MainWindowProbe::currentFile(*window), QString());
        QVERIFY(MainWindowProbe::modified(*window));
        QVERIFY(MainWindowProbe::firstFileDialog(*window));
        return;
    }
    const QString path = dir->filePath(saved);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{saved});
    QCOMPARE(readBytes(path), QByteArray("hello"));
    QCOMPARE(MainWindowProbe::currentFile(*window), path);
    QCOMPARE(window->windowTitle(), saved + QStringLiteral(" - Kivo"));
    QVERIFY(!MainWindowProbe::modified(*window));
    QVERIFY(!MainWindowProbe::firstFileDialog(*window));
}

void DocumentsTest::failedSaveAsWarnsAndKeepsNewName()
{
    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    window->loadFile(path);
    window->show();
    typeKeys(QStringLiteral("x"));

    ModalAnswerer modals;
    FileDialogAnswer dialog;
    dialog.queue(modals, dir->path(), QStringLiteral("missing/renamed.txt"));
    modals.answer(QMessageBox::Ok);
    ui->actionSave_As->trigger();
    QVERIFY(dialog.seen);
    QCOMPARE(modals.titles(), QStringList({"Save", "Save"}));
    const QString warning = modals.seen.last().text;
    QVERIFY2(warning.contains(QStringLiteral("renamed.txt")), qPrintable(warning));
    QCOMPARE(readBytes(path), QByteArray("notes"));
    QVERIFY(MainWindowProbe::modified(*window));
    QCOMPARE(MainWindowProbe::currentFile(*window), dir->filePath("missing/renamed.txt"));
    QCOMPARE(window->windowTitle(), QStringLiteral("*notes.txt - Kivo"));
    QVERIFY(!MainWindowProbe::firstFileDialog(*window));

    typeKeys(QStringLiteral("y"));
    QCOMPARE(window->windowTitle(), QStringLiteral("*renamed.txt - Kivo"));
}

KIVO_TEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
