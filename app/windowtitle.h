// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_WINDOWTITLE_H
#define KIVO_WINDOWTITLE_H

#include <QString>

// Whether the document holds changes that closing it would lose: it is
// modified, and not both untitled and empty.
bool hasUnsavedChanges(bool modified, const QString &currentFile, bool hasText);

// The main window's title: an optional "*", the document's name and " - Kivo".
// The mark shows when the document has unsaved changes.
QString composeWindowTitle(bool modified, const QString &currentFile, bool hasText, bool fullAddress);

// QWidget::setWindowTitle reads "[*]" as the place of the modified indicator;
// doubling it makes the toolkit show a file name that holds it as it is.
QString escapeTitlePlaceholder(const QString &title);

#endif
