// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SHOWNWINDOW_H
#define KIVO_SHOWNWINDOW_H

#include "app/mainwindow.h"

#include <QString>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QAction;
class QTextEdit;
QT_END_NAMESPACE

namespace benchmark {
class State;
}

class PaintWatch;

// Shows `shown` and runs the event loop until `edit`, inside it, has painted.
bool showUntilPainted(QWidget &shown, QTextEdit *edit);
bool showUntilPainted(MainWindow &window);

// Runs the event loop until the file the shown window is loading is wholly in
// and painted.
bool untilLoaded(MainWindow &window);

// A shown main window and the parts of it the benchmarks drive; every timed
// step runs until the editor has painted its result.
struct ShownWindow
{
    ShownWindow();
    ~ShownWindow();

    MainWindow window;
    QTextEdit *edit;

    QAction *action(const char *name);
    // Runs `change` and the event loop until the editor has painted the result.
    bool untilPainted(const std::function<void()> &change = {});
    void open(const QString &text);
    // Lays out every paragraph, as scrolling through the whole document would.
    void layOutCompletely();
    void placeCursorInTheMiddle();
    void typeLetter();

private:
    std::unique_ptr<PaintWatch> watch;
};

void reportUnpainted(benchmark::State &state);
void labelWithSize(benchmark::State &state, qint64 bytes);

#endif
