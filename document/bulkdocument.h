// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

class QChar;
class QString;
class QTextDocument;

// Fills `document` with `text` as QTextCursor::insertText would fill it, but
// in time linear in the text: the document's text buffer and its fragment and
// block trees are built directly, in position order, already balanced. In the
// buffer a paragraph separator takes the place of each line end, which
// insertText leaves there unread: it holds the document's raw text, in order,
// a character less for each paragraph. Only a
// fresh document qualifies (one empty paragraph, undo off, no layout, no
// cursor, no paragraph limit), and only with the toolkit release this was
// written for; otherwise, or when a first check on a small text finds the two
// ways differ, it returns false and leaves the document as it was.
bool buildPlainDocument(QTextDocument *document, const QString &text);

// The same, taking the text: with room after it for one more character it
// becomes the document's buffer, else it is freed once the buffer holds a
// copy. `paragraphLengths` gets the
// length of each of the document's paragraphs, its end counted, as
// QTextBlock::length() gives it. When this returns false, the text and the
// document are as they were.
bool buildPlainDocument(QTextDocument *document, QString &&text, QVector<int> *paragraphLengths);

// Copies the document's raw text (as toRawText() gives it) from `from` up to
// `to` to `out`. Several threads may copy from one document at once, while no
// thread changes it. `Fastest` reads the toolkit's own structures, where the
// release is the one this was written for; `Public` goes through its
// paragraphs, as every release allows.
enum class RawTextPath { Fastest, Public };
void copyRawText(const QTextDocument &document, int from, int to, QChar *out,
                 RawTextPath path = RawTextPath::Fastest);

// The document's raw text where it stands, when the document is as
// buildPlainDocument left it; null otherwise. It stays while the document
// does not change.
const QChar *rawTextInPlace(const QTextDocument &document);

// Inserts `text` into `document` through a cursor, in one edit block as
// QTextDocument::setPlainText does: what buildPlainDocument builds at once.
void typeIn(QTextDocument *document, const QString &text);

// Whether buildPlainDocument can work here: the toolkit it runs with is the one
// it was built for and a small text built both ways gave the same document.
bool bulkBuildAvailable();

// How the structure of two documents differs (every fragment with its size,
// text and format, every block with its size, format and revision, the format
// table, the document's revision and counts), or nothing when it does not.
QString structuralDifference(const QTextDocument &a, const QTextDocument &b);

// What breaks the invariants of a document's fragment and block trees (links,
// red-black colouring, the sizes kept for the left subtrees, node counts), or
// nothing when all hold.
QString treeFault(const QTextDocument &document);
