// SPDX-License-Identifier: GPL-3.0-or-later
#include "personalwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

// Reads the file once into a set, which each addition then writes back whole.
PersonalWords::PersonalWords(const QString &path)
    : path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Trimming also drops the '\r' of CRLF line ends; the newline ending the file leaves an
        // empty entry, skipped here.
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words.insert(word);
    }
}

bool PersonalWords::add(const QString &word)
{
    words.insert(word);
    QStringList sorted = words.values();
    // A QSet has no fixed order.
    std::sort(sorted.begin(), sorted.end());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = sorted.join(QLatin1Char('\n')).toUtf8() + '\n';
    // After a short write commit() is not reached, so the old file stays.
    return file.write(text) == text.size() && file.commit();
}
