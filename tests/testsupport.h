// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TESTSUPPORT_H
#define KIVO_TESTSUPPORT_H

#include "app/embeddedtext.h"
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <deque>
#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// A path in `folder` that no text can be read from, named `kind`: "missing",
// "folder", "fifo", "device", "loop" (a symbolic link to itself) or "huge"
// (larger than the editor holds, sparse so that it takes no room). Empty when
// it could not be made.
inline QString unreadablePath(const QString &folder, const QString &kind)
{
    const QString path = QDir(folder).filePath(kind);
    if (kind == QLatin1String("device"))
        return QStringLiteral("/dev/null");
    bool made = true;
    if (kind == QLatin1String("folder"))
        made = QDir(folder).mkdir(kind);
    if (kind == QLatin1String("fifo"))
        made = mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("loop"))
        made = QFile::link(path, path);
    if (kind == QLatin1String("huge")) {
        QFile huge(path);
        made = huge.open(QIODevice::WriteOnly) && huge.resize(1000 * 1000 * 1000 + 1);
    }
    if (kind == QLatin1String("many lines")) {
        QFile lines(path);
        made = lines.open(QIODevice::WriteOnly) && lines.write(QByteArray(29 * 1000 * 1000, '\n')) == 29 * 1000 * 1000;
    }
    return made ? path : QString();
}

// The system's words for an error number, as the editor reports failures.
inline QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reaches into the main window the way the tests need to observe it.
struct MainWindowProbe
{
    static Ui_MainWindow *ui(MainWindow &w) { return w.ui; }
    static bool modified(const MainWindow &w) { return w.modified; }
    static QString currentFile(const MainWindow &w) { return w.currentFile; }
    static bool firstFileDialog(const MainWindow &w) { return w.firstFileDialog; }
    static bool searchTextStale(const MainWindow &w) { return w.searchTextStale; }
    static QString searchText(const MainWindow &w) { return w.searchText; }
    static bool matchCase(const MainWindow &w) { return w.matchCase; }
    static bool matchYK(const MainWindow &w) { return w.matchYK; }
    static void setMatchOptions(MainWindow &w, bool matchCase, bool matchYK)
    {
        w.matchCase = matchCase;
        w.matchYK = matchYK;
        w.searchTextStale = true;
    }
    static QString searchKey(const MainWindow &w, const QString &text) { return w.searchKey(text); }
    static void findMatch(MainWindow &w, bool forward) { w.findMatch(forward); }
    static void replaceMatch(MainWindow &w, bool forward) { w.replaceMatch(forward); }
    // Documents of more than `above` characters are searched in pieces of
    // `pieceUnits`, for `turnTime` at a time.
    static void searchInPieces(MainWindow &w, int above, int pieceUnits, std::chrono::nanoseconds turnTime)
    {
        w.searchedInPiecesAbove = above;
        w.searchPieceUnits = pieceUnits;
        w.searchTurnTime = turnTime;
    }
    static void useSpellChecker(MainWindow &w, SpellChecker *checker) { w.useSpellChecker(checker); }
};

// A fresh main window and a scratch folder for each test function: call
// createWindow() from init() and destroyWindow() from cleanup().
struct WindowFixture
{
    QTemporaryDir *dir = nullptr;
    MainWindow *window = nullptr;
    Ui_MainWindow *ui = nullptr;

    void createWindow()
    {
        dir = new QTemporaryDir;
        window = new MainWindow;
        ui = MainWindowProbe::ui(*window);
    }
    void destroyWindow()
    {
        delete window;
        delete dir;
        window = nullptr;
        dir = nullptr;
        ui = nullptr;
    }
};

// Stands for pressing Escape instead of clicking a button.
constexpr int escapeKey = -1;

// What a modal widget showed as it appeared; text, format, buttons and icon
// are those of a message box.
struct SeenModal
{
    QString className;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the modal widgets (message boxes, file, font and match dialogs) that
// show while it lives, and records what each showed. Queue the answers before
// the action that opens the widgets; each widget takes the next answer. One
// that finds none waiting is closed with Escape, so that a box nobody expected
// fails the test on its checks instead of hanging it.
class ModalAnswerer : public QObject
{
public:
    QList<SeenModal> seen;

    ModalAnswerer() { qApp->installEventFilter(this); }
    ~ModalAnswerer() override { qApp->removeEventFilter(this); }

    // Clicks `button` in the next message box; for escapeKey, and where there is
    // no such button, the box gets Escape.
    void answer(int button)
    {
        answerWith([button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box && button != escapeKey && box->button(QMessageBox::StandardButton(button)))
                box->button(QMessageBox::StandardButton(button))->click();
        });
    }

    // Hands the next modal widget to `respond`; Escape closes it if `respond`
    // leaves it open.
    void answerWith(std::function<void(QWidget *)> respond) { answers.push_back(std::move(respond)); }

    QStringList titles() const
    {
        QStringList all;
        for (const SeenModal &modal : seen)
            all << modal.title;
        return all;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        record(widget);
        std::function<void(QWidget *)> respond;
        if (!answers.empty()) {
            respond = std::move(answers.front());
            answers.pop_front();
        }
        // The widget's own event loop is not running yet; the answer waits for it.
        QMetaObject::invokeMethod(
            widget,
            [widget, respond]() {
                QPointer<QWidget> modal = widget;
                if (respond)
                    respond(modal);
                if (modal && modal->isVisible())
                    QTest::keyClick(modal, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    void record(QWidget *widget)
    {
        SeenModal modal;
        modal.className = QString::fromLatin1(widget->metaObject()->className());
        modal.title = widget->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            modal.text = box->text();
            modal.format = box->textFormat();
            modal.buttons = box->standardButtons();
            modal.icon = box->icon();
        }
        seen << modal;
    }

    std::deque<std::function<void(QWidget *)>> answers;
};

// Queues the answer to a Save As dialog: the name `path`, accepted.
inline void answerSaveAs(ModalAnswerer &modals, const QString &path)
{
    modals.answerWith([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        dialog->selectFile(path);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Lowers the file size limit for the lifetime of the object: writes past it
// fail with EFBIG, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved;
};

inline QStringList checkedLayoutActions(Ui_MainWindow *ui)
{
    QStringList names;
    for (QAction *action : {ui->actionWord_Wrap, ui->actionLeft_To_Right, ui->actionRight_To_Left}) {
        if (action->isChecked())
            names << action->objectName();
    }
    return names;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test program gets a settings store of its own, in a fresh folder.
#define KIVO_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char *argv[])                                                     \
    {                                                                                    \
        QTemporaryDir home;                                                              \
        qputenv("HOME", QFile::encodeName(home.path()));                                 \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));          \
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));            \
        QApplication app(argc, argv);                                                    \
        TestClass test;                                                                  \
        return QTest::qExec(&test, argc, argv);                                          \
    }

#endif
