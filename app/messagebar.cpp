// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"

#include "app/embeddedtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Shows one message at a time, with a button for each action that comes with it. The showMessage()
// overloads all end in the one taking a vector, which removes the former buttons before it builds
// new ones. A click reaches runAction() as an index into `actions`, so the buttons and that vector
// have to change together.
MessageBar::MessageBar(QWidget *parent)
    : QFrame(parent)
    , text(new QLabel(this))
    , row(new QHBoxLayout(this))
    , closeButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("messageBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFocusPolicy(Qt::NoFocus);
    text->setForegroundRole(QPalette::ToolTipText);

    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    connect(closeButton, &QToolButton::clicked, this, &MessageBar::clearMessage);

    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(text, 1);
    row->addWidget(closeButton, 0, Qt::AlignTop);
    hide();
}

void MessageBar::showMessage(const QString &message)
{
    showMessage(message, QString(), nullptr);
}

void MessageBar::showMessage(const QString &message, const QString &actionText, std::function<void()> run)
{
    QVector<MessageAction> one;
    // An empty function gets no button, which is how the overload with text alone ends up with an
    // empty vector.
    if (run)
        one.append({actionText, std::move(run)});
    showMessage(message, one);
}

void MessageBar::showMessage(const QString &message, const QVector<MessageAction> &newActions)
{
    removeActionButtons();
    // Kept without the direction marks, so that message() returns the text as it was passed in.
    shown = message;
    text->setText(inInterfaceDirection(message));
    actions = newActions;
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("messageAction"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setText(actions.at(i).text);
        connect(button, &QToolButton::clicked, this, [this, i] { runAction(i); });
        // The close button stays last: with only the text and it in the row, the first action goes
        // in at 1, the next at 2.
        row->insertWidget(row->count() - 1, button, 0, Qt::AlignTop);
        actionButtons.append(button);
    }
    show();
}

void MessageBar::removeActionButtons()
{
    // A button may be the one whose click is being handled.
    for (QToolButton *button : qAsConst(actionButtons)) {
        button->hide();
        // Until the event loop deletes it, the button is still a child; without its name, a lookup
        // of "messageAction" passes it over.
        button->setObjectName(QString());
        button->deleteLater();
    }
    actionButtons.clear();
    actions.clear();
}

void MessageBar::clearMessage()
{
    shown.clear();
    text->clear();
    removeActionButtons();
    hide();
}

void MessageBar::runAction(int index)
{
    // Copied first, since clearMessage() empties `actions`. The bar is cleared before the call, so
    // a message that `run` itself shows stays up.
    const std::function<void()> run = actions.value(index).run;
    clearMessage();
    if (run)
        run();
}

QString MessageBar::message() const
{
    // isHidden() rather than !isVisible(): a message set before the window is shown counts too.
    return isHidden() ? QString() : shown;
}

void setMessageBoxText(QMessageBox &box, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(inInterfaceDirection(text));
}

QWidget *stackMessageBarOnEditor(MessageBar *bar, QWidget *editor)
{
    // Adding them to the layout makes both widgets children of the container, which has no parent
    // until the caller gives it one.
    auto *container = new QWidget;
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(editor);
    return container;
}
