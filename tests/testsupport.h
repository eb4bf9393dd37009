#ifndef KIVO_TESTSUPPORT_H
#define KIVO_TESTSUPPORT_H

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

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
