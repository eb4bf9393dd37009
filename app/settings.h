// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SETTINGS_H
#define KIVO_SETTINGS_H

#include <QString>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

class MainWindow;

// The names under which the toolkit's native settings store keeps what the
// program remembers between runs; changing them loses every user's settings.
inline QString settingsOrganisation()
{
    return QStringLiteral("Benthicore");
}

inline QString settingsApplication()
{
    return QStringLiteral("Kivo");
}

// The keys, in the order in which they are read and written.
namespace settingsKey {
inline const QString geometry = QStringLiteral("geometry");
inline const QString windowState = QStringLiteral("windowState");
inline const QString fullAddress = QStringLiteral("FullAddress");
inline const QString layoutMode = QStringLiteral("Wrap");
inline const QString font = QStringLiteral("font");
inline const QString invisibleCharacters = QStringLiteral("InvisibleCharacters");
inline const QString spellCheck = QStringLiteral("SpellCheck");
inline const QString arabicScriptSpelling = QStringLiteral("ArabicScriptSpelling");
} // namespace settingsKey

// The layout mode codes, as stored under settingsKey::layoutMode. A stored
// code outside these is passed on as it is and selects no mode.
enum class LayoutMode {
    WrappedAuto = 1,
    NoWrapLeftToRight = 2,
    NoWrapRightToLeft = 3,
};

// Applies what `settings` holds to the window: geometry, tool bar and panel
// arrangement, title style, layout mode, font, the marks of invisible
// characters and the spelling check, in that order; without a stored
// arrangement the Find and Replace panel opens. Writing is
// MainWindow::writeSettings(), beside it in settings.cpp.
void readSettings(MainWindow &window, QSettings &settings);

#endif
