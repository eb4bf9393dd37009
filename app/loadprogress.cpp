// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/loadprogress.h"

#include "app/embeddedtext.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

// Drives a strip laid over the editor with a single-shot timer: begin() arms it, showNow() puts
// the strip up when it fires or when called directly, and end() disarms it and hides the strip.
constexpr int showAfterMs = 500;

} // namespace

LoadProgress::LoadProgress(QAbstractScrollArea *editor)
    : QWidget(editor)
    , label(new QLabel(this))
    , bar(new QProgressBar(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(label, 1);
    layout->addWidget(bar, 1);
    bar->setTextVisible(false);
    bar->setMaximumHeight(label->sizeHint().height());
    hide();
    delay.setSingleShot(true);
    delay.setInterval(showAfterMs);
    connect(&delay, &QTimer::timeout, this, &LoadProgress::showNow);
    editor->installEventFilter(this);
}

QString LoadProgress::loadingMessage(const QString &path)
{
    return tr("Loading %1\u2026").arg(isolated(QFileInfo(path).fileName()));
}

void LoadProgress::begin(const QString &path)
{
    label->setText(loadingMessage(path));
    setPercent(-1);
    // Starting a running timer restarts it, so a second begin() counts the delay afresh.
    delay.start();
}

void LoadProgress::setPercent(int percent)
{
    // A bar without a range shows that work goes on without saying how much.
    bar->setRange(0, percent < 0 ? 0 : 100);
    bar->setValue(qMax(0, percent));
    // repaint() draws at once, without waiting for the event loop, which a load may be holding up.
    if (isVisible())
        repaint();
}

// Called ahead of the timer, it leaves the timer running; the later firing merely places and shows
// the strip again.
void LoadProgress::showNow()
{
    placeOverBottomEdge();
    show();
    raise();
    repaint();
}

void LoadProgress::end()
{
    // Otherwise a load over within the delay would still bring the strip up afterwards.
    delay.stop();
    hide();
}

bool LoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        placeOverBottomEdge();
    return QWidget::eventFilter(watched, event);
}

// Over the text, beside the scroll bars.
void LoadProgress::placeOverBottomEdge()
{
    const auto *editor = static_cast<QAbstractScrollArea *>(parentWidget());
    const QRect text = editor->viewport()->geometry();
    // In a text area with top 0 and height 300, bottom() is 299; a strip 24 high starts at 276 and
    // covers 276 to 299.
    const int height = qMin(sizeHint().height(), text.height());
    setGeometry(text.left(), text.bottom() + 1 - height, text.width(), height);
}
