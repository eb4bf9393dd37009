// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KIVO_MAINWINDOW_H
#define KIVO_MAINWINDOW_H

#include "document/textfile.h"
#include "editing/spellinglanguage.h"
#include "search/searchcache.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

QT_BEGIN_NAMESPACE
class QCloseEvent;
class QEvent;
class QFont;
class QTextCursor;
class QTextDocument;
class Ui_MainWindow;
QT_END_NAMESPACE

class EditorLayout;
class MessageBar;
class SpellChecker;
class SpellingInView;
struct Leftover;
class AbandonedJournal;
class RecoveryJournal;
struct JournalBase;
class DocumentLoader;
class InputQueue;
class LoadProgress;
class FileWatch;
class FindInTurns;
struct MessageAction;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void loadFile(const QString &path);
    void setFullAddress(bool on);
    void setInvisibleCharactersShown(bool on);
    // Checks spelling as the user types, where a dictionary is installed.
    void setSpellingChecked(bool on);
    void setArabicScriptSpelling(ArabicScriptChoice choice);
    void setLayoutMode(int mode);
    void setEditorFont(const QFont &font);
    // Offers the edits that a Kivo which stopped without saving them left
    // behind, those to the file at `path` alone when that is given.
    void offerRecovery(const QString &path = QString());

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // In the order of the slot table the meta-object keeps, so one file's slots
    // come in runs; the comment above each run names the file with the bodies.

    // Document commands: document/documentcommands.cpp
    void on_actionNew_triggered();
    // Edit commands: editing/editcommands.cpp
    void on_actionPaste_triggered();
    // Document commands: document/documentcommands.cpp
    void on_actionOpen_triggered();
    // Edit commands: editing/editcommands.cpp
    void on_actionCopy_triggered();
    void on_actionCut_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    // Document commands: document/documentcommands.cpp
    void on_actionSave_triggered();
    void on_actionSave_As_triggered();
    // Title and close: app/mainwindow.cpp
    void on_textEdit_textChanged();
    void on_actionExit_triggered();
    // Edit commands and directional marks: editing/editcommands.cpp
    void on_actionSelect_All_triggered();
    void on_actionZero_with_non_Joiner_triggered();
    void on_actionRight_to_left_mark_triggered();
    void on_actionLeft_to_right_mark_triggered();
    // Document commands: document/documentcommands.cpp
    void on_actionReload_triggered();
    // About boxes: forms/aboutbox.cpp
    void on_actionAbout_Qt_triggered();
    void on_actionAbout_triggered();
    // Title: app/mainwindow.cpp
    void on_actionFull_Address_triggered();
    // Invisible characters and spelling: app/mainwindow.cpp
    void on_actionShow_Invisible_Characters_triggered(bool on);
    void on_actionCheck_Spelling_triggered(bool on);
    // Layout modes, font and edit states: editing/editcommands.cpp
    void on_actionWord_Wrap_triggered();
    void on_actionFont_triggered();
    void on_actionLeft_To_Right_triggered();
    void on_actionRight_To_Left_triggered();
    void on_textEdit_undoAvailable(bool b);
    void on_textEdit_redoAvailable(bool b);
    void on_textEdit_copyAvailable(bool b);
    void on_textEdit_cursorPositionChanged();
    bool event(QEvent *e) override;
    // Find and replace: search/searchcommands.cpp
    void on_actionFind_triggered();
    void on_pushNext_clicked();
    void on_pushMatch_clicked();
    void on_plainFind_textChanged();
    void on_pushPrev_clicked();
    void on_pushReplace_clicked();
    void on_pushReplacePrev_clicked();

