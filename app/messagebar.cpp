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
    text->setText(message);
    show();
}

void MessageBar::clearMessage()
{
    text->clear();
    hide();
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
