// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/invisiblecharacters.h"

#include "editing/textlines.h"

#include <QCoreApplication>

#include <iterator>

namespace {

struct Invisible
{
    // One UTF-16 unit is enough: the table holds no character past U+FFFF, so a single QChar can
    // be compared with it.
    char16_t code;
    InvisibleKind kind;
    const char *name; // Unicode's name, for the translation of the tool tip
};

// Each code stands here once, the lowest first and the highest last; invisibleKindOf() repeats the
// table's bounds and its large gap, so a code added outside them must widen its test too.
// Embeddings and overrides share a kind but keep names of their own. QT_TRANSLATE_NOOP only marks
// a name for translation, which happens in invisibleCharacterName() under the same context,
// "InvisibleCharacters".
const Invisible invisibles[] = {
    {0x0009, InvisibleKind::Tab, QT_TRANSLATE_NOOP("InvisibleCharacters", "CHARACTER TABULATION")},
    {0x00A0, InvisibleKind::NoBreakSpace, QT_TRANSLATE_NOOP("InvisibleCharacters", "NO-BREAK SPACE")},
    {0x061C, InvisibleKind::ArabicLetterMark, QT_TRANSLATE_NOOP("InvisibleCharacters", "ARABIC LETTER MARK")},
    {0x200C, InvisibleKind::NonJoiner, QT_TRANSLATE_NOOP("InvisibleCharacters", "ZERO WIDTH NON-JOINER")},
    {0x200D, InvisibleKind::Joiner, QT_TRANSLATE_NOOP("InvisibleCharacters", "ZERO WIDTH JOINER")},
    {0x200E, InvisibleKind::LeftToRightMark, QT_TRANSLATE_NOOP("InvisibleCharacters", "LEFT-TO-RIGHT MARK")},
    {0x200F, InvisibleKind::RightToLeftMark, QT_TRANSLATE_NOOP("InvisibleCharacters", "RIGHT-TO-LEFT MARK")},
    {0x2028, InvisibleKind::LineSeparator, QT_TRANSLATE_NOOP("InvisibleCharacters", "LINE SEPARATOR")},
    {0x202A, InvisibleKind::LeftToRightOpener, QT_TRANSLATE_NOOP("InvisibleCharacters", "LEFT-TO-RIGHT EMBEDDING")},
    {0x202B, InvisibleKind::RightToLeftOpener, QT_TRANSLATE_NOOP("InvisibleCharacters", "RIGHT-TO-LEFT EMBEDDING")},
    {0x202C, InvisibleKind::PopFormatting, QT_TRANSLATE_NOOP("InvisibleCharacters", "POP DIRECTIONAL FORMATTING")},
    {0x202D, InvisibleKind::LeftToRightOpener, QT_TRANSLATE_NOOP("InvisibleCharacters", "LEFT-TO-RIGHT OVERRIDE")},
    {0x202E, InvisibleKind::RightToLeftOpener, QT_TRANSLATE_NOOP("InvisibleCharacters", "RIGHT-TO-LEFT OVERRIDE")},
    {0x202F, InvisibleKind::NarrowNoBreakSpace, QT_TRANSLATE_NOOP("InvisibleCharacters", "NARROW NO-BREAK SPACE")},
    {0x2066, InvisibleKind::LeftToRightIsolate, QT_TRANSLATE_NOOP("InvisibleCharacters", "LEFT-TO-RIGHT ISOLATE")},
    {0x2067, InvisibleKind::RightToLeftIsolate, QT_TRANSLATE_NOOP("InvisibleCharacters", "RIGHT-TO-LEFT ISOLATE")},
    {0x2068, InvisibleKind::FirstStrongIsolate, QT_TRANSLATE_NOOP("InvisibleCharacters", "FIRST STRONG ISOLATE")},
    {0x2069, InvisibleKind::PopIsolate, QT_TRANSLATE_NOOP("InvisibleCharacters", "POP DIRECTIONAL ISOLATE")},
};

// Goes through the table in turn and returns a pointer into it, which stays valid as the table is
// static; null for a character that is not listed.
const Invisible *find(QChar c)
{
    for (const Invisible &invisible : invisibles) {
        if (invisible.code == c.unicode())
            return &invisible;
    }
    return nullptr;
}

} // namespace

InvisibleKind invisibleKindOf(QChar c)
{
    // Most characters are letters and spaces: out of the table's range.
    if (c.unicode() < 0x0009 || (c.unicode() > 0x00A0 && c.unicode() < 0x061C) || c.unicode() > 0x2069)
        return InvisibleKind::None;
    // What passes the test above may still not be listed: "a" (U+0061) lies between the tab and
    // the no-break space, is searched for and comes out as None, while a Hebrew letter such as
    // U+05D0 falls in the gap and never gets here.
    const Invisible *invisible = find(c);
    return invisible ? invisible->kind : InvisibleKind::None;
}

QPair<qreal, qreal> spanOfMark(const QTextLine &line, int position, InvisibleKind kind, bool rightToLeft, int from,
                               int to)
{
    // Only a tab uses `rightToLeft`, `from` and `to`; for the other kinds they are ignored.
    if (kind == InvisibleKind::Tab)
        return spanOfTab(line, position, rightToLeft, from, to);
    // None stands for an ordinary character, which has a width like the no-break spaces. The
    // joiners, directional characters and the line separator are passed on as taking no space.
    const bool takesSpace = kind == InvisibleKind::NoBreakSpace || kind == InvisibleKind::NarrowNoBreakSpace
                            || kind == InvisibleKind::None;
    return spanOfCharacter(line, position, takesSpace);
}

QString invisibleCharacterName(QChar c)
{
    const Invisible *invisible = find(c);
    if (!invisible)
        return QString();
    // The code is padded to four hexadecimal digits, so a tab gives "U+0009". Capitals are made
    // before the name goes in: "200c" becomes "200C", while the translated name keeps its own
    // case.
    return QStringLiteral("U+%1 %2")
        .arg(uint(invisible->code), 4, 16, QLatin1Char('0'))
        .toUpper()
        .arg(QCoreApplication::translate("InvisibleCharacters", invisible->name));
}
