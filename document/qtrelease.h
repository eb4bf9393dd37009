// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_QTRELEASE_H
#define KIVO_QTRELEASE_H

#include <QByteArray>
#include <QtGlobal>

// The one release of Qt whose private structures the program reads and
// writes directly, for speed: the document build and the paragraph analysis.
// Built with the headers of another release, that code is left out; run with
// another release than it was built with, it is not used. The toolkit's
// public ways are taken instead.
#define KIVO_PRIVATE_QT_RELEASE QT_VERSION_CHECK(5, 15, 8)

// Whether the Qt this process runs with is the release it was built with.
inline bool runsOnTheQtItWasBuiltWith()
{
    return qstrcmp(qVersion(), QT_VERSION_STR) == 0;
}

#endif
