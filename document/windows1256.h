// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_WINDOWS1256_H
#define KIVO_WINDOWS1256_H

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1256, the code page most older Persian and Arabic text files are in.
// It gives every one of the 256 byte values a character of its own, so any
// bytes decode, and encode again to exactly the same bytes.
QString decodeWindows1256(const char *data, int size);

// Appends the bytes of `text` to `bytes`. False, with `bytes` holding what was
// encoded before it, at the first character the code page has no byte for.
bool appendWindows1256(QStringView text, QByteArray *bytes);

// Whether the code page has a byte for `c`.
bool fitsWindows1256(QChar c);

#endif
