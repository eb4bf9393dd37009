// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_LOADPROGRESS_H
#define KIVO_LOADPROGRESS_H

#include <QTimer>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QAbstractScrollArea;
class QLabel;
class QProgressBar;
QT_END_NAMESPACE

// A strip over the bottom edge of the editor that shows how far the loading of
// a file has come. It appears only when a load lasts longer than half a second.
class LoadProgress : public QWidget
{
    Q_OBJECT

public:
    explicit LoadProgress(QAbstractScrollArea *editor);

    // What the strip says while the file `path` loads.
    static QString loadingMessage(const QString &path);

    // A load of the file `path` has begun.
    void begin(const QString &path);
    // `percent` of the text is in; -1 while the file is being read.
    void setPercent(int percent);
    // Shows the strip now, as a command waits for the load.
    void showNow();
    void end();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverBottomEdge();

    QLabel *label;
    QProgressBar *bar;
    QTimer delay;
};

#endif
