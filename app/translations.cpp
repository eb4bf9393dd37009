// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The toolkit turns the layout right-to-left when this message of its own
// translates to "RTL"; the program's catalogues carry it too, so that the
// mirrored layout does not depend on the toolkit's catalogues being installed.
[[maybe_unused]] const char *const layoutDirectionMessage =
    QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

// Messages follow LC_ALL, then LC_MESSAGES, then LANG; as with gettext, the C
// locale (or none set) means untranslated messages whatever LANGUAGE says.
bool messagesInCLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value == "C" || value.startsWith("C.") || value == "POSIX";
    }
    return true;
}

} // namespace

void installTranslations(QCoreApplication &app)
{
    if (messagesInCLocale())
        return;
    auto *own = new QTranslator(&app);
    if (!own->load(QLocale::system(), QStringLiteral("kivo"), QStringLiteral("_"),
                   QStringLiteral(":/translations"))) {
        delete own;
        return;
    }
    auto *toolkit = new QTranslator(&app);
    if (toolkit->load(QStringLiteral("qtbase_") + own->language(),
                      QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    QCoreApplication::installTranslator(own);
}
