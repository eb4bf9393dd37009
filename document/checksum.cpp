// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/checksum.h"

#include <QtEndian>

#include <cstring>

namespace {

// Folds the bytes into a 64-bit state in words of eight and keeps the up to seven left over for
// the next add, so words fall at the same places however the input is cut.
constexpr quint64 prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 prime2 = 0xC2B2AE3D27D4EB4FULL;

quint64 rotateLeft(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

quint64 littleEndianWord(const unsigned char *bytes)
{
    quint64 word;
    // Copied, since the bytes may stand at any alignment.
    std::memcpy(&word, bytes, sizeof word);
    return qFromLittleEndian(word);
}

} // namespace

void Checksum::addWord(quint64 word)
{
    state = rotateLeft(state ^ (word * prime2), 31) * prime1;
}

void Checksum::add(const char *data, qint64 size)
{
    auto bytes = reinterpret_cast<const unsigned char *>(data);
    total += quint64(size);
    if (tailSize > 0) {
        // With 5 bytes kept and 6 given, 3 complete the word and the other 3 become the new tail.
        const int taken = int(qMin<qint64>(size, 8 - tailSize));
        std::memcpy(tail + tailSize, bytes, size_t(taken));
        tailSize += taken;
        bytes += taken;
        size -= taken;
        if (tailSize < 8)
            return;
        addWord(littleEndianWord(tail));
        tailSize = 0;
    }
    for (; size >= 8; bytes += 8, size -= 8)
        addWord(littleEndianWord(bytes));
    std::memcpy(tail, bytes, size_t(size));
    tailSize = int(size);
}

quint64 Checksum::value() const
{
    // Finishing on a copy lets more be added afterwards.
    Checksum last = *this;
    unsigned char padded[8] = {};
    std::memcpy(padded, tail, size_t(tailSize));
    // At most 7 bytes are left, so the word's top byte is free for their count, which tells a
    // final zero byte from padding.
    last.addWord(littleEndianWord(padded) ^ (quint64(tailSize) << 56));
    last.addWord(total);
    quint64 mixed = last.state;
    mixed ^= mixed >> 33;
    mixed *= prime2;
    mixed ^= mixed >> 29;
    return mixed;
}

quint64 Checksum::of(const char *data, qint64 size)
{
    Checksum checksum;
    checksum.add(data, size);
    return checksum.value();
}
