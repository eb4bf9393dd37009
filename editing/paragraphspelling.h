// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PARAGRAPHSPELLING_H
#define KIVO_PARAGRAPHSPELLING_H

#include "editing/spellchecker.h"

#include <QTextBlock>
#include <QTextBlockUserData>

// What the spelling check found in a paragraph, kept with the paragraph: the
// misspelt stretches of the part of it that was checked, which hold while
// the paragraph is at the revision it was checked at.
class ParagraphSpelling : public QTextBlockUserData
{
public:
    int revision = -1;
    int generation = 0; // of the checker's words: added and ignored ones change it
    int checkedFrom = 0; // the part checked, in the paragraph's positions
    QString checkedText;
    QVector<Misspelling> misspellings; // positions in checkedText

    // The spelling of `block`, when it was checked as it is now.
    static const ParagraphSpelling *current(const QTextBlock &block)
    {
        const auto *spelling = static_cast<const ParagraphSpelling *>(block.userData());
        return spelling && spelling->revision == block.revision() ? spelling : nullptr;
    }
};

#endif
