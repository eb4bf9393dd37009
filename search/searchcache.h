// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_SEARCHCACHE_H
#define KIVO_SEARCHCACHE_H

#include <QString>

#include <chrono>
#include <vector>

QT_BEGIN_NAMESPACE
class QTextDocument;
QT_END_NAMESPACE

// Raw text of the document (a selection, say) as its plain text gives it:
// paragraph breaks, line separators and frame marks as line feeds, no-break
// spaces as spaces.
QString plainTextOfRaw(QString raw);

// The search key of the document's plain text (paragraph breaks, line
// separators and the document's frame marks as line feeds, no-break spaces as
// spaces), read from its raw text.
QString searchKeyOfDocument(const QTextDocument &document, bool matchCase, bool matchVariants);

// The same for the plain text from `from` up to `to`.
QString searchKeyOfDocumentRange(const QTextDocument &document, int from, int to, bool matchCase,
                                 bool matchVariants);

// Looks for `pattern`, a key, in the key of the document's plain text, as a
// search of the whole key finds it: forward, the first match at or after
// `from`, else the first of all; backward, the last one that starts before
// `from`, else the last of all. The document is read in pieces of about
// `pieceUnits`, those nearest `from` first and several at once, so that a
// match near `from` is found soon and no key of the whole document is made;
// and a little at a time, so that the window may go on between the turns.
// The document must not change while it is searched.
class DocumentFinder
{
public:
    DocumentFinder(const QTextDocument &document, const QString &pattern, int from, bool forward, bool matchCase,
                   bool matchVariants, int pieceUnits = 1 << 20);
    // Searches on for about `budget` (always some way); true once the
    // result is known.
    bool searchFor(std::chrono::nanoseconds budget);
    // Where the match starts; -1 when there is none.
    int result() const { return match; }

    // Match starts from `from` up to `to`.
    struct Piece
    {
        int from;
        int to;
    };

private:
    bool searchPieces(int end);

    const QTextDocument &document;
    const QString pattern;
    const bool forward;
    const bool matchCase;
    const bool matchVariants;
    const int size; // of the plain text
    std::vector<Piece> pieces;
    std::vector<int> found; // in each piece searched
    int threads = 1;
    int next = 0; // the first piece not yet searched
    int rounds = 2; // of one piece for each thread, in the next run
    int match = -1;
};

// The same, searched to the end at once; -1 when there is no match.
int findInDocument(const QTextDocument &document, const QString &pattern, int from, bool forward, bool matchCase,
                   bool matchVariants, int pieceUnits = 1 << 20);

// Follows the changes of a document after its key was built, as the one
// stretch between an unchanged start and an unchanged end, so that bringing the
// key up to date costs the key of that stretch, however many edits made it.
class KeyChanges
{
public:
    // Nothing has changed since the key was built.
    void reset() { changed = false; }
    bool any() const { return changed; }
    // A change as the document's contentsChange reports it; `characters` is the
    // document's character count after the change.
    void record(int from, int removed, int added, int characters);
    // Makes `key`, the key of the document as it was at the last reset, the key
    // of the document as it is now. False when the recorded changes do not
    // account for the document's length, and the key must be built anew.
    bool apply(QString &key, const QTextDocument &document, bool matchCase, bool matchVariants);

private:
    bool changed = false;
    int unchangedStart = 0;
    int unchangedEnd = 0; // characters, the document's final paragraph end included
};

#endif
