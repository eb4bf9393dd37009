// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_EDITORFONT_H
#define KIVO_EDITORFONT_H

#include <QFont>

#include <optional>

QT_BEGIN_NAMESPACE
class QVariant;
QT_END_NAMESPACE

// The font that a stored setting holds, when it can show the editor's text:
// a font, or a font's description as QFont::toString() writes it, that names a
// family and has a size between 1 and 500 points. Anything else, such as a
// damaged stored font, gives none: it would leave the text invisible or take
// the layout forever, and the toolkit reads a description with no usable size
// or family as one in its own default size or family.
std::optional<QFont> storedEditorFont(const QVariant &stored);

#endif
