// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/searchkey.h"

#include <array>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KIVO_KEY_AVX2
#endif

namespace {

struct VariantRow
{
    ushort from;
    ushort to;
};

constexpr VariantRow variantRows[] = {
    {0x064A, 0x06CC}, // Yeh -> Farsi Yeh
    {0x0626, 0x06CC}, // Yeh with Hamza above -> Farsi Yeh
    {0x0649, 0x06CC}, // Alef Maksura -> Farsi Yeh
    {0x0643, 0x06A9}, // Kaf -> Keheh
    {0x0623, 0x0627}, // Alef with Hamza above -> Alef
    {0x0625, 0x0627}, // Alef with Hamza below -> Alef
    {0x0622, 0x0627}, // Alef with Madda above -> Alef
    {0x0671, 0x0627}, // Alef Wasla -> Alef
    {0x0624, 0x0648}, // Waw with Hamza above -> Waw
    {0x0621, 0x0627}, // Hamza -> Alef
    {0x0629, 0x0647}, // Teh Marbuta -> Heh
};

// The key of every code unit of the Basic Multilingual Plane. Surrogates map to
// themselves; pairs are lowered apart from the table.
using KeyTable = std::array<ushort, 0x10000>;

KeyTable makeKeyTable(bool lowerCase, bool foldVariants)
{
    KeyTable table;
    for (uint c = 0; c < table.size(); ++c)
        table[c] = ushort(lowerCase ? QChar::toLower(c) : c);
    if (foldVariants) {
        for (const VariantRow &row : variantRows)
            table[row.from] = row.to;
    }
    return table;
}

// Each table is built on first use only.
const KeyTable &keyTable(bool matchCase, bool matchVariants)
{
    if (matchCase) {
        static const KeyTable variantsFolded = makeKeyTable(false, true);
        return variantsFolded;
    }
    if (matchVariants) {
        static const KeyTable lowered = makeKeyTable(true, false);
        return lowered;
    }
    static const KeyTable loweredAndFolded = makeKeyTable(true, true);
    return loweredAndFolded;
}

// Writes the lower case of the surrogate pair high, low to out[0], out[1].
void lowerSurrogatePair(ushort high, ushort low, ushort *out)
{
    const uint lower = QChar::toLower(QChar::surrogateToUcs4(high, low));
    const bool keepsLength = QChar::requiresSurrogates(lower);
    out[0] = keepsLength ? QChar::highSurrogate(lower) : high;
    out[1] = keepsLength ? QChar::lowSurrogate(lower) : low;
}

// Writes the keys of the units from `from` to `end`, a surrogate pair as one
// code point (so a pair that starts at end - 1 is taken whole); returns the
// index after the last unit written.
int lowerAndFoldUnitsBetween(const ushort *in, ushort *out, int from, int end, int size, const KeyTable &table)
{
    int i = from;
    for (; i < end; ++i) {
        const ushort c = in[i];
        if (Q_UNLIKELY(QChar::isHighSurrogate(c)) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            lowerSurrogatePair(c, in[i + 1], out + i);
            ++i;
        } else {
            out[i] = table[c];
        }
    }
    return i;
}

// Whether one of the four code units packed in `units` is a high surrogate:
// such a unit leaves a zero lane after the masking, which the subtraction finds.
bool holdsHighSurrogate(quint64 units)
{
    const quint64 lanes = (units & 0xFC00FC00FC00FC00u) ^ 0xD800D800D800D800u;
    return ((lanes - 0x0001000100010001u) & ~lanes & 0x8000800080008000u) != 0;
}

void foldUnits(const ushort *in, ushort *out, int size, const KeyTable &table)
{
    for (int i = 0; i < size; ++i)
        out[i] = table[in[i]];
}

// The code units the vector path takes for possible variant letters: ranges from
// `first` to `first + span`. Every letter of the variant table must lie in one.
struct UnitRange
{
    ushort first;
    ushort span;
};

constexpr UnitRange variantFilter[] = {
    {0x0621, 5}, // Hamza to Yeh with Hamza above
    {0x0629, 0}, // Teh Marbuta
    {0x0643, 0}, // Kaf
    {0x0649, 1}, // Alef Maksura and Yeh
    {0x0671, 0}, // Alef Wasla
};

constexpr bool filterHolds(ushort unit)
{
    for (const UnitRange &range : variantFilter) {
        if (unit >= range.first && unit - range.first <= range.span)
            return true;
    }
    return false;
}

constexpr bool filterHoldsEveryVariant()
{
    for (const VariantRow &row : variantRows) {
        if (!filterHolds(row.from))
            return false;
    }
    return true;
}

static_assert(filterHoldsEveryVariant(), "a variant letter is missing from variantFilter");

#ifdef KIVO_KEY_AVX2
// The mask of the lanes of `units` that lie between `first` and `first + span`.
__attribute__((target("avx2"))) inline __m256i unitsWithin(__m256i units, short first, short span)
{
    const __m256i offset = _mm256_sub_epi16(units, _mm256_set1_epi16(first));
    return _mm256_cmpeq_epi16(_mm256_subs_epu16(offset, _mm256_set1_epi16(span)), _mm256_setzero_si256());
}

// Sixteen units at a time, for the text the editor mostly holds: sixteen that
// are all ASCII, Arabic or general punctuation and hold no variant letter only
// need their capital Latin letters lowered. Writes keys from `i` on up to the
// first sixteen that need more, and returns where it stopped.
__attribute__((target("avx2"))) int lowerAndFoldCommonUnits(const ushort *in, ushort *out, int i, int size)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i blockMask = _mm256_set1_epi16(short(0xFF80));
    const __m256i punctuation = _mm256_set1_epi16(0x2000);
    const __m256i pageMask = _mm256_set1_epi16(short(0xFF00));
    const __m256i arabic = _mm256_set1_epi16(0x0600);
    const __m256i toSmall = _mm256_set1_epi16(0x20);
    for (; i + 16 <= size; i += 16) {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m256i block = _mm256_and_si256(units, blockMask);
        const __m256i common =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(block, zero), _mm256_cmpeq_epi16(block, punctuation)),
                            _mm256_cmpeq_epi16(_mm256_and_si256(units, pageMask), arabic));
        __m256i variants = zero;
        for (const UnitRange &range : variantFilter)
            variants = _mm256_or_si256(variants, unitsWithin(units, short(range.first), short(range.span)));
        if (_mm256_movemask_epi8(_mm256_andnot_si256(variants, common)) != -1)
            break;
        const __m256i capitals = _mm256_and_si256(unitsWithin(units, 'A', 25), toSmall);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_add_epi16(units, capitals));
    }
    return i;
}
#endif

