// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_DOCUMENTLOADER_H
#define KIVO_DOCUMENTLOADER_H

#include "document/textfile.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QTextDocument;
class QTextOption;
class QTextEdit;
class QThread;
QT_END_NAMESPACE

// Puts a file's text into an editor so that the window never waits long for
// it. A small file goes in at once. Of a large one the first screenful is read
// and shown at once, while another thread reads and decodes the whole file and
// builds a document of it, which then takes the place of the editor's own:
// the toolkit's document costs microseconds per paragraph to fill, seconds for
// a large file, and so costs them away from the window.
class DocumentLoader : public QObject
{
    Q_OBJECT

public:
    // `ready` runs in the other thread on the document it has built, given the
    // editor's text option as that thread began and the lengths of the
    // document's paragraphs; what it returns goes with the document to
    // `prepare`, which readies it, of paragraphs of those lengths, before the
    // editor takes it.
    using Ready = std::function<QVector<int>(QTextDocument *document, const QTextOption &option,
                                             const QVector<int> &paragraphLengths)>;
    using Prepare = std::function<void(QTextDocument *document, QVector<int> paragraphLengths, QVector<int> readied)>;
    DocumentLoader(QTextEdit *editor, Ready ready, Prepare prepare);
    ~DocumentLoader() override;

    // Starts reading the file at `path`; false, with nothing changed (a load in
    // progress goes on) and `errorString` saying why, when it cannot be read.
    bool open(const QString &path, QString *errorString = nullptr);
    // Replaces the editor's text by what open() has read, stopping a load in
    // progress. Afterwards isLoading() tells whether more is to come.
    void start();
    bool isLoading() const { return current != nullptr; }
    // Waits for the whole text and puts it in now.
    void complete();
    // Leaves the document with what has arrived.
    void stop();
    // How much of the document is built, in percent; -1 while the file is read.
    int percentDone() const;
    // What the file turned out to be, once its whole text has been read: from
    // start() on for a file that goes in at once, from completed() on for others.
    TextEncoding encoding() const { return fileEncoding; }
    FileForm form() const { return fileForm; }
    bool binaryLike() const { return fileBinaryLike; }
    int longestParagraph() const { return fileLongestParagraph; }
    // The file's identity as it was read, and the checksum of the bytes read.
    FileIdentity identity() const { return fileIdentity; }
    quint64 checksum() const { return fileChecksum; }
    // Why the file could not be read, after failed().
    QString errorString() const { return failure; }

    // Files up to `wholeFileBytes` go in at once; of others the first
    // `firstPartBytes` are shown at once.
    void setSizes(qint64 wholeFileBytes, int firstPartBytes);
    // How the other thread builds a document: at once where the toolkit allows
    // it and `atOnce`, else in pieces of `pieceUnits` code units or more, each
    // ending with a line, so that a stopped load ends soon. `pieceBuilt`, when
    // set, runs in that thread after each piece, and once after a document
    // built at once. Takes effect from the next open().
    struct Building
    {
        int pieceUnits = 1 << 20;
        bool atOnce = true;
        std::function<void()> pieceBuilt;
    };
    void setBuilding(Building building);

signals:
    void progressed(int percent);
    // A load that went on after start() has put in the whole text.
    void completed();
    // The file could not be read after its first part was shown.
    void failed();
    // The load ended, completed, failed or stopped.
    void ended();

private:
    struct Reading;

    static void readAndBuild(Reading &reading, QThread *receiver);
    void startReader();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void receive(const std::shared_ptr<Reading> &reading);
    void takeDetails(const Reading &reading);
    void adopt(QTextDocument *document, QVector<int> paragraphLengths, QVector<int> readied);
    void end();

    QTextEdit *editor;
    Ready ready;
    Prepare prepare;
    std::shared_ptr<Reading> pending; // opened, not yet started
    std::shared_ptr<Reading> current; // being loaded, from start() until end()
    std::vector<std::shared_ptr<Reading>> readings; // whose reader runs
    TextEncoding fileEncoding = TextEncoding::Utf8;
    FileForm fileForm;
    bool fileBinaryLike = false;
    int fileLongestParagraph = 0;
    FileIdentity fileIdentity;
    quint64 fileChecksum = 0;
    QString failure;
    qint64 wholeFileBytes;
    int firstPartBytes;
    Building building;
    QTimer progressTimer;
    QTimer readerDelay;
};

#endif
