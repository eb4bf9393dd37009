// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/editorfont.h"

#include <QStringList>
#include <QVariant>

namespace {

bool isUsablePointSize(qreal points)
{
    // Written so that a NaN size fails too.
    return points >= 1 && points <= 500;
}

bool isUsableEditorFont(const QFont &font)
{
    return !font.family().isEmpty() && isUsablePointSize(font.pointSizeF());
}

// The fields that QFont::fromString() would not take as they are: it keeps
// its default size for a size that is not a positive number or is missing,
// and its default family, with a warning, for an empty one.
bool namesFamilyAndUsableSize(const QString &description)
{
    const QString trimmed = description.trimmed();
    bool isNumber = false;
    const qreal points = trimmed.section(QLatin1Char(','), 1, 1).toDouble(&isNumber);
    return !trimmed.section(QLatin1Char(','), 0, 0).isEmpty() && isNumber && isUsablePointSize(points);
}

} // namespace

std::optional<QFont> storedEditorFont(const QVariant &stored)
{
    QFont font;
    if (stored.userType() == QMetaType::QFont) {
        font = stored.value<QFont>();
    } else if (stored.userType() == QMetaType::QString) {
        const QString description = stored.toString();
        if (!namesFamilyAndUsableSize(description) || !font.fromString(description))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!isUsableEditorFont(font))
        return std::nullopt;
    return font;
}
