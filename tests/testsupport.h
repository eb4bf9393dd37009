#ifndef KIVO_TESTSUPPORT_H
#define KIVO_TESTSUPPORT_H

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <csignal>
#include <sys/resource.h>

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
};

// Calls `answer` with the next modal widget (message box, file or font dialog)
// as soon as it is shown. Queue it before the action that opens the widget.
inline void whenModal(std::function<void(QWidget *)> answer, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, timeoutMs]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (modal)
            answer(modal);
    });
    timer->start(10);
}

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

// Answers the next message box with `button` (or Escape), remembering what it
// said. `then` runs first, to queue the answer to a dialog that follows.
struct MessageBoxAnswer
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool seen = false;

    void queue(int button, std::function<void()> then = {})
    {
        whenModal([this, button, then](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            if (then)
                then();
            // Escape also closes a box that lacks the button, so that the test
            // fails on its checks instead of hanging.
            QAbstractButton *clicked = box->button(QMessageBox::StandardButton(button));
            if (button == escapeKey || !clicked)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                clicked->click();
        });
    }
};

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
        QApplication app(argc, argv);                                                    \
        TestClass test;                                                                  \
        return QTest::qExec(&test, argc, argv);                                          \
    }

#endif