// Four units at a time through the table; only a group that holds a high
// surrogate goes code point by code point.
void lowerUnits(const ushort *in, ushort *out, int size, const KeyTable &table)
{
    int i = 0;
    while (i + 4 <= size) {
        quint64 units;
        std::memcpy(&units, in + i, sizeof units);
        if (holdsHighSurrogate(units)) {
            i = lowerAndFoldUnitsBetween(in, out, i, i + 4, size, table);
            continue;
        }
        out[i] = table[in[i]];
        out[i + 1] = table[in[i + 1]];
        out[i + 2] = table[in[i + 2]];
        out[i + 3] = table[in[i + 3]];
        i += 4;
    }
    lowerAndFoldUnitsBetween(in, out, i, size, size, table);
}

void lowerAndFoldUnits(const ushort *in, ushort *out, int size, const KeyTable &table, KeyCodePath path)
{
#ifdef KIVO_KEY_AVX2
    if (path == KeyCodePath::Fastest && __builtin_cpu_supports("avx2")) {
        int i = 0;
        while (i < size) {
            i = lowerAndFoldCommonUnits(in, out, i, size);
            i = lowerAndFoldUnitsBetween(in, out, i, qMin(i + 16, size), size, table);
        }
        return;
    }
#else
    Q_UNUSED(path)
#endif
    lowerUnits(in, out, size, table);
}

} // namespace

namespace {

void keyUnits(const ushort *in, ushort *out, int size, bool matchCase, bool matchVariants, KeyCodePath path)
{
    const KeyTable &table = keyTable(matchCase, matchVariants);
    if (matchCase)
        foldUnits(in, out, size, table);
    else if (matchVariants)
        lowerUnits(in, out, size, table);
    else
        lowerAndFoldUnits(in, out, size, table, path);
}

} // namespace

void writeSearchKey(const ushort *in, ushort *out, int size, bool matchCase, bool matchVariants, KeyCodePath path)
{
    if (!(matchCase && matchVariants))
        keyUnits(in, out, size, matchCase, matchVariants, path);
    else if (in != out)
        std::memmove(out, in, size_t(size) * sizeof(ushort));
}

QString searchKeyOf(const QString &text, bool matchCase, bool matchVariants, KeyCodePath path)
{
    if (text.isEmpty() || (matchCase && matchVariants))
        return text;

    QString key(text.size(), Qt::Uninitialized);
    keyUnits(text.utf16(), reinterpret_cast<ushort *>(key.data()), text.size(), matchCase, matchVariants, path);
    return key;
}
