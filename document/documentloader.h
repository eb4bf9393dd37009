#ifndef KIVO_DOCUMENTLOADER_H
#define KIVO_DOCUMENTLOADER_H

#include "document/textfile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QTextEdit;
class QThread;
QT_END_NAMESPACE

// Puts a file's text into an editor so that the window never waits long for
// it. A small file goes in at once. Of a large one the first screenful is read
// and shown at once, while another thread reads and decodes the whole file;
// the rest is then appended a piece at a time from the event loop, with undo
// off and the editor's signals held back, until the document holds exactly the
// text of a one-step load.
class DocumentLoader : public QObject
{
    Q_OBJECT

public:
    explicit DocumentLoader(QTextEdit *editor);
    ~DocumentLoader() override;

    // Starts reading the file at `path`; false, with nothing changed (a load in
    // progress goes on) and `errorString` saying why, when it cannot be read.
    bool open(const QString &path, QString *errorString = nullptr);
    // Replaces the editor's text by what open() has read, stopping a load in
    // progress. Afterwards isLoading() tells whether more is to come.
    void start();
    bool isLoading() const { return loading; }
    // Puts in everything that is still to come, now.
    void complete();
    // Leaves the document with what has arrived.
    void stop();
    // How much of the text is in, in percent; -1 while it is being read.
    int percentDone() const;
    // What the file turned out to be, once its whole text has been read: from
    // start() on for a file that goes in at once, from completed() on for others.
    TextEncoding encoding() const { return fileEncoding; }
    bool binaryLike() const { return fileBinaryLike; }
    // Why the file could not be read, after failed().
    QString errorString() const { return failure; }

    // Files up to `wholeFileBytes` go in at once; of others the first
    // `firstPartBytes` are shown at once and the rest is appended in pieces of
    // about `pieceUnits` characters at first.
    void setPieceSizes(qint64 wholeFileBytes, int firstPartBytes, int pieceUnits);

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

    void receive(const std::shared_ptr<Reading> &reading);
    void takeDetails(const DecodedText &decoded);
    void takeText();
    void appendPiece();
    void appendStep();
    void finish();

    QTextEdit *editor;
    std::shared_ptr<Reading> pending; // opened, not yet started
    std::shared_ptr<Reading> current; // being loaded
    QString firstPart;
    QString text;
    int appended = 0;
    bool textArrived = false;
    TextEncoding fileEncoding = TextEncoding::Utf8;
    bool fileBinaryLike = false;
    QString failure;
    bool loading = false;
    bool undoWasEnabled = true;
    int pieceUnits;
    qint64 wholeFileBytes;
    int firstPartBytes;
    QTimer stepTimer;
    std::vector<QThread *> readers;
};

#endif
