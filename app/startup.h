// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_STARTUP_H
#define KIVO_STARTUP_H

#include <QStringList>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

class MainWindow;

// Sets what the toolkit must know before the application object exists, and
// has the process ignore the signal of a file size limit.
void prepareToolkit();

// Prepares the freshly built, hidden main window: opens the document named as
// the last argument after the program's own name, then applies the settings
// remembered in `settings` (geometry, tool bar and panel arrangement, title
// style, layout mode, font, in that order).
void prepareMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings);

// The same with the user's own settings store.
void prepareMainWindow(MainWindow &window, const QStringList &arguments);

// Everything start-up does to the window before the event loop runs: prepares
// it and shows it.
void startMainWindow(MainWindow &window, const QStringList &arguments, QSettings &settings);

// The program itself, inside an existing application object: builds and starts
// the main window, runs the event loop until the window has closed and returns
// the loop's result.
int runEditor(const QStringList &arguments);

#endif
