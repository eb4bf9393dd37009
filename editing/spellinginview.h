// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SPELLINGINVIEW_H
#define KIVO_SPELLINGINVIEW_H

#include "editing/spellchecker.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QPointer>
#include <QTimer>

class QMenu;
class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextEdit;

// Checks the spelling of what an editor shows, and only that: the paragraphs
// in view, and of a long one the part in view. It runs a moment after the
// view is painted, off the path of the keystroke that changed the text, and
// keeps what it found with each paragraph (ParagraphSpelling), which the
// editor's layout underlines. The checker's dictionaries are read when the
// first check after the view's first paint needs them.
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
    // What the view showed when it was last checked: a paint of the same,
    // its own repaint or a caret's blink, needs no check.
    struct Shown
    {
        const QTextDocument *document = nullptr;
        int revision = -1;
        QPoint scrolled;
        QSize size;
        QSizeF laidOut; // the document's size, which a new layout mode changes
        int generation = 0;
        bool operator==(const Shown &other) const
        {
            return document == other.document && revision == other.revision && scrolled == other.scrolled
                   && size == other.size && laidOut == other.laidOut && generation == other.generation;
        }
    };
    Shown shownNow() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void checkSoon();
    bool checkParagraph(const QTextBlock &block, int from, int to);
    void recheckAll();

    QPointer<QTextEdit> editor;
    QPointer<SpellChecker> checker;
    QTimer soon;
    bool on = false;
    bool viewPainted = false;
    ArabicScriptChoice choice = ArabicScriptChoice::Automatic;
    int generation = 1;
    Shown checked;
};

#endif
