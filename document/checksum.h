// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_CHECKSUM_H
#define KIVO_CHECKSUM_H

#include <QtGlobal>

// A 64-bit checksum of bytes, fed in pieces of any size: the same bytes give
// the same value however they are cut. It tells whether a file still holds the
// bytes it held, at gigabytes a second; it is no defence against a forgery.
class Checksum
{
public:
    void add(const char *data, qint64 size);
    quint64 value() const;

    static quint64 of(const char *data, qint64 size);

private:
    void addWord(quint64 word);

    quint64 state = 0x9E3779B97F4A7C15ULL;
    quint64 total = 0;
    unsigned char tail[8] = {};
    int tailSize = 0;
};

#endif
