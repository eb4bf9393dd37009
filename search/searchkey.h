// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SEARCHKEY_H
#define KIVO_SEARCHKEY_H

#include <QString>

// The form in which find and replace compare texts. Unless `matchCase`, every
// code point is lower-cased on its own with the simple one-to-one mapping
// (a surrogate pair counts as one code point). Unless `matchVariants`, the forms
// of Alef and Hamza, Yeh and Alef Maksura, Kaf, Waw with Hamza and Teh Marbuta
// become Alef, Farsi Yeh, Keheh, Waw and Heh. The key is exactly as long as the
// text, and the key of a concatenation is the concatenation of the keys.
//
// The key is computed sixteen units at a time where the CPU has AVX2, and four
// at a time elsewhere; `Portable` takes the second way on every CPU, so that
// tests reach both.
enum class KeyCodePath { Fastest, Portable };
QString searchKeyOf(const QString &text, bool matchCase, bool matchVariants,
                    KeyCodePath path = KeyCodePath::Fastest);

// The same for the `size` code units at `in`, written to `out`, which may be
// `in` itself.
void writeSearchKey(const ushort *in, ushort *out, int size, bool matchCase, bool matchVariants,
                    KeyCodePath path = KeyCodePath::Fastest);

#endif
