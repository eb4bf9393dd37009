// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas.h"

#include <QPainter>

// Prepares the image and painter that a drawing starts from; the fill matters because QImage
// leaves new pixels uninitialised.
QImage transparentCanvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void enableSmoothDrawing(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}
