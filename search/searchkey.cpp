#include "search/searchkey.h"

#include <array>

namespace {

constexpr char16_t firstVariant = 0x0621;
constexpr char16_t lastVariant = 0x0671;

constexpr std::array<char16_t, lastVariant - firstVariant + 1> makeVariantTable()
{
    std::array<char16_t, lastVariant - firstVariant + 1> table{};
    for (char16_t c = firstVariant; c <= lastVariant; ++c)
        table[c - firstVariant] = c;
    auto fold = [&table](char16_t from, char16_t to) { table[from - firstVariant] = to; };
    fold(0x064A, 0x06CC); // Yeh
    fold(0x0626, 0x06CC); // Yeh with Hamza above
    fold(0x0649, 0x06CC); // Alef Maksura
    fold(0x0643, 0x06A9); // Kaf
    fold(0x0623, 0x0627); // Alef with Hamza above
    fold(0x0625, 0x0627); // Alef with Hamza below
    fold(0x0622, 0x0627); // Alef with Madda above
    fold(0x0671, 0x0627); // Alef Wasla
    fold(0x0624, 0x0648); // Waw with Hamza above
    fold(0x0621, 0x0627); // Hamza
    fold(0x0629, 0x0647); // Teh Marbuta
    return table;
}

constexpr auto variantTable = makeVariantTable();

inline char16_t foldVariant(char16_t c)
{
    return (c >= firstVariant && c <= lastVariant) ? variantTable[c - firstVariant] : c;
}

// Lower-cases data[i] (and data[i + 1] when the two form a surrogate pair) in
// place; returns how many code units it consumed.
inline int lowerCodePoint(char16_t *data, int i, int size)
{
    const char16_t c = data[i];
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            data[i] = char16_t(c + ('a' - 'A'));
        return 1;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
        const uint lower = QChar::toLower(QChar::surrogateToUcs4(c, data[i + 1]));
        if (QChar::requiresSurrogates(lower)) {
            data[i] = QChar::highSurrogate(lower);
            data[i + 1] = QChar::lowSurrogate(lower);
        }
        return 2;
    }
    if (c >= 0x0600 && c <= 0x06FF) // Arabic has no case
        return 1;
    data[i] = QChar::toLower(c);
    return 1;
}

} // namespace

QString searchKeyOf(const QString &text, bool matchCase, bool matchVariants)
{
    QString key = text;
    if (matchCase && matchVariants)
        return key;

    char16_t *data = reinterpret_cast<char16_t *>(key.data());
    const int size = key.size();
    int i = 0;
    while (i < size) {
        const int step = matchCase ? 1 : lowerCodePoint(data, i, size);
        if (!matchVariants)
            data[i] = foldVariant(data[i]);
        i += step;
    }
    return key;
}
