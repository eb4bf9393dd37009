// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/filedrop.h"

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString FileDropFilter::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            return url.toLocalFile();
    }
    return QString();
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    const QString path = droppedFile(drop->mimeData());
    if (path.isEmpty())
        return QObject::eventFilter(watched, event);
    // A copy, never a move: the file manager must not take the file away.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        emit fileDropped(path);
    return true;
}

void MainWindow::installFileDrops()
{
    auto *filter = new FileDropFilter(this);
    // Queued, so that the question about unsaved changes is not asked while
    // the drag and drop is still going on.
    connect(filter, &FileDropFilter::fileDropped, this, &MainWindow::openDroppedFile, Qt::QueuedConnection);
    ui->textEdit->viewport()->installEventFilter(filter);
    setAcceptDrops(true);
    installEventFilter(filter);
}
