#include "app/startup.h"

#include "app/mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QSettings>

namespace {

void openCommandLineFile(MainWindow &window, const QStringList &arguments)
{
    if (arguments.size() >= 2)
        window.loadFile(arguments.last());
}

void applyEditorFont(MainWindow &window, const QVariant &stored)
{
    // -1 is what the key reads as when no font has been stored.
    if (stored == QVariant(-1))
        return;
    window.setEditorFont(stored.value<QFont>());
}

void applySettings(MainWindow &window, QSettings &settings)
{
    window.restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    window.restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0);
    window.setFullAddress(settings.value(QStringLiteral("FullAddress"), 0).toBool());
    window.setLayoutMode(settings.value(QStringLiteral("Wrap"), 1).toInt());
    applyEditorFont(window, settings.value(QStringLiteral("font"), -1));
}

} // namespace

void prepareMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings)
{
    openCommandLineFile(window, arguments);
    applySettings(window, settings);
}

void prepareMainWindow(MainWindow &window, const QStringList &arguments)
{
    QSettings settings(QStringLiteral("Benthicore"), QStringLiteral("Kivo"));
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
    QSettings settings(QStringLiteral("Benthicore"), QStringLiteral("Kivo"));
    startMainWindow(window, arguments, settings);
    return QApplication::exec();
}
