// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/filedrop.h"
#include "testsupport.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

namespace {

// Drags `data` onto `target` as a file manager or another program would, with
// a move proposed, and drops it there; returns the action the drop was taken
// with, or Qt::IgnoreAction.
Qt::DropAction dragAndDrop(QWidget *target, const QMimeData *data)
{
    const QPoint at(5, 5);
    // Qt constructs both events as ignored, so isAccepted() turns true only if a handler accepts
    // them.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no drop from Qt, so the sequence ends here as a
    // real drag would.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &drop);
    // The file opens from the event loop, after the drop has finished.
    QCoreApplication::processEvents();
    // A refused drop still carries the move set above, so its action counts only when the event
    // was accepted.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Keeps the order of the paths, which the row with several files relies on.
QList<QUrl> fileUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

} // namespace

// Checks the choice of a file by calling FileDropFilter::droppedFile directly, and the handling of
// drops by sending events to the widgets of a real window.
class FileDropTest : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, so no row sees text or a current file left by
    // another.
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    void droppedFile_data();
    void droppedFile();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void droppedTextIsInsertedPlain();
};

void FileDropTest::droppedFile_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString file = QStringLiteral(KIVO_CORPUS);
    // Taken from the corpus path, so that the folder rows name the folder that holds that file.
    const QString folder = QFileInfo(file).absolutePath();
    QTest::newRow("one file") << fileUrls({file}) << QString() << file;
    QTest::newRow("the first of several") << fileUrls({file, folder + QStringLiteral("/other.txt")})
                                          << QString() << file;
    QTest::newRow("a folder is passed over") << fileUrls({folder, file}) << QString() << file;
    QTest::newRow("only a folder") << fileUrls({folder}) << QString() << QString();
    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://kivo.invalid/a.txt"))}
                                   << QString() << QString();
    // With no URLs the data holds only text: a path dropped as text is not taken for a file.
    QTest::newRow("text, even a path") << QList<QUrl>() << file << QString();
}

void FileDropTest::droppedFile()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QMimeData data;
    // An empty list is not set at all, so the text row offers no URL format, just as the URL rows
    // set no text.
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    QCOMPARE(FileDropFilter::droppedFile(&data), expected);
}

void FileDropTest::droppedFileOpens_data()
{
    QTest::addColumn<bool>("onToolBar");
    QTest::addColumn<QString>("typed");
    // Read only when `typed` is not empty; NoButton fills the rows where no question is expected.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");

    QTest::newRow("nothing changed: opens without asking") << false << QString() << int(QMessageBox::NoButton)
                                                           << true;
    QTest::newRow("on a tool bar") << true << QString() << int(QMessageBox::NoButton) << true;
    QTest::newRow("changes, Ok: opens") << false << QStringLiteral("draft") << int(QMessageBox::Ok) << true;
    QTest::newRow("changes, Cancel: keeps the text") << false << QStringLiteral("draft") << int(QMessageBox::Cancel)
                                                     << false;
    QTest::newRow("changes, Escape: keeps the text") << false << QStringLiteral("draft") << escapeKey << false;
}

void FileDropTest::droppedFileOpens()
{
    QFETCH(bool, onToolBar);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, opens);

    const QString dropped = dir->filePath(QStringLiteral("dropped.txt"));
    QVERIFY(writeBytes(dropped, "سلام hello"));
    if (!typed.isEmpty())
        QTest::keyClicks(ui->textEdit, typed);

    ModalAnswerer modals;
    const bool asks = !typed.isEmpty();
    // Must be set before the drop, because the question comes up while dragAndDrop is still
    // processing events.
    if (asks)
        modals.answer(answer);
    QMimeData data;
    data.setUrls(fileUrls({dropped}));
    QWidget *target = onToolBar ? static_cast<QWidget *>(ui->mainToolBar) : ui->textEdit->viewport();
    // The move proposed has to become a copy, since the source of a move may delete its file. The
    // Cancel and Escape rows expect a copy too: the drop is taken before the question is answered.
    QCOMPARE(dragAndDrop(target, &data), Qt::CopyAction);

    QCOMPARE(modals.titles(), asks ? QStringList{"Open"} : QStringList());
    if (asks)
        QCOMPARE(modals.seen.first().text, QStringLiteral("File has been changed. Continue?"));
    // With "draft" typed and Cancel, the text stays "draft", no file is current and the document
    // is still modified; with Ok, all three follow the dropped file.
    QCOMPARE(ui->textEdit->toPlainText(), opens ? QStringLiteral("سلام hello") : typed);
    QCOMPARE(MainWindowProbe::currentFile(*window), opens ? dropped : QString());
    QCOMPARE(MainWindowProbe::modified(*window), !opens);
}

void FileDropTest::droppedTextIsInsertedPlain()
{
    // Offers the same words as HTML and as plain text, so the formatting checks below fail if the
    // HTML is used.
    QMimeData data;
    data.setHtml(QStringLiteral("<b>متن</b> <i>text</i>"));
    data.setText(QStringLiteral("متن text"));
    QVERIFY(dragAndDrop(ui->textEdit->viewport(), &data) != Qt::IgnoreAction);
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("متن text"));
    QTextCursor cursor(ui->textEdit->document());
    // charFormat() describes the character before the cursor, so moving first checks each of the
    // eight characters, and the loop ends when the cursor cannot move further.
    while (cursor.movePosition(QTextCursor::NextCharacter)) {
        QVERIFY(!cursor.charFormat().font().bold());
        QVERIFY(!cursor.charFormat().fontItalic());
    }
    QVERIFY(MainWindowProbe::currentFile(*window).isEmpty());
}

KIVO_TEST_MAIN(FileDropTest)
#include "tst_filedrop.moc"
