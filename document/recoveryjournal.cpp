// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/recoveryjournal.h"

#include "document/checksum.h"
#include "document/posixio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char magic[] = "KIVOEDIT";
// The literal has a ninth byte, its terminating zero, which this size keeps out of the file.
constexpr int magicSize = 8;
constexpr quint32 version = 1;
constexpr quint8 replaceKind = 1;
// These 9 bytes are also the smallest payload there can be, that of a change that only removes
// text.
constexpr int recordFieldsSize = 1 + 4 + 4; // kind, position, count removed
const QLatin1String journalSuffix(".journal");
const QLatin1String copySuffix(".base");
const QLatin1String partSuffix(".new"); // a file still being written

quint32 check(const char *data, qint64 size)
{
    return quint32(Checksum::of(data, size));
}

template<typename T>
void appendNumber(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), int(sizeof little));
}

void appendString(QByteArray &bytes, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not characters, so that the reader can step over the text
    // before decoding it: a single "é" is stored with length 2.
    appendNumber(bytes, quint32(utf8.size()));
    bytes += utf8;
}

// Reads what the append functions wrote, never past the end: a read that does
// not fit fails, and so does every read after it.
class Fields
{
public:
    Fields(const char *data, qint64 size) : data(data), size(size) {}

    template<typename T>
    T number()
    {
        T value{};
        if (!take(sizeof value))
            return value;
        // take() has already moved `offset` past the value, so its bytes lie just behind. They are
        // copied out because a field may start at an address that is not aligned for its type.
        std::memcpy(&value, data + offset - sizeof value, sizeof value);
        return qFromLittleEndian(value);
    }
    QString string()
    {
        // When the length itself does not fit, number() gives 0, but take(0) still fails, since
        // `valid` never becomes true again.
        const quint32 length = number<quint32>();
        if (!take(length))
            return QString();
        return QString::fromUtf8(data + offset - length, int(length));
    }
    bool ok() const { return valid; }
    bool atEnd() const { return offset == size; }

private:
    bool take(qint64 count)
    {
        // The count is compared with what is left, rather than a sum with the end, so a huge
        // length from a damaged file fails here before `offset` moves.
        valid = valid && count <= size - offset;
        if (valid)
            offset += count;
        return valid;
    }

    const char *data;
    qint64 size;
    qint64 offset = 0;
    bool valid = true;
};


// Reads from the descriptor's current position and leaves it at the end. `bytes` is set only on
// success, so a failed read is not taken for a short journal.
bool readWhole(int fd, QByteArray *bytes)
{
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        data.append(buffer, int(n));
    }
    *bytes = data;
    return true;
}

QByteArray encodedName(const QString &path)
{
    return QFile::encodeName(path);
}


bool fileChecksum(const QString &path, quint64 *checksum)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Checksum sum;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        sum.add(buffer.constData(), n);
    }
    *checksum = sum.value();
    return true;
}

// A copy's name as a journal keeps it: a plain name in the journal's folder.
bool isCopyName(const QString &name)
{
    // An empty name stands for no copy. The path built from this name is later deleted by
    // discard() and remove(), so a name with a slash, which could lead out of the folder, makes
    // the whole header invalid.
    return name.isEmpty()
           || (name.endsWith(copySuffix) && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')));
}

// Tells a journal in another format from a damaged one. parseJournal() refuses both, but
// claimAbandonedJournals() deletes only the damaged one.
bool isOtherVersion(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray(magic, magicSize)) && bytes.size() >= magicSize + 4
           && qFromLittleEndian<quint32>(bytes.constData() + magicSize) != version;
}

// Runs `work` in a thread of its own that nothing waits for; false when no
// thread could be started.
template<typename Work>
bool runApart(Work work)
{
    try {
        // A detached thread may run on after its starter is gone, so `work` must own what it uses
        // or share in owning it.
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

// A rename is kept through a power failure only once the folder holding the name is synced too;
// syncing the file alone does not cover it. Failure is not reported.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeFile(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(encodedName(path).constData());
}

} // namespace

QString journalFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QLatin1String("/.local/state");
    return QDir::cleanPath(state + QLatin1String("/kivo"));
}

