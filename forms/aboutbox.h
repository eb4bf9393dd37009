// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_ABOUTBOX_H
#define KIVO_ABOUTBOX_H

#include <QString>

// The rich text of the About box, with the right-to-left mark's icon inlined,
// laid out in the direction of the interface's language.
QString aboutText();
// The same, naming `homepage` (none when empty).
QString aboutText(const QString &homepage);

#endif
