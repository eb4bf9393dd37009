// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The editor's 16 x 16 toolbar and menu symbols, on a transparent background.

QImage selectAllIcon();
QImage zeroWidthNonJoinerIcon();
QImage rightToLeftMarkIcon();
QImage leftToRightMarkIcon();
QImage wordWrapIcon();
QImage leftToRightDirectionIcon();
QImage rightToLeftDirectionIcon();
