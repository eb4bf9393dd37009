// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/spellinginview.h"

#include "editing/paragraphspelling.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// Paragraphs longer than this are checked only around what is in view.
constexpr int checkedWhole = 20000;
// Beyond the view's first and last characters, enough to take in the words
// cut by its edges.
constexpr int aroundView = 200;

// The text of the paragraph `block` from `from` to `to`, read from the
// document without copying the rest of a long paragraph.
QString textOf(const QTextBlock &block, int from, int to)
{
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + from);
    cursor.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QAction *separatorIn(QMenu *menu)
{
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    return separator;
}

} // namespace

SpellingInView::SpellingInView(QTextEdit *editor, SpellChecker *checker)
    : QObject(editor)
    , editor(editor)
    , checker(checker)
{
    soon.setSingleShot(true);
    // Long enough for a burst of keys to end first, short enough to look at once.
    soon.setInterval(50);
    connect(&soon, &QTimer::timeout, this, &SpellingInView::checkShown);
    connect(checker, &SpellChecker::loaded, this, &SpellingInView::recheckAll);
    editor->viewport()->installEventFilter(this);
}

void SpellingInView::setOn(bool turnedOn)
{
    on = turnedOn;
    if (on)
        checkSoon();
}

void SpellingInView::setArabicScript(ArabicScriptChoice arabicScript)
{
    if (arabicScript == choice)
        return;
    choice = arabicScript;
    recheckAll();
}

// Every paragraph's spelling is to be found anew: the dictionaries were read,
// or a word was added or ignored.
void SpellingInView::recheckAll()
{
    ++generation;
    checkSoon();
}

SpellingInView::Shown SpellingInView::shownNow() const
{
    const QTextDocument *document = editor->document();
    return Shown{document, document->revision(),
                 QPoint(editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value()),
                 editor->viewport()->size(), document->documentLayout()->documentSize(), generation};
}

bool SpellingInView::eventFilter(QObject *watched, QEvent *event)
{
    // While the editor is taken down its view still gets events, and it is no
    // longer an editor to ask: only a paint, which then never comes, asks it.
    if (event->type() == QEvent::Paint) {
        viewPainted = true;
        if (on && editor && !(shownNow() == checked))
            checkSoon();
    }
    return QObject::eventFilter(watched, event);
}

void SpellingInView::checkSoon()
{
    if (on && !soon.isActive())
        soon.start();
}

void SpellingInView::checkShown()
{
    if (!on || !editor || !checker)
        return;
    if (!checker->isLoaded()) {
        // Reading the dictionaries keeps several cores busy for tenths of a
        // second: begun with the window, it would delay the first paint of a
        // file opened at start-up. A check asked for before that paint starts
        // nothing; the paint asks again.
        if (viewPainted)
            checker->startReading();
        return;
    }
    checked = shownNow();
    QWidget *view = editor->viewport();
    const QAbstractTextDocumentLayout *layout = editor->document()->documentLayout();
    const QTextCursor first = editor->cursorForPosition(QPoint(0, 0));
    const QTextCursor last = editor->cursorForPosition(QPoint(view->width(), view->height()));
    const int top = editor->verticalScrollBar()->value();
    bool found = false;
    for (QTextBlock block = first.block(); block.isValid(); block = block.next()) {
        const QRectF place = layout->blockBoundingRect(block);
        if (place.top() - top > view->height())
            break;
        int from = 0;
        int to = block.length() - 1;
        if (to > checkedWhole) {
            const int shownFrom = block == first.block() ? first.positionInBlock() : 0;
            const int shownTo = block == last.block() ? last.positionInBlock() : to;
            from = qMax(0, qMin(shownFrom, shownTo) - aroundView);
            to = qMin(to, qMax(shownFrom, shownTo) + aroundView);
        }
        found = checkParagraph(block, from, to) || found;
    }
    if (found)
        view->update();
}

// Returns whether what the paragraph's spelling shows changed.
bool SpellingInView::checkParagraph(const QTextBlock &block, int from, int to)
{
    const ParagraphSpelling *known = ParagraphSpelling::current(block);
    if (known && known->generation == generation && known->checkedFrom <= from
        && known->checkedFrom + known->checkedText.size() >= to)
        return false;
    auto *spelling = new ParagraphSpelling;
    spelling->revision = block.revision();
    spelling->generation = generation;
    spelling->checkedFrom = from;
    spelling->checkedText = textOf(block, from, to);
    spelling->misspellings = checker->misspellingsIn(spelling->checkedText, choice);
    const bool changed = (known ? known->misspellings.size() : 0) != spelling->misspellings.size()
                         || !spelling->misspellings.isEmpty();
    QTextBlock(block).setUserData(spelling);
    return changed;
}

void SpellingInView::addSuggestions(QMenu *menu, const QTextCursor &cursor)
{
    if (!on || !checker)
        return;
    const QTextBlock block = cursor.block();
    const ParagraphSpelling *spelling = ParagraphSpelling::current(block);
    if (!spelling)
        return;
    const int at = cursor.positionInBlock() - spelling->checkedFrom;
    const auto misspelt = std::find_if(spelling->misspellings.cbegin(), spelling->misspellings.cend(),
                                       [at](const Misspelling &m) { return at >= m.position && at <= m.position + m.length; });
    if (misspelt == spelling->misspellings.cend())
        return;
    const Misspelling misspelling = *misspelt;
    const QString word = spelling->checkedText.mid(misspelling.position, misspelling.length);
    const int base = block.position() + spelling->checkedFrom;
    QAction *before = menu->actions().value(0);
    const auto insert = [menu, &before](QAction *action) { menu->insertAction(before, action); };
    const QVector<Replacement> suggestions = checker->suggestionsFor(spelling->checkedText, misspelling);
    QPointer<QTextEdit> edit = editor;
    for (const Replacement &replacement : suggestions) {
        // The dictionary may offer the word as it stands, where only its form
        // with a non-joiner is wanted.
        if (replacement.text == spelling->checkedText.mid(replacement.position, replacement.length))
            continue;
        auto *action = new QAction(replacement.text, menu);
        connect(action, &QAction::triggered, this, [edit, base, replacement] {
            if (!edit)
                return;
            QTextCursor change(edit->document());
            change.setPosition(base + replacement.position);
            change.setPosition(base + replacement.position + replacement.length, QTextCursor::KeepAnchor);
            change.insertText(replacement.text);
            edit->setTextCursor(change);
        });
        insert(action);
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(tr("No Suggestions"), menu);
        none->setEnabled(false);
        insert(none);
    }
    insert(separatorIn(menu));
    auto *add = new QAction(tr("Add to Dictionary"), menu);
    connect(add, &QAction::triggered, this, [this, word] {
        if (checker && checker->addToPersonalWords(word))
            recheckAll();
    });
    insert(add);
    auto *ignore = new QAction(tr("Ignore"), menu);
    connect(ignore, &QAction::triggered, this, [this, word] {
        if (checker)
            checker->ignore(word);
        recheckAll();
    });
    insert(ignore);
    insert(separatorIn(menu));
}
