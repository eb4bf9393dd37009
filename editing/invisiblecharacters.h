// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_INVISIBLECHARACTERS_H
#define KIVO_INVISIBLECHARACTERS_H

#include <QChar>
#include <QPair>
#include <QString>

class QTextLine;

// The characters of a text that show nothing of their own, or only space, but
// change how it reads: the joiners, the directional marks, the explicit
// embeddings, overrides and isolates, the no-break spaces, tabs and line
// separators. The editor can draw a mark for each.
enum class InvisibleKind {
    None,
    NonJoiner,          // ZERO WIDTH NON-JOINER
    Joiner,             // ZERO WIDTH JOINER
    LeftToRightMark,
    RightToLeftMark,
    ArabicLetterMark,
    LeftToRightOpener,  // LEFT-TO-RIGHT EMBEDDING and OVERRIDE
    RightToLeftOpener,  // RIGHT-TO-LEFT EMBEDDING and OVERRIDE
    LeftToRightIsolate,
    RightToLeftIsolate,
    FirstStrongIsolate,
    PopFormatting,      // POP DIRECTIONAL FORMATTING
    PopIsolate,         // POP DIRECTIONAL ISOLATE
    NoBreakSpace,
    NarrowNoBreakSpace,
    Tab,
    LineSeparator,
};

InvisibleKind invisibleKindOf(QChar c);

// Where across `line` the mark of the character of `kind` at `position`
// stands: over the room it takes, or, having none, where the next character
// begins. A tab's room reaches to the nearest edge of a character from `from`
// to `to` on the side the line, right to left or not, runs to.
QPair<qreal, qreal> spanOfMark(const QTextLine &line, int position, InvisibleKind kind, bool rightToLeft, int from,
                               int to);

// "U+200C ZERO WIDTH NON-JOINER" for such a character, in the interface's
// language; empty for any other.
QString invisibleCharacterName(QChar c);

#endif
