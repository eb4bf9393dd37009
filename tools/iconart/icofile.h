// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Builds a Windows .ico file from square images of at most 256 pixels.
// Images of 256 pixels are stored as PNG, as Windows expects for that size;
// smaller ones as 32-bit BMP with an AND mask, readable everywhere. Qt's own
// ico reader loads both forms.
QByteArray encodeIco(const QVector<QImage> &images);
