// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_FILEDROP_H
#define KIVO_FILEDROP_H

#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

// Watches the widgets it is installed on for files dragged from a file manager:
// it takes such a drag, and reports the file on the drop with fileDropped().
// Every other drag (text above all) goes on to the widget as before.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The first local file (not a folder) that `data` names, or an empty string.
    static QString droppedFile(const QMimeData *data);

signals:
    void fileDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
