// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_EMBEDDEDTEXT_H
#define KIVO_EMBEDDEDTEXT_H

#include <QString>

// A message embeds paths, names and numbers that run in a direction of their
// own: a path in a Persian sentence, a Persian file name in an English one.
// Isolated, each keeps its own order inside and leaves the sentence around it
// its own order, so that "/home/x.txt" does not come out as "home/x.txt/" or
// push the words beside it out of place.

// `part` (a name, a number, a character, a reason) isolated in the direction of
// its first strong character.
QString isolated(const QString &part);
// `path`, with the platform's separators, isolated left to right.
QString isolatedPath(const QString &path);
// `url` isolated left to right.
QString isolatedUrl(const QString &url);

// `message` with each of its lines marked to run in the direction of the
// interface's language. Without the mark a line takes the direction of its
// first strong character, left to right in a Persian sentence that starts with
// a path.
QString inInterfaceDirection(const QString &message);

#endif
