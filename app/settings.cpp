// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include "app/mainwindow.h"
#include "editing/editorfont.h"
#include "ui_mainwindow.h"

#include <QDataStream>
#include <QDockWidget>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace {

// A font that is not stored, or not usable, leaves the form's font, which is
// then written back in its place.
void applyEditorFont(MainWindow &window, const QVariant &stored)
{
    if (const std::optional<QFont> font = storedEditorFont(stored))
        window.setEditorFont(*font);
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

// `frame` moved, and shrunk where it is larger, so that it lies wholly inside
// `area`.
QRect fittedInto(QRect frame, const QRect &area)
{
    frame.setSize(frame.size().boundedTo(area.size()));
    frame.moveLeft(qBound(area.left(), frame.left(), area.right() - frame.width() + 1));
    frame.moveTop(qBound(area.top(), frame.top(), area.bottom() - frame.height() + 1));
    return frame;
}

// The screen that holds most of `frame`, or the primary screen when none
// holds any of it.
QScreen *screenHolding(const QRect &frame)
{
    QScreen *holding = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            holding = screen;
        }
    }
    return holding;
}

// The frame the window will have once shown: before that the toolkit knows
// it only from the window's platform window, and places the frame where the
// window is moved to.
QRect frameOnceShown(MainWindow &window)
{
    window.winId();
    const QMargins margins = window.windowHandle()->frameMargins();
    return QRect(window.pos(), window.size().grownBy(margins));
}

// The toolkit brings a stored window that lies on no screen back onto one,
// but leaves it as large as it was, and leaves it partly off the screen: a
// window whose title bar or edges cannot be reached. Maximized or full screen,
// the window takes the screen's size anyway.
void fitOntoScreen(MainWindow &window)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect frame = frameOnceShown(window);
    const QScreen *screen = screenHolding(frame);
    if (!screen || screen->availableGeometry().contains(frame))
        return;
    const QRect fitted = fittedInto(frame, screen->availableGeometry());
    window.resize(window.size() - (frame.size() - fitted.size()));
    window.move(fitted.topLeft());
}

void restoreWindowGeometry(MainWindow &window, const QByteArray &geometry)
{
    if (isCompleteGeometry(geometry) && window.restoreGeometry(geometry))
        fitOntoScreen(window);
}

// A window state cut off where one of its sections ends reads as a state
// without tool bars, and leaves them in no tool bar area at all: such a state
// is taken back. True when the stored arrangement is the one in place.
bool restoreWindowState(MainWindow &window, const QByteArray &state)
{
    const QByteArray before = window.saveState(0);
    if (!window.restoreState(state, 0))
        return false;
    const QList<QToolBar *> bars = window.findChildren<QToolBar *>();
    if (std::any_of(bars.begin(), bars.end(),
                    [&window](QToolBar *bar) { return window.toolBarArea(bar) == Qt::NoToolBarArea; })) {
        window.restoreState(before, 0);
        return false;
    }
    return true;
}

// The form builds the Find and Replace panel hidden, so that it gets no window
// of its own before one is wanted: a stored arrangement may keep it closed.
// Without one the panel floats open beside the window, as on every first run,
// at the smallest size its contents take.
void openPanelAsFormArrangesIt(MainWindow &window)
{
    auto *panel = window.findChild<QDockWidget *>();
    panel->resize(panel->minimumSizeHint());
    panel->show();
}

} // namespace

void readSettings(MainWindow &window, QSettings &settings)
{
    restoreWindowGeometry(window, settings.value(settingsKey::geometry).toByteArray());
    if (!restoreWindowState(window, settings.value(settingsKey::windowState).toByteArray()))
        openPanelAsFormArrangesIt(window);
    window.setFullAddress(settings.value(settingsKey::fullAddress, 0).toBool());
    window.setLayoutMode(settings.value(settingsKey::layoutMode, int(LayoutMode::WrappedAuto)).toInt());
    applyEditorFont(window, settings.value(settingsKey::font));
    window.setInvisibleCharactersShown(settings.value(settingsKey::invisibleCharacters, false).toBool());
    window.setSpellingChecked(settings.value(settingsKey::spellCheck, true).toBool());
    window.setArabicScriptSpelling(arabicScriptChoiceOfCode(settings.value(settingsKey::arabicScriptSpelling, 0).toInt()));
}

void MainWindow::writeSettings()
{
    QSettings settings(settingsOrganisation(), settingsApplication());
    settings.setValue(settingsKey::geometry, saveGeometry());
    settings.setValue(settingsKey::windowState, saveState(0));
    settings.setValue(settingsKey::fullAddress, ui->actionFull_Address->isChecked());
    // The right-to-left action's own mark is never read: no other mark means
    // right-to-left.
    const LayoutMode layoutMode = ui->actionWord_Wrap->isChecked()       ? LayoutMode::WrappedAuto
                                  : ui->actionLeft_To_Right->isChecked() ? LayoutMode::NoWrapLeftToRight
                                                                         : LayoutMode::NoWrapRightToLeft;
    settings.setValue(settingsKey::layoutMode, int(layoutMode));
    settings.setValue(settingsKey::font, ui->textEdit->font());
    settings.setValue(settingsKey::invisibleCharacters, ui->actionShow_Invisible_Characters->isChecked());
    // Where no dictionary is installed the check is off, and was not turned off.
    if (ui->actionCheck_Spelling->isEnabled())
        settings.setValue(settingsKey::spellCheck, ui->actionCheck_Spelling->isChecked());
    settings.setValue(settingsKey::arabicScriptSpelling, int(arabicScriptSpelling()));
}
