// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_BIDIFORMATTING_H
#define KIVO_BIDIFORMATTING_H

#include <QChar>

// The explicit formatting characters of the bidi algorithm, as the layout and
// the paragraph analysis both tell them apart.
enum class BidiFormatting {
    None,
    Embedding,          // LEFT-TO-RIGHT and RIGHT-TO-LEFT EMBEDDING
    Override,           // LEFT-TO-RIGHT and RIGHT-TO-LEFT OVERRIDE
    PopFormatting,      // POP DIRECTIONAL FORMATTING
    Isolate,            // LEFT-TO-RIGHT and RIGHT-TO-LEFT ISOLATE
    FirstStrongIsolate, // FIRST STRONG ISOLATE, whose direction is that of its content
    PopIsolate,         // POP DIRECTIONAL ISOLATE
};

inline BidiFormatting bidiFormattingOf(QChar c)
{
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
        return BidiFormatting::Embedding;
    case QChar::DirLRO:
    case QChar::DirRLO:
        return BidiFormatting::Override;
    case QChar::DirPDF:
        return BidiFormatting::PopFormatting;
    case QChar::DirLRI:
    case QChar::DirRLI:
        return BidiFormatting::Isolate;
    case QChar::DirFSI:
        return BidiFormatting::FirstStrongIsolate;
    case QChar::DirPDI:
        return BidiFormatting::PopIsolate;
    default:
        return BidiFormatting::None;
    }
}

// Whether an embedding, override or isolate opens a right-to-left level.
inline bool opensRightToLeft(QChar c)
{
    const QChar::Direction direction = c.direction();
    return direction == QChar::DirRLE || direction == QChar::DirRLO || direction == QChar::DirRLI;
}

// How the character opens (1) or closes (-1) a level of embedding, override
// or isolate.
inline int embeddingStep(QChar c)
{
    switch (bidiFormattingOf(c)) {
    case BidiFormatting::Embedding:
    case BidiFormatting::Override:
    case BidiFormatting::Isolate:
    case BidiFormatting::FirstStrongIsolate:
        return 1;
    case BidiFormatting::PopFormatting:
    case BidiFormatting::PopIsolate:
        return -1;
    case BidiFormatting::None:
        break;
    }
    return 0;
}

#endif
