#ifndef KIVO_STARTUP_H
#define KIVO_STARTUP_H

#include <QStringList>

class MainWindow;

// Prepares the freshly built, hidden main window: opens the document named as
// the last argument after the program's own name and sets the title.
void prepareMainWindow(MainWindow &window, const QStringList &arguments);

#endif