QByteArray journalHeader(const JournalBase &base, const QString &baseCopyName)
{
    // The fields are gathered apart because their size and check value enclose them. The header is
    // 8 bytes of magic, 4 of version, 4 of length, the fields, and 4 of check value. parseHeader()
    // reads the fields in the order they are appended here.
    QByteArray fields;
    appendString(fields, base.path);
    appendNumber(fields, quint8(base.identity.exists));
    appendNumber(fields, base.identity.device);
    appendNumber(fields, base.identity.inode);
    appendNumber(fields, base.identity.size);
    appendNumber(fields, base.identity.modifiedNs);
    appendNumber(fields, quint8(base.checksumKnown));
    appendNumber(fields, base.checksum);
    appendString(fields, baseCopyName);

    QByteArray header(magic, magicSize);
    appendNumber(header, version);
    appendNumber(header, quint32(fields.size()));
    header += fields;
    appendNumber(header, check(fields.constData(), fields.size()));
    return header;
}

// A record is the payload's size and check value, 4 bytes each, and then the payload. Replacing 2
// characters at position 5 with "abc" gives a payload of 9 + 6 = 15 bytes and a record of 23.
QByteArray journalRecord(int position, int removed, QStringView text)
{
    QByteArray payload;
    payload.reserve(recordFieldsSize + 2 * int(text.size()));
    appendNumber(payload, replaceKind);
    appendNumber(payload, quint32(position));
    appendNumber(payload, quint32(removed));
    const int textOffset = payload.size();
    payload.resize(textOffset + 2 * int(text.size()));
    if (!text.isEmpty())
        qToLittleEndian<quint16>(text.utf16(), text.size(), payload.data() + textOffset);

    QByteArray record;
    record.reserve(8 + payload.size());
    appendNumber(record, quint32(payload.size()));
    appendNumber(record, check(payload.constData(), payload.size()));
    record += payload;
    return record;
}

namespace {

// The header's fields; `end` gets the offset of the first record.
bool parseHeader(const QByteArray &bytes, const QString &folder, JournalContents *contents, qint64 *end)
{
    const char *data = bytes.constData();
    const qint64 start = magicSize + 4 + 4;
    if (bytes.size() < start || !bytes.startsWith(QByteArray(magic, magicSize))
        || qFromLittleEndian<quint32>(data + magicSize) != version)
        return false;
    const qint64 length = qFromLittleEndian<quint32>(data + magicSize + 4);
    // The length is tested first, so that the check value is read and computed within the bytes
    // there are. The subtraction is signed: a file of just 16 bytes gives -4, which even a length
    // of 0 exceeds.
    if (length > bytes.size() - start - 4
        || qFromLittleEndian<quint32>(data + start + length) != check(data + start, length))
        return false;

    Fields header(data + start, length);
    JournalBase &base = contents->base;
    base.path = header.string();
    base.identity.exists = header.number<quint8>() != 0;
    base.identity.device = header.number<quint64>();
    base.identity.inode = header.number<quint64>();
    base.identity.size = header.number<qint64>();
    base.identity.modifiedNs = header.number<qint64>();
    base.checksumKnown = header.number<quint8>() != 0;
    base.checksum = header.number<quint64>();
    const QString copyName = header.string();
    // Fields left over count as damage just as missing ones do, since the stored length must be
    // used up exactly.
    if (!header.ok() || !header.atEnd() || !isCopyName(copyName))
        return false;
    contents->baseCopy = copyName.isEmpty() ? QString() : QDir(folder).filePath(copyName);
    *end = start + length + 4;
    return true;
}

} // namespace

bool parseJournal(const QByteArray &bytes, const QString &folder, JournalContents *contents)
{
    // The result is built apart, so `contents` stays as it was when the header is refused.
    JournalContents parsed;
    const char *data = bytes.constData();
    qint64 offset = 0;
    if (!parseHeader(bytes, folder, &parsed, &offset))
        return false;
    parsed.validLength = offset;
    // Reading stops at the first record that is cut short or damaged, because each later position
    // counts on the edits before it. That still is a success: `validLength` then marks the end of
    // the last good record, and adopt() cuts the file there before writing on.
    while (bytes.size() - offset >= 8) {
        const qint64 size = qFromLittleEndian<quint32>(data + offset);
        const quint32 expected = qFromLittleEndian<quint32>(data + offset + 4);
        const char *payload = data + offset + 8;
        // The size is checked against what is left before the payload is touched, and what follows
        // the 9 bytes of fields must be an even number of bytes, as the text is in 16-bit units.
        if (size < recordFieldsSize || size > bytes.size() - offset - 8 || (size - recordFieldsSize) % 2 != 0
            || check(payload, size) != expected || quint8(payload[0]) != replaceKind)
            break;
        const quint32 position = qFromLittleEndian<quint32>(payload + 1);
        const quint32 removed = qFromLittleEndian<quint32>(payload + 5);
        if (position > INT_MAX || removed > INT_MAX)
            break;
        JournalEdit edit;
        edit.position = int(position);
        edit.removed = int(removed);
        edit.text.resize(int((size - recordFieldsSize) / 2));
        if (!edit.text.isEmpty())
            qFromLittleEndian<quint16>(payload + recordFieldsSize, edit.text.size(), edit.text.data());
        parsed.edits.append(std::move(edit));
        offset += 8 + size;
        parsed.validLength = offset;
    }
    *contents = std::move(parsed);
    return true;
}

