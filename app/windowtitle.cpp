// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowtitle.h"

#include <QCoreApplication>
#include <QFileInfo>

// Turns the document's state into title text; the mark relies on hasUnsavedChanges, so an
// untitled, empty document shows none even when flagged modified.
bool hasUnsavedChanges(bool modified, const QString &currentFile, bool hasText)
{
    return modified && (!currentFile.isEmpty() || hasText);
}

QString composeWindowTitle(bool modified, const QString &currentFile, bool hasText, bool fullAddress)
{
    QString name;
    if (currentFile.isEmpty())
        name = QCoreApplication::translate("MainWindow", "Untitled");
    else if (fullAddress)
        name = QFileInfo(currentFile).filePath();
    else
        name = QFileInfo(currentFile).fileName();

    const QString mark = hasUnsavedChanges(modified, currentFile, hasText) ? QStringLiteral("*") : QString();
    // Mark and name go in through a single arg() call, so a "%1" within a file name stays literal.
    return QCoreApplication::translate("MainWindow", "%1 - Kivo").arg(mark + name);
}

QString escapeTitlePlaceholder(const QString &title)
{
    QString escaped = title;
    // For example, "a[*].txt" becomes "a[*][*].txt".
    escaped.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return escaped;
}
