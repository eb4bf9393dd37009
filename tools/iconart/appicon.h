// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// The application icon: a spiral-bound notepad with a yellow pencil.

// Every size the icon is published in, largest first.
QVector<int> appIconSizes();

// Renders the icon at size x size pixels. Small sizes get a simplified
// drawing with fewer, bolder details so it stays readable.
QImage appIcon(int size);

// The detailed drawing as a scalable SVG image on a 256 unit square.
QByteArray appIconSvg();
