// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_PLAINTEXTEDITOR_H
#define KIVO_PLAINTEXTEDITOR_H

#include <QTextEdit>

class SpellingInView;

// The main window's editor: a text edit that gives and takes plain text only,
// straight from and into the document, and tells before the
// user's typing, pasting or dropping changes the text.
class PlainTextEditor : public QTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEditor(QWidget *parent = nullptr);

    // The name of the invisible character whose mark is at `point` of the
    // view, while the layout marks them; empty where there is none.
    QString invisibleCharacterAt(const QPoint &point) const;

    // The spelling check whose suggestions the context menu offers.
    void setSpelling(SpellingInView *spelling) { this->spelling = spelling; }
    // The context menu for `point` of the view: the toolkit's own, with the
    // suggestions for a misspelt word there above it.
    QMenu *contextMenuAt(const QPoint &point);

signals:
    // The user is about to change the text through the editor itself.
    void aboutToEdit();

protected:
    bool viewportEvent(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SpellingInView *spelling = nullptr; // a child of the editor's
};

#endif
