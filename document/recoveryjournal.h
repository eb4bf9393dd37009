// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_RECOVERYJOURNAL_H
#define KIVO_RECOVERYJOURNAL_H

#include "document/textfile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QVector>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QTextDocument;
QT_END_NAMESPACE

// A recovery journal keeps a document's unsaved edits outside its folder, so
// that a Kivo that was killed, crashed or lost its power leaves them behind.
// It names the file the edits apply to and the state that file was in, then
// holds one record per change: what was removed and put in where. Positions
// count UTF-16 code units of the document's raw text: its characters, with
// U+2029 between paragraphs and no final paragraph end.
//
// On disk, little-endian: the magic "KIVOEDIT", a version, then the header's
// length, its fields (the path, the file's identity, the checksum of its bytes
// as loaded, the name of the copy of them beside the journal) and a check of
// them. Each record after it: its length, a check, its kind, its position, the
// count of units removed and the UTF-16 units put in. A record cut off, or
// damaged, ends the journal where it starts.

// The folder journals are kept in: kivo/ in $XDG_STATE_HOME, else in
// ~/.local/state.
QString journalFolder();

// The text a journal's edits start from: a file as loaded or saved, or an
// untitled document (no path) that starts empty.
struct JournalBase
{
    QString path; // absolute
    FileIdentity identity;
    bool checksumKnown = false;
    quint64 checksum = 0; // of the file's bytes, when known
};

struct JournalEdit
{
    int position = 0;
    int removed = 0;
    QString text;

    bool operator==(const JournalEdit &other) const
    {
        return position == other.position && removed == other.removed && text == other.text;
    }
};

struct JournalContents
{
    JournalBase base;
    QString baseCopy; // the copy's absolute path; empty for an untitled document
    QVector<JournalEdit> edits;
    qint64 validLength = 0; // of the bytes, up to the end of the last whole record
};

// The bytes of a journal's header, and of a record.
QByteArray journalHeader(const JournalBase &base, const QString &baseCopyName);
QByteArray journalRecord(int position, int removed, QStringView text);

// Reads a journal kept in `folder`. False for anything that does not start
// with a whole, undamaged header of this version; the records are read up to
// the first one cut off or damaged.
bool parseJournal(const QByteArray &bytes, const QString &folder, JournalContents *contents);

// Applies the edits in their order to the raw text of a document, or to the
// document itself (as one undoable edit). False if one does not fit the text
// (which then holds the edits before it).
bool replayEdits(const QVector<JournalEdit> &edits, QString &raw);
bool replayEdits(const QVector<JournalEdit> &edits, QTextDocument &document);

// Where a journal's edits can be replayed on.
enum class JournalBaseState {
    Untitled, // on an empty document
    Unchanged, // on the file, which holds the bytes it held
    Changed, // on the copy kept of the file as it was: the file has changed since
    Lost, // nowhere: the file has changed and no copy of it is left
};
JournalBaseState baseStateOf(const JournalContents &contents);

// A journal whose writer is gone, held locked so that no other Kivo takes it
// meanwhile.
class AbandonedJournal
{
public:
    AbandonedJournal(AbandonedJournal &&other) noexcept;
    AbandonedJournal &operator=(AbandonedJournal &&other) noexcept;
    ~AbandonedJournal();

    const JournalContents &contents() const { return journal; }
    QString fileName() const { return path; }
    // Deletes the journal and the copy it keeps.
    void discard();

private:
    friend class RecoveryJournal;
    friend std::vector<AbandonedJournal> claimAbandonedJournals(const QString &folder, const QString &documentPath);
    AbandonedJournal(int fd, QString path, JournalContents contents, qint64 modifiedNs);

    int fd;
    QString path;
    JournalContents journal;
    qint64 modifiedNs;
};

// The journals in `folder` that no running Kivo writes, newest first, those of
// the document at `documentPath` alone when that is given (an empty path means
// any). Journals that hold no edit, or are no journals, are deleted, and so
// are those left unfinished; those of another version are left alone.
std::vector<AbandonedJournal> claimAbandonedJournals(const QString &folder, const QString &documentPath = QString());

// Writes the journal of the document in an editor: told the base the document
// holds, it starts a journal on the first change that follows, appends a
// record for each change and writes them out about a second after the first
// unwritten one. The journal is locked for as long as it is written. A copy of
// the base file's bytes is made beside it in another thread.
class RecoveryJournal : public QObject
{
    Q_OBJECT

public:
    explicit RecoveryJournal(const QString &folder, QObject *parent = nullptr);
    // Writes out what is pending and leaves the journal in place: a window that
    // goes away without closing keeps its edits recoverable.
    ~RecoveryJournal() override;

    // The document holds `base`, `length` units long: deletes the journal there
    // is, and starts one on the next change.
    void follow(const JournalBase &base, int length);
    // Deletes the journal there is, and records nothing until follow().
    void stop();
    // Goes on writing `journal`, whose edits made the document what it is,
    // `length` units long, now.
    void adopt(AbandonedJournal journal, int length);
    // A change as the document's contentsChange reports it.
    void recordChange(QTextDocument &document, int position, int removed, int added);
    // Writes out the pending records now.
    void flush();

    // The journal being written; empty when there is none.
    QString fileName() const { return path; }
    static constexpr int flushDelayMs = 1000;

private:
    struct BaseCopy;

    bool open();
    void append(int position, int removed, QStringView text);
    void startBaseCopy(const QString &copyPath);
    void close();
    void remove();

    QString folder;
    bool following = false;
    JournalBase base;
    int length = 0; // of the document's raw text, as the records leave it
    int fd = -1;
    QString path;
    QString copyPath;
    std::shared_ptr<BaseCopy> copy;
    QByteArray pending;
    QByteArray unsyncedFolder; // the folder whose entry for the journal is still to be synced
    QTimer flushTimer;
};

#endif