namespace {

bool fits(const JournalEdit &edit, int length)
{
    // With length 10 and 4 removed, positions up to 6 fit; removing more than the length makes the
    // limit negative, which no position meets. The second test keeps the new length within an int.
    // Both subtract rather than add, so that neither can overflow.
    return edit.position >= 0 && edit.removed >= 0 && edit.position <= length - edit.removed
           && edit.text.size() <= INT_MAX - (length - edit.removed);
}

} // namespace

bool replayEdits(const QVector<JournalEdit> &edits, QString &raw)
{
    for (const JournalEdit &edit : edits) {
        // The edits before one that does not fit stay applied, so false means that `raw` holds
        // part of the way, not the text it started with.
        if (!fits(edit, raw.size()))
            return false;
        raw.replace(edit.position, edit.removed, edit.text);
    }
    return true;
}

bool replayEdits(const QVector<JournalEdit> &edits, QTextDocument &document)
{
    // characterCount() includes the final paragraph end, which is always there and is not counted
    // in the journal's positions.
    int length = document.characterCount() - 1;
    QTextCursor cursor(&document);
    // Inside an edit block the cursor does not look for its place on the line.
    cursor.beginEditBlock();
    bool allFit = true;
    for (const JournalEdit &edit : edits) {
        if (!fits(edit, length)) {
            allFit = false;
            break;
        }
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + edit.removed, QTextCursor::KeepAnchor);
        if (edit.text.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(edit.text);
        // The length is kept here by the same sum recordChange() checks, so each edit is tested
        // against the text as it stands after those before it.
        length += edit.text.size() - edit.removed;
    }
    cursor.endEditBlock();
    return allFit;
}

JournalBaseState baseStateOf(const JournalContents &contents)
{
    const JournalBase &base = contents.base;
    if (base.path.isEmpty())
        return JournalBaseState::Untitled;
    const FileIdentity now = identifyFile(base.path);
    // The cheap test comes first: the same file, size and time need no reading.
    if (now.exists && now == base.identity)
        return JournalBaseState::Unchanged;
    quint64 checksum = 0;
    // A file put back with the same bytes has another inode or time but still suits the edits. The
    // sizes are compared first, which spares reading a file that cannot match.
    if (now.exists && base.checksumKnown && now.size == base.identity.size && fileChecksum(base.path, &checksum)
        && checksum == base.checksum)
        return JournalBaseState::Unchanged;
    const QFileInfo copy(contents.baseCopy);
    // BaseCopy::run() gives a copy this name only when it is complete, and the size is compared
    // once more, as the edits' positions would not fit another text.
    if (!contents.baseCopy.isEmpty() && copy.isFile() && copy.size() == base.identity.size)
        return JournalBaseState::Changed;
    return JournalBaseState::Lost;
}

AbandonedJournal::AbandonedJournal(int fd, QString path, JournalContents contents, qint64 modifiedNs)
    : fd(fd)
    , path(std::move(path))
    , journal(std::move(contents))
    , modifiedNs(modifiedNs)
{
}

// The source is left with -1, so its destructor closes nothing. The lock belongs to the open file
// and thus passes on without a gap in which another process could take the journal.
AbandonedJournal::AbandonedJournal(AbandonedJournal &&other) noexcept
    : fd(std::exchange(other.fd, -1))
    , path(std::move(other.path))
    , journal(std::move(other.journal))
    , modifiedNs(other.modifiedNs)
{
}

AbandonedJournal &AbandonedJournal::operator=(AbandonedJournal &&other) noexcept
{
    if (this != &other) {
        // Closing gives up the lock on the journal held until now, while its file stays and can be
        // claimed again.
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        path = std::move(other.path);
        journal = std::move(other.journal);
        modifiedNs = other.modifiedNs;
    }
    return *this;
}

