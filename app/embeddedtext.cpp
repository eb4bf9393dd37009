// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/embeddedtext.h"

#include <QDir>
#include <QGuiApplication>

namespace {

// Adds invisible Unicode direction characters to text meant for display, so a string returned from
// here no longer equals the path, name or message it was made from.
const QChar leftToRightIsolate(0x2066);
const QChar firstStrongIsolate(0x2068);
const QChar popDirectionalIsolate(0x2069);
const QChar leftToRightMark(0x200E);
const QChar rightToLeftMark(0x200F);

} // namespace

QString isolated(const QString &part)
{
    return firstStrongIsolate + part + popDirectionalIsolate;
}

QString isolatedPath(const QString &path)
{
    return isolatedUrl(QDir::toNativeSeparators(path));
}

QString isolatedUrl(const QString &url)
{
    return leftToRightIsolate + url + popDirectionalIsolate;
}

QString inInterfaceDirection(const QString &message)
{
    const QChar mark = QGuiApplication::layoutDirection() == Qt::RightToLeft ? rightToLeftMark : leftToRightMark;
    // Each line is a paragraph of its own to the bidirectional algorithm, so one mark would settle
    // only the first: "a\nb" needs two.
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(mark);
    return lines.join(QLatin1Char('\n'));
}