private:
    void installEditorLayout(QTextDocument *document, QVector<int> paragraphLengths = {},
                             QVector<int> readiedParagraphs = {});
    void showWritingAids(EditorLayout *layout) const;
    void showWritingAids() const;
    void installFileDrops();
    // Spelling: app/mainwindow.cpp
    void useSpellChecker(SpellChecker *checker);
    void applySpelling();
    ArabicScriptChoice arabicScriptSpelling() const;
    void openDroppedFile(const QString &path);
    void setUpLoading();
    void finishWorkUnderWay();
    void takeLoadedDocument();
    void selectForward(const QTextCursor &selection);
    void takeLoadedFileDetails();
    QString fileNotice() const;
    void setReadOnly(bool readOnly);
    void showReadOnlyNotice(const QString &before);
    bool refusedAsReadOnly();
    void insertMark(QChar mark);
    void reportFailedLoad(QString path);
    void updateTitle(bool modified);
    bool hasUnsavedChanges() const;
    // In app/settings.cpp, beside the reading.
    void writeSettings();
    void newDocument();
    void openFileDialog();
    bool saveFile(const QString &path, SaveFormat format);
    void takeSavedFormat(const QString &path, const SaveFormat &format);
    // In document/interruptedsavecommands.cpp.
    void tidyInterruptedSaves(const QString &path, bool saving = false);
    void offerBackup(const QString &path, const Leftover &backup, bool saving);
    void restoreInterruptedSave(const QString &path, const Leftover &backup, bool saving);
    void refreshPaste();
    QString searchKey(const QString &text) const;
    void followDocumentForSearch();
    void bringSearchTextUpToDate();
    void findMatch(bool forward);
    void findInPieces(int from, bool forward);
    void showFoundMatch(int found);
    void replaceMatch(bool forward);
    // Changes on disk: document/diskchanges.cpp
    void setUpDiskWatch();
    void tellOfChangeOnDisk();
    void tellOfRemovalFromDisk();
    void showDiskNotice(const QString &notice, QVector<MessageAction> actions);
    void clearDiskNotice();
    void reloadChangedFile();
    bool mayOverwriteOnDisk(const QString &path);
    void watchSavedFile(const QString &path);
    void watchAfterFailedSave(const QString &path);
    // Recovery journal: document/recovery.cpp
    void setUpRecovery();
    void followDocumentForRecovery();
    void journalLoadedFile();
    void journalSavedFile();
    void showRecoveryOffer();
    void discardOffered();
    void recoverOffered();
    bool openRecoveryBase(const QString &source, const JournalBase &base);

    QString searchText;
    QString searchPattern;
    bool matchCase = false;
    bool matchYK = false;
    bool searchTextStale = true;
    // Characters; the key of a larger document is not made for a search,
    // which reads it in pieces of so many characters instead.
    int searchedInPiecesAbove = 8 * 1024 * 1024;
    int searchPieceUnits = 1 << 20;
    // How long a search of them runs at a time, before the window has a turn.
    std::chrono::nanoseconds searchTurnTime = std::chrono::milliseconds(25);
    QPointer<FindInTurns> searchInTurns; // a search going on between the window's turns
    bool replacing = false;
    bool modified = false;
    bool firstFileDialog = true;
    Ui_MainWindow *ui;
    QString currentFile;
    TextEncoding currentEncoding{};
    FileForm currentForm; // how the file's bytes are laid out, as far as saving keeps it
    MessageBar *messageBar;
    KeyChanges searchTextChanges;
    DocumentLoader *loader = nullptr;
    InputQueue *inputQueue = nullptr; // what the user does while a file loads
    LoadProgress *loadProgress = nullptr;
    FileWatch *fileWatch = nullptr;
    QString diskNoticeShown; // what the message bar says while it tells of a change on disk
    QString textAboveDiskNotice; // what it said before, with its buttons
    QVector<MessageAction> actionsAboveDiskNotice;
    RecoveryJournal *journal = nullptr;
    SpellingInView *spelling = nullptr;
    std::shared_ptr<AbandonedJournal> offeredJournal; // the one the message bar offers
    QString recoveryFilter; // the file whose journals are offered; empty for all

    friend class qMatch;
    friend struct MainWindowProbe;
};

// Asks whether to go on although the document has unsaved changes: a question
// box with Ok and Cancel and no default button. True only when Ok was chosen.
bool askToContinue(QWidget *parent, const QString &title, const QString &text);

#endif
