#ifndef KIVO_SETTINGSSTORE_H
#define KIVO_SETTINGSSTORE_H

#include <QString>

// The names under which the toolkit's native settings store keeps what the
// program remembers between runs; changing them loses every user's settings.
inline QString settingsOrganisation()
{
    return QStringLiteral("Benthicore");
}

inline QString settingsApplication()
{
    return QStringLiteral("Kivo");
}

#endif
