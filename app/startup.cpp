#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "editing/editorfont.h"

#include <QApplication>
#include <QDataStream>
#include <QFont>
#include <QSettings>
#include <QToolBar>

#include <algorithm>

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
    const QFont font = stored.value<QFont>();
    if (isUsableEditorFont(font))
        window.setEditorFont(font);
}

// The toolkit reads a geometry without checking that it is all there, and
// applies whatever a cut-off one leaves in its fields; such a geometry must
// change nothing. Its layout: magic number, major and minor version, frame and
// normal geometry, screen number, maximized and full-screen flags, then the
// screen width from version 2 on and the geometry from version 3 on.
bool isCompleteGeometry(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 majorVersion = 0;
    stream >> magic >> majorVersion;
    if (stream.status() != QDataStream::Ok)
        return false;
    const int required = 46 + (majorVersion > 1 ? 4 : 0) + (majorVersion > 2 ? 16 : 0);
    return geometry.size() >= required;
}

void restoreWindowGeometry(MainWindow &window, const QByteArray &geometry)
{
    if (isCompleteGeometry(geometry))
        window.restoreGeometry(geometry);
}

// A window state cut off where one of its sections ends reads as a state
// without tool bars, and leaves them in no tool bar area at all: such a state
// is taken back.
void restoreWindowState(MainWindow &window, const QByteArray &state)
{
    const QByteArray before = window.saveState(0);
    window.restoreState(state, 0);
    const QList<QToolBar *> bars = window.findChildren<QToolBar *>();
    if (std::any_of(bars.begin(), bars.end(),
                    [&window](QToolBar *bar) { return window.toolBarArea(bar) == Qt::NoToolBarArea; }))
        window.restoreState(before, 0);
}

void applySettings(MainWindow &window, QSettings &settings)
{
    restoreWindowGeometry(window, settings.value(QStringLiteral("geometry")).toByteArray());
    restoreWindowState(window, settings.value(QStringLiteral("windowState")).toByteArray());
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
