// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_FORMNOTICE_H
#define KIVO_FORMNOTICE_H

#include "document/textfile.h"

#include <QString>

// What the message bar says of the file at `path`, read in `encoding` and
// `form`: what saving it will change of its form, and, when it is
// `binaryLike`, that it is no text and opens read-only, and whether saving it
// keeps its bytes. Empty when there is nothing to say.
QString fileFormNotice(const QString &path, TextEncoding encoding, const FileForm &form, bool binaryLike);

#endif
