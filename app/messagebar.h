// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_MESSAGEBAR_H
#define KIVO_MESSAGEBAR_H

#include <QFrame>

#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
class QMessageBox;
class QToolButton;
QT_END_NAMESPACE

// A thin strip above the editor that tells the user about the document without
// stopping them: what a load found, why a file could not be opened. It never
// takes the keyboard focus, and the user closes it with its close button or
// leaves it be. Hidden while it has nothing to say.
// A button beside the bar's text: clicking it closes the bar and runs `run`.
struct MessageAction
{
    QString text;
    std::function<void()> run;
};

class MessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit MessageBar(QWidget *parent = nullptr);

    // Shows `text` as plain text, in place of whatever the bar said before,
    // each line in the direction of the interface's language.
    void showMessage(const QString &text);
    // The same with a button labelled `actionText` beside it; clicking it
    // closes the bar and runs `action`.
    void showMessage(const QString &text, const QString &actionText, std::function<void()> action);
    // The same with a button for each action, in their order.
    void showMessage(const QString &text, const QVector<MessageAction> &actions);
    // Hides the bar.
    void clearMessage();
    QString message() const;
    // The buttons shown beside the text.
    QVector<MessageAction> messageActions() const { return actions; }

private:
    void runAction(int index);
    void removeActionButtons();

    QString shown;
    QLabel *text;
    QHBoxLayout *row;
    QVector<QToolButton *> actionButtons;
    QToolButton *closeButton;
    QVector<MessageAction> actions;
};

// Sets `text` as the plain text of `box`, each line in the direction of the
// interface's language, as the bar shows its own.
void setMessageBoxText(QMessageBox &box, const QString &text);

// A container holding `bar` above `editor`, to become the window's central widget.
QWidget *stackMessageBarOnEditor(MessageBar *bar, QWidget *editor);

#endif
