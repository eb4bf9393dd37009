// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/settings.h"

#include <QApplication>
#include <QSettings>

namespace {

void openCommandLineFile(MainWindow &window, const QStringList &arguments)
{
    if (arguments.size() >= 2)
        window.loadFile(arguments.last());
}

} // namespace

void prepareMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings)
{
    openCommandLineFile(window, arguments);
    readSettings(window, settings);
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