AbandonedJournal::~AbandonedJournal()
{
    if (fd >= 0)
        ::close(fd);
}

void AbandonedJournal::discard()
{
    // The journal goes last, and while it is locked: without it, what is left
    // belongs to no one.
    removeFile(journal.baseCopy);
    if (!journal.baseCopy.isEmpty())
        removeFile(journal.baseCopy + partSuffix);
    removeFile(path);
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

namespace {

// A journal still being made is locked from the moment after it is made: one
// that is not, and is not that new, was left by a Kivo that stopped before it
// had its header.
void removeUnfinishedJournals(const QString &folder)
{
    // One minute covers the gap in open() between making the file and locking it, in which a live
    // journal looks just like an abandoned one.
    const qint64 oldEnough = QDateTime::currentMSecsSinceEpoch() / 1000 - 60;
    const QStringList names =
        QDir(folder).entryList({QLatin1Char('*') + journalSuffix + partSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QByteArray path = encodedName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info;
        if (::fstat(fd, &info) == 0 && info.st_mtime < oldEnough && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace

std::vector<AbandonedJournal> claimAbandonedJournals(const QString &folder, const QString &documentPath)
{
    removeUnfinishedJournals(folder);
    const QString wanted = documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absoluteFilePath();
    std::vector<AbandonedJournal> claimed;
    const QStringList names =
        QDir(folder).entryList({QLatin1Char('*') + journalSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        const QByteArray encoded = encodedName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // From here the object owns `fd`: every `continue` below closes it and so frees the lock
        // again.
        AbandonedJournal journal(fd, path, JournalContents(), 0);
        // The lock is on the open file, not on its name. Comparing inode and device after locking
        // shows whether the name still leads to that file.
        struct stat opened, named;
        // Locked by its writer, or deleted by the one that took it before us.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)
            || ::stat(encoded.constData(), &named) != 0 || opened.st_ino != named.st_ino
            || opened.st_dev != named.st_dev)
            continue;
        QByteArray bytes;
        if (!readWhole(fd, &bytes))
            continue;
        if (!parseJournal(bytes, folder, &journal.journal)) {
            if (!isOtherVersion(bytes))
                journal.discard();
            continue;
        }
        // Without a whole edit there is nothing to recover. This and the discard above come before
        // the path is compared, so they clear out journals of other documents too.
        if (journal.journal.edits.isEmpty()) {
            journal.discard();
            continue;
        }
        if (!wanted.isEmpty() && journal.journal.base.path != wanted)
            continue;
        journal.modifiedNs = identityOf(opened).modifiedNs;
        claimed.push_back(std::move(journal));
    }
    std::stable_sort(claimed.begin(), claimed.end(), [](const AbandonedJournal &a, const AbandonedJournal &b) {
        // Newest first, as offerRecovery() takes the front one. The others are unlocked when the
        // vector goes, and are claimed again after a discard.
        return a.modifiedNs > b.modifiedNs;
    });
    return claimed;
}

// What the copying thread and the journal share: the journal may be deleted
// while the copy is made, and then the copy must not appear.
// The names are encoded beforehand: the thread may outlive the application.
struct RecoveryJournal::BaseCopy
{
    QByteArray source;
    QByteArray target;
    QByteArray part;
    QByteArray folder;
    JournalBase base;
    std::atomic<bool> cancelled{false};
    std::mutex mutex; // held while the copy takes its name, or is cancelled

    void run();
};

void RecoveryJournal::BaseCopy::run()
{
    // Without O_NONBLOCK, opening a pipe that now has the file's name would wait for a writer;
    // this way it opens, and the test for a regular file turns it down.
    const int from = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0)
        return;
    struct stat before;
    // The copy is of use only if the file is still the one the edits started from, so one that was
    // changed or replaced before this thread ran is not copied.
    bool copied = !cancelled && ::fstat(from, &before) == 0 && S_ISREG(before.st_mode)
                  && identityOf(before) == base.identity;
    const int to = copied ? ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    copied = copied && to >= 0;
    Checksum checksum;
    qint64 total = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (copied && !cancelled) {
        const ssize_t n = ::read(from, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the file and keeps `copied` true; a negative result is a failed
            // read.
            copied = n == 0;
            break;
        }
        checksum.add(buffer.constData(), n);
        total += n;
        copied = writeFully(to, buffer.constData(), n);
    }
    struct stat after;
    // Looked at again because the file may have been written to during the reading, which would
    // mix old and new text. The byte count and, where it is known, the checksum must agree as
    // well.
    copied = copied && ::fstat(from, &after) == 0 && identityOf(after) == base.identity && total == base.identity.size
             && (!base.checksumKnown || checksum.value() == base.checksum);
    ::close(from);
    if (to >= 0) {
        // Synced before the rename, so that after a crash the final name does not stand for bytes
        // that never reached the disk.
        copied = ::fdatasync(to) == 0 && copied;
        ::close(to);
    }
    bool named = false;
    {
        // remove() takes the same mutex to cancel. Either the rename is done before, and remove()
        // deletes the target, or `cancelled` is seen here and the name is never given.
        const std::lock_guard<std::mutex> lock(mutex);
        named = copied && !cancelled && ::rename(part.constData(), target.constData()) == 0;
        if (!named)
            ::unlink(part.constData());
    }
    if (named)
        syncFolder(folder);
}

RecoveryJournal::RecoveryJournal(const QString &folder, QObject *parent)
    : QObject(parent)
    , folder(folder)
{
    flushTimer.setSingleShot(true);
    flushTimer.setInterval(flushDelayMs);
    connect(&flushTimer, &QTimer::timeout, this, &RecoveryJournal::flush);
}

RecoveryJournal::~RecoveryJournal()
{
    // The journal is closed, not removed: its file stays in the folder, unlocked, for a later
    // claimAbandonedJournals() to find, unless stop() or follow() deleted it earlier.
    close();
}

void RecoveryJournal::follow(const JournalBase &journalBase, int documentLength)
{
    // Deletes the journal of the text followed so far, which needs `path` and `copyPath` as they
    // still are. No new file is made until append() has a first change to store.
    remove();
    following = true;
    base = journalBase;
    length = documentLength;
}

void RecoveryJournal::stop()
{
    remove();
    following = false;
}

void RecoveryJournal::adopt(AbandonedJournal journal, int documentLength)
{
    remove();
    // Records after a damaged one would never be read.
    if (::ftruncate(journal.fd, journal.journal.validLength) != 0
        || ::lseek(journal.fd, 0, SEEK_END) != journal.journal.validLength) {
        // This document's changes go unrecorded from here. `journal` still owns its descriptor and
        // closes it on return, and its file is left in the folder.
        following = false;
        return;
    }
    following = true;
    // Taking the descriptor out keeps the lock when `journal` is destroyed on return.
    fd = std::exchange(journal.fd, -1);
    path = journal.path;
    base = journal.journal.base;
    copyPath = journal.journal.baseCopy;
    length = documentLength;
    // The process that wrote the journal may have stopped before its copy was done. It is tried
    // again under the name the header holds, and succeeds only if the file is still the one in
    // `base`.
    if (!copyPath.isEmpty() && !QFileInfo::exists(copyPath))
        startBaseCopy(copyPath);
}

void RecoveryJournal::recordChange(QTextDocument &document, int position, int removed, int added)
{
    if (!following)
        return;
    // The toolkit may count the document's final paragraph end in a change,
    // which no change moves.
    const int now = document.characterCount() - 1;
    // With 10 characters now in a document that was empty, a change reported as 1 removed and 11
    // added at 0 gives 1 here, and becomes 0 removed and 10 added.
    const int over = position + added - now;
    if (over > 0) {
        added -= over;
        removed -= over;
    }
    if (position < 0 || added < 0 || removed < 0 || position > length - removed || length - removed + added != now) {
        // A change that does not account for the text: the record holds all of it.
        position = 0;
        // With length 10, a change of 2 removed and 3 added would leave 11; if the document has
        // 12, the record replaces all 10 old characters with the 12 there are.
        removed = length;
        added = now;
    }
    length = now;
    // A change that touched nothing but the final paragraph end comes to this: at position 10 of
    // 10 characters, 1 removed and 1 added both shrink to 0.
    if (removed == 0 && added == 0)
        return;
    QTextCursor cursor(&document);
    // While the document reports a change, the cursor does not look for its
    // place on the line: setting it costs nothing however long the paragraph.
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    // selectedText() gives paragraph ends as U+2029, one character each like the positions count
    // them, and insertText() turns them back into paragraphs on replay.
    append(position, removed, cursor.selectedText());
}

void RecoveryJournal::append(int position, int removed, QStringView text)
{
    // The file is made at the first change, so a document that is only read leaves nothing in the
    // folder. If it cannot be made, recording stays off until the next follow() or adopt(),
    // instead of failing at each keystroke.
    if (fd < 0 && !open()) {
        following = false;
        return;
    }
    pending += journalRecord(position, removed, text);
    // A timer already running is not started again, so steady typing cannot keep putting off the
    // write.
    if (!flushTimer.isActive())
        flushTimer.start();
}

bool RecoveryJournal::open()
{
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(encodedName(folder).constData(), 0700);
    const QString stem = QStringLiteral("edits-%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                        QLatin1Char('0'));
    const QString journalPath = QDir(folder).filePath(stem + journalSuffix);
    const QByteArray part = encodedName(journalPath + partSuffix);
    // Made under another name, so that no other Kivo takes it before it is
    // locked and has its header.
    const int made = ::open(part.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return false;
    // Journal and copy share the random stem. The header names the copy before it exists, so a
    // reader must check that it is there, as baseStateOf() does. An untitled document has no file
    // to copy.
    const QString copyName = base.path.isEmpty() ? QString() : stem + copySuffix;
    const QByteArray header = journalHeader(base, copyName);
    if (::flock(made, LOCK_EX | LOCK_NB) != 0 || !writeFully(made, header.constData(), header.size())
        || ::rename(part.constData(), encodedName(journalPath).constData()) != 0) {
        ::unlink(part.constData());
        ::close(made);
        return false;
    }
    // The descriptor still refers to the same file after the rename, and the lock taken under the
    // temporary name holds on.
    fd = made;
    path = journalPath;
    unsyncedFolder = encodedName(folder);
    if (!copyName.isEmpty()) {
        copyPath = QDir(folder).filePath(copyName);
        startBaseCopy(copyPath);
    }
    return true;
}

void RecoveryJournal::startBaseCopy(const QString &target)
{
    copy = std::make_shared<BaseCopy>();
    copy->source = encodedName(base.path);
    copy->target = encodedName(target);
    copy->part = encodedName(target + partSuffix);
    copy->folder = encodedName(folder);
    copy->base = base;
    // The thread holds its own share, so the names and the mutex outlast remove() and the journal
    // itself. If no thread starts, the journal goes on without a copy.
    std::shared_ptr<BaseCopy> shared = copy;
    runApart([shared] { shared->run(); });
}

void RecoveryJournal::flush()
{
    flushTimer.stop();
    if (fd < 0 || pending.isEmpty())
        return;
    // The position before the write is the end of the last whole record. If 7 bytes of a 23-byte
    // record reach a file of 500, it is cut back to 500.
    const off_t whole = ::lseek(fd, 0, SEEK_CUR);
    if (!writeFully(fd, pending.constData(), pending.size())) {
        // What follows a record cut off would never be read: the journal
        // keeps the edits it holds whole, and takes no more.
        if (whole >= 0)
            (void)!::ftruncate(fd, whole);
        pending.clear();
        following = false;
        return;
    }
    pending.clear();
    // Syncing can take long on a busy disk; the window does not wait for it.
    // The first sync puts the journal's name on disk too.
    const int synced = ::dup(fd);
    // Emptied as it is taken, so that only the first flush after open() syncs the folder.
    const QByteArray named = std::exchange(unsyncedFolder, QByteArray());
    if (synced >= 0 && !runApart([synced, named] {
            ::fdatasync(synced);
            ::close(synced);
            if (!named.isEmpty())
                syncFolder(named);
        }))
        ::close(synced);
}

void RecoveryJournal::close()
{
    // Changes still waiting for the timer are written first, as they would be lost once the
    // descriptor is closed.
    flush();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void RecoveryJournal::remove()
{
    flushTimer.stop();
    pending.clear();
    std::unique_lock<std::mutex> copying;
    if (copy) {
        // run() holds the mutex only for its rename and unlink, not while it copies, so the window
        // does not wait here for a large file to be read.
        copying = std::unique_lock<std::mutex>(copy->mutex);
        copy->cancelled = true;
    }
    // Deleted with the mutex held: a copy that has just taken its name goes here, and one still
    // being made can no longer take it.
    removeFile(copyPath);
    if (!copyPath.isEmpty())
        removeFile(copyPath + partSuffix);
    if (copying)
        copying.unlock();
    copy.reset();
    if (fd >= 0) {
        // The name goes while the lock is still held. Closed first, the journal would for a moment
        // look abandoned, and another process could claim it.
        removeFile(path);
        ::close(fd);
    }
    fd = -1;
    path.clear();
    copyPath.clear();
}
