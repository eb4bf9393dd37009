// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messagebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

MessageBar::MessageBar(QWidget *parent)
    : QFrame(parent)
    , text(new QLabel(this))
    , row(new QHBoxLayout(this))
    , actionButton(new QToolButton(this))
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

    actionButton->setObjectName(QStringLiteral("messageAction"));
    actionButton->setFocusPolicy(Qt::NoFocus);
    actionButton->hide();
    connect(actionButton, &QToolButton::clicked, this, &MessageBar::runAction);

    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    connect(closeButton, &QToolButton::clicked, this, &MessageBar::clearMessage);

    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(text, 1);
    row->addWidget(actionButton, 0, Qt::AlignTop);
    row->addWidget(closeButton, 0, Qt::AlignTop);
    hide();
}

void MessageBar::showMessage(const QString &message)
{
    showMessage(message, QString(), nullptr);
}

void MessageBar::showMessage(const QString &message, const QString &actionText, std::function<void()> run)
{
    text->setText(message);
    action = std::move(run);
    actionButton->setText(actionText);
    actionButton->setVisible(bool(action));
    show();
}

void MessageBar::clearMessage()
{
    text->clear();
    action = nullptr;
    actionButton->hide();
    hide();
}

void MessageBar::runAction()
{
    const std::function<void()> run = action;
    clearMessage();
    if (run)
        run();
}

QString MessageBar::message() const
{
    return isHidden() ? QString() : text->text();
}

QWidget *stackMessageBarOnEditor(MessageBar *bar, QWidget *editor)
{
    auto *container = new QWidget;
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(editor);
    return container;
}
