// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/plaintexteditor.h"

#include "editing/editorlayout.h"
#include "editing/invisiblecharacters.h"
#include "editing/spellinginview.h"
#include "search/searchcache.h"

#include <QHelpEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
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

QMenu *PlainTextEditor::contextMenuAt(const QPoint &point)
{
    QMenu *menu = createStandardContextMenu(point);
    if (spelling)
        spelling->addSuggestions(menu, cursorForPosition(point));
    return menu;
}

// The menu's Cut, Paste and Delete, and its suggestions, reach the text past
// this class.
void PlainTextEditor::contextMenuEvent(QContextMenuEvent *event)
{
    emit aboutToEdit();
    QMenu *menu = contextMenuAt(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QString PlainTextEditor::invisibleCharacterAt(const QPoint &point) const
{
    const auto *layout = qobject_cast<const EditorLayout *>(document()->documentLayout());
    if (!layout || !layout->marksInvisibleCharacters())
        return QString();
    const QTextCursor hit = cursorForPosition(point);
    const QTextBlock block = hit.block();
    const QTextLine line = block.layout()->lineForTextPosition(hit.positionInBlock());
    if (!line.isValid())
        return QString();
    const QPointF inDocument = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal lineTop = layout->blockBoundingRect(block).top() + line.y();
    if (inDocument.y() < lineTop || inDocument.y() >= lineTop + line.height())
        return QString();
    const qreal x = inDocument.x() - block.layout()->position().x();
    // A mark stands over its character, or where one without width stands:
    // a few pixels either way.
    constexpr qreal reach = 4;
    for (int position : {hit.positionInBlock(), hit.positionInBlock() - 1, hit.positionInBlock() + 1}) {
        if (position < line.textStart() || position >= line.textStart() + line.textLength())
            continue;
        const QChar c = document()->characterAt(block.position() + position);
        const InvisibleKind kind = invisibleKindOf(c);
        if (kind == InvisibleKind::None)
            continue;
        constexpr int nearby = 256; // characters either way that may stand beside a tab
        const bool rightToLeft = block.layout()->textOption().textDirection() == Qt::RightToLeft;
        const QPair<qreal, qreal> span =
            spanOfMark(line, position, kind, rightToLeft, qMax(line.textStart(), position - nearby),
                       qMin(line.textStart() + line.textLength(), position + nearby));
        if (x >= span.first - reach && x <= span.second + reach)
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
