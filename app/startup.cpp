#include "app/startup.h"

#include "app/mainwindow.h"

void prepareMainWindow(MainWindow &window, const QStringList &arguments)
{
    if (arguments.size() >= 2)
        window.loadFile(arguments.last());
    window.setFullAddress(false);
}
