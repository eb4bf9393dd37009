// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorfont.h"

#include <QFont>

bool isUsableEditorFont(const QFont &font)
{
    const qreal points = font.pointSizeF();
    // Written so that a NaN size fails too.
    return !font.family().isEmpty() && points >= 1 && points <= 500;
}
