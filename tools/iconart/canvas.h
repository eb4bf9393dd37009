// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

class QPainter;

// A square, fully transparent ARGB32 image ready to be painted on.
QImage transparentCanvas(int size);

// Turns on the render hints every drawing in this tool relies on.
void enableSmoothDrawing(QPainter &painter);
