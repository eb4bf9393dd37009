// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/plaintexteditor.h"

#include "editing/editorlayout.h"
#include "editing/invisiblecharacters.h"
#include "search/searchcache.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

namespace {

// Keys that only move the cursor, select or copy leave the text as it is.
bool leavesTextAlone(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return event->matches(QKeySequence::Copy);
    }
}

} // namespace

PlainTextEditor::PlainTextEditor(QWidget *parent)
    : QTextEdit(parent)
{
}

// The toolkit's copy offers the selection as HTML and as an OpenDocument too,
// written out when first asked for (by a paste, or a clipboard manager at
// once): a second or more for a few hundred pages. The plain text is what the
// toolkit's would be.
QMimeData *PlainTextEditor::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(plainTextOfRaw(textCursor().selectedText()));
    return data;
}

// The toolkit first builds a document fragment of the text, which for a
// megabyte costs more than putting it into the document. Inserting it with
// the cursor's format, in one edit, is what that fragment amounts to for plain
// text.
void PlainTextEditor::insertFromMimeData(const QMimeData *source)
{
    emit aboutToEdit();
    if (acceptRichText() || isReadOnly() || !source || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    if (!text.isEmpty()) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(text);
        cursor.endEditBlock();
        setTextCursor(cursor);
    }
    ensureCursorVisible();
}

void PlainTextEditor::keyPressEvent(QKeyEvent *event)
{
    if (!leavesTextAlone(event))
        emit aboutToEdit();
    QTextEdit::keyPressEvent(event);
}

void PlainTextEditor::inputMethodEvent(QInputMethodEvent *event)
{
    emit aboutToEdit();
    QTextEdit::inputMethodEvent(event);
}

// The menu's Cut, Paste and Delete reach the text past this class.
void PlainTextEditor::contextMenuEvent(QContextMenuEvent *event)
{
    emit aboutToEdit();
    QTextEdit::contextMenuEvent(event);
}

QString PlainTextEditor::invisibleCharacterAt(const QPoint &point) const
{
    const auto *layout = qobject_cast<const EditorLayout *>(document()->documentLayout());
    if (!layout || !layout->marksInvisibleCharacters())
        return QString();
    const QTextCursor hit = cursorForPosition(point);
    // A mark stands over its character, or where one without width sits,
    // between the characters on either side: a few pixels either way.
    constexpr int reach = 4;
    for (int position : {hit.position(), hit.position() - 1}) {
        if (position < 0 || position >= document()->characterCount() - 1)
            continue;
        const QChar c = document()->characterAt(position);
        if (invisibleKindOf(c) == InvisibleKind::None)
            continue;
        QTextCursor before(document());
        before.setPosition(position);
        QTextCursor after(document());
        after.setPosition(position + 1);
        const QRect from = cursorRect(before);
        const QRect to = cursorRect(after);
        const int left = qMin(from.left(), to.left()) - reach;
        const int right = qMax(from.left(), to.left()) + reach;
        if (point.x() >= left && point.x() <= right && point.y() >= from.top() && point.y() <= from.bottom())
            return invisibleCharacterName(c);
    }
    return QString();
}

bool PlainTextEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString name = invisibleCharacterAt(help->pos());
        if (name.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), name, viewport());
        return true;
    }
    return QTextEdit::viewportEvent(event);
}
