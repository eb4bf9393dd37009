// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "app/translations.h"

#include <QApplication>

// Calls prepareToolkit() before the application object exists, and installs the translations
// before runEditor() starts on the arguments.
int main(int argc, char *argv[])
{
    prepareToolkit();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.benthicore.Kivo"));
    installTranslations(app);
    return runEditor(QCoreApplication::arguments());
}
