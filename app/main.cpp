// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "app/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Everything is drawn by the raster engine: loading the system's OpenGL
    // driver would only add to the start-up time and tens of megabytes.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.benthicore.Kivo"));
    installTranslations(app);
    return runEditor(QCoreApplication::arguments());
}
