// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/settings.h"

#include <QApplication>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

void openCommandLineFile(MainWindow &window, const QStringList &arguments)
{
    if (arguments.size() >= 2)
        window.loadFile(arguments.last());
}

} // namespace

void prepareToolkit()
{
    // Nothing in the program draws with OpenGL. Without this, every window is
    // made ready to hold an OpenGL widget, and the first one to get a native
    // window loads and sets up the system's OpenGL driver: under X11 with Mesa
    // some 40 ms of every start-up.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
#ifdef Q_OS_UNIX
    // A write past the file size limit (ulimit -f) then fails with EFBIG, which
    // a save reports and recovers from, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void prepareMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings)
{
    openCommandLineFile(window, arguments);
    readSettings(window, settings);
    window.offerRecovery();
}

void prepareMainWindow(MainWindow &window, const QStringList &arguments)
{
    QSettings settings(settingsOrganisation(), settingsApplication());
    prepareMainWindow(window, arguments, settings);
}

void startMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings)
{
    prepareMainWindow(window, arguments, settings);
    window.show();
}

int runEditor(const QStringList &arguments)
{
    MainWindow window;
    // Declared after the window so that it goes first when the run ends.
    QSettings settings(settingsOrganisation(), settingsApplication());
    startMainWindow(window, arguments, settings);
    return QApplication::exec();
}
