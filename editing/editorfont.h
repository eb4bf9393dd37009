// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_EDITORFONT_H
#define KIVO_EDITORFONT_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QFont;
QT_END_NAMESPACE

// Whether `font` can show the editor's text: it names a family and has a size
// between 1 and 500 points. Anything else, such as a damaged stored font, would
// leave the text invisible or take the layout forever.
bool isUsableEditorFont(const QFont &font);

#endif
