// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with the recorder of syncrecorder.cpp preloaded, which logs the calls
// that put a save on the disk.
#include "document/textfile.h"
#include "testsupport.h"

#include <QTextDocument>

#include <unistd.h>

namespace {

struct Call
{
    QString name; // fsync, fdatasync or rename
    QString path; // what is synced, or renamed
    QString to;   // the new name
};

// Keeps the calls in log order, which durabilityFault() relies on. Fields are separated by tabs,
// and a line with fewer than two, such as the empty piece after a final newline, is skipped. An
// empty log gives an empty list.
QVector<Call> callsIn(const QByteArray &log)
{
    QVector<Call> calls;
    for (const QByteArray &line : log.split('\n')) {
        const QList<QByteArray> words = line.split('\t');
        if (words.size() >= 2)
            calls.append({QString::fromUtf8(words.at(0)), QFile::decodeName(words.at(1)),
                          words.size() > 2 ? QFile::decodeName(words.at(2)) : QString()});
    }
    return calls;
}

// The paths are compared as plain strings, so both sides must spell a file the same way; no link
// is resolved here.
bool isSync(const Call &call, const QString &path)
{
    return (call.name == QLatin1String("fsync") || call.name == QLatin1String("fdatasync")) && call.path == path;
}

// What would let a crash or a power loss at any moment take the saved text, or
// leave the file neither old nor new: a file renamed into place before its data
// is on the disk, a rename whose folder is not synced after it.
QString durabilityFault(const QVector<Call> &calls)
{
    // Positions in the list stand for time. With fsync of a temporary file at 0, its rename to
    // saved.txt at 1 and fsync of the folder at 2, the rename at i = 1 looks for the file in [0,
    // 1) and the folder in [2, 3), and both are found. A log without a rename yields no fault.
    for (int i = 0; i < calls.size(); ++i) {
        const Call &rename = calls.at(i);
        if (rename.name != QLatin1String("rename"))
            continue;
        // The range is half-open. For a rename that is the last call it is empty, so the folder
        // counts as not synced.
        const auto synced = [&](int from, int to, const QString &path) {
            return std::any_of(calls.begin() + from, calls.begin() + to,
                               [&path](const Call &call) { return isSync(call, path); });
        };
        if (!synced(0, i, rename.path))
            return QStringLiteral("%1 is renamed to %2 before its data is synced").arg(rename.path, rename.to);
        const QString folder = QFileInfo(rename.to).absolutePath();
        if (!synced(i + 1, calls.size(), folder))
            return QStringLiteral("%1 is not synced after %2 is renamed into it").arg(folder, rename.to);
    }
    return QString();
}

QString shown(const QVector<Call> &calls)
{
    QStringList lines;
    for (const Call &call : calls)
        lines << call.name + QLatin1Char(' ') + call.path + QLatin1Char(' ') + call.to;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class SaveDurabilityTest : public QObject
{
    Q_OBJECT

private slots:
    void saveIsOnTheDiskBeforeItIsInPlace_data();
    void saveIsOnTheDiskBeforeItIsInPlace();
};

void SaveDurabilityTest::saveIsOnTheDiskBeforeItIsInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced"); // a new file takes the old one's name
    QTest::newRow("a new file") << "new" << true;
    QTest::newRow("over a file") << "over" << true;
    QTest::newRow("through a link in another folder") << "link" << true;
    QTest::newRow("a file of two names, rewritten in place") << "two names" << false;
}

void SaveDurabilityTest::saveIsOnTheDiskBeforeItIsInPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    // Resolved so that a temporary directory reached through a link still matches the recorded
    // paths as strings.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = folder + QStringLiteral("/saved.txt");
    QString savedAt = target;
    if (kind != QLatin1String("new"))
        QVERIFY(writeBytes(target, "old text\n"));
    // The save goes to the link, but the text and the rename are expected at the target, so the
    // link must be followed and not replaced.
    if (kind == QLatin1String("link")) {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("links")));
        savedAt = folder + QStringLiteral("/links/saved.txt");
        QVERIFY(QFile::link(target, savedAt));
    }
    // A rename onto one of two hard links would leave the other name with the old text, hence no
    // rename is expected here.
    if (kind == QLatin1String("two names"))
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(folder + "/other.txt").constData()), 0);

    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("calls"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("new text\nsecond line"));
    QString error;
    qputenv("KIVO_SYNC_LOG", QFile::encodeName(logPath));
    const bool saved = saveDocument(savedAt, document, SaveFormat(TextEncoding::Utf8, "\n"), &error);
    // Unset before the first check that can return early, so that a failed save does not leave the
    // variable set for the next row.
    qunsetenv("KIVO_SYNC_LOG");
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(readBytes(target), QByteArray("new text\nsecond line"));

    const QVector<Call> calls = callsIn(readBytes(logPath));
    // Without this, an empty log would pass durabilityFault(), which looks only at renames.
    QVERIFY2(!calls.isEmpty(), "no call recorded: the recorder is not preloaded");
    const QString fault = durabilityFault(calls);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral("\n") + shown(calls)));
    const bool renamedOnto = std::any_of(calls.begin(), calls.end(), [&target](const Call &call) {
        return call.name == QLatin1String("rename") && call.to == target;
    });
    QVERIFY2(renamedOnto == replaced, qPrintable(shown(calls)));
    // With no rename onto the target, durabilityFault() does not check that its data was synced,
    // so the sync of the file itself is looked for here.
    if (!replaced) {
        QVERIFY2(std::any_of(calls.begin(), calls.end(), [&target](const Call &call) { return isSync(call, target); }),
                 qPrintable(shown(calls)));
    }
}

KIVO_TEST_MAIN(SaveDurabilityTest)
#include "tst_savedurability.moc"
