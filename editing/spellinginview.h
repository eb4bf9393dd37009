// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SPELLINGINVIEW_H
#define KIVO_SPELLINGINVIEW_H

#include "editing/spellchecker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QMenu;
class QTextBlock;
class QTextCursor;
class QTextEdit;

// Checks the spelling of what an editor shows, and only that: the paragraphs
// in view, and of a long one the part in view. It runs a moment after the
// view is painted, off the path of the keystroke that changed the text, and
// keeps what it found with each paragraph (ParagraphSpelling), which the
// editor's layout underlines.
class SpellingInView : public QObject
{
    Q_OBJECT

public:
    SpellingInView(QTextEdit *editor, SpellChecker *checker);

    bool isOn() const { return on; }
    void setOn(bool on);
    ArabicScriptChoice arabicScript() const { return choice; }
    void setArabicScript(ArabicScriptChoice choice);

    // Checks what is in view now, rather than in a moment.
    void checkShown();

    // Adds, above the rest of `menu`, the suggestions for the misspelling at
    // `cursor`, and Add to Dictionary and Ignore; nothing where there is none.
    void addSuggestions(QMenu *menu, const QTextCursor &cursor);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void checkSoon();
    bool checkParagraph(const QTextBlock &block, int from, int to);
    void recheckAll();

    QPointer<QTextEdit> editor;
    QPointer<SpellChecker> checker;
    QTimer soon;
    bool on = false;
    ArabicScriptChoice choice = ArabicScriptChoice::Automatic;
    int generation = 1;
};

#endif
