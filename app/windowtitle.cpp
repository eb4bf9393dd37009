#include "app/windowtitle.h"

#include <QFileInfo>

QString composeWindowTitle(bool modified, const QString &currentFile, bool hasText, bool fullAddress)
{
    QString name;
    if (currentFile.isEmpty())
        name = QStringLiteral("Untitled");
    else if (fullAddress)
        name = QFileInfo(currentFile).filePath();
    else
        name = QFileInfo(currentFile).fileName();

    const bool showMark = modified && (!currentFile.isEmpty() || hasText);
    return (showMark ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - Kivo");
}

QString escapeTitlePlaceholder(const QString &title)
{
    QString escaped = title;
    escaped.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return escaped;
}
