// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_TRANSLATIONS_H
#define KIVO_TRANSLATIONS_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QCoreApplication;
QT_END_NAMESPACE

// Installs the interface's translation for the user's language, where the
// program carries one, together with the toolkit's own translation in the same
// language for its standard dialogs and buttons. A right-to-left language turns
// the application's layout direction to right-to-left. Under the C locale, or
// in a language without a translation, nothing is installed and the interface
// stays English. Call it before any window is built.
void installTranslations(QCoreApplication &app);

#endif
