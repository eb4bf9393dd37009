// SPDX-License-Identifier: GPL-3.0-or-later
// Started by CTest under several locales; KIVO_EXPECTED_LANGUAGE names the
// interface each of them must give: fa, ar or en (untranslated).
#include "app/loadprogress.h"
#include "app/messagebar.h"
#include "app/translations.h"
#include "app/windowtitle.h"
#include "document/documentmessages.h"
#include "document/formnotice.h"
#include "forms/aboutbox.h"
#include "search/qmatch.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QTranslator>

namespace {

QString expectedLanguage()
{
    return QString::fromLocal8Bit(qgetenv("KIVO_EXPECTED_LANGUAGE"));
}

// Every text the main window, its panel and the Match dialog show, each with
// the name of what shows it.
QMap<QString, QString> interfaceTexts()
{
    QMap<QString, QString> texts;
    MainWindow window;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->objectName().isEmpty())
            continue;
        texts[action->objectName()] = action->text();
        texts[action->objectName() + QStringLiteral(".toolTip")] = action->toolTip();
    }
    for (QMenu *menu : window.findChildren<QMenu *>())
        texts[menu->objectName()] = menu->title();
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        texts[bar->objectName()] = bar->windowTitle();
    for (QDockWidget *dock : window.findChildren<QDockWidget *>())
        texts[dock->objectName()] = dock->windowTitle();
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) // the message bar's, until it has something to say
            texts[label->objectName()] = label->text();
    }
    for (QPushButton *button : window.findChildren<QPushButton *>())
        texts[button->objectName()] = button->text();
    texts[QStringLiteral("title")] = composeWindowTitle(false, QString(), false, false);

    qMatch match;
    texts[QStringLiteral("qMatch")] = match.windowTitle();
    for (QCheckBox *box : match.findChildren<QCheckBox *>())
        texts[box->objectName()] = box->text();
    return texts;
}

QMap<QString, QString> shortcuts()
{
    QMap<QString, QString> keys;
    MainWindow window;
    for (QAction *action : window.findChildren<QAction *>())
        keys[action->objectName()] = action->shortcut().toString(QKeySequence::PortableText);
    return keys;
}

const QChar leftToRightIsolate(0x2066);
const QChar firstStrongIsolate(0x2068);
const QChar popDirectionalIsolate(0x2069);

// A path and a file name that run right to left, with a space and digits.
const QString folder = QStringLiteral("/tmp/\u0646\u0627\u0645\u0647\u200C\u0647\u0627");
const QString fileName = QStringLiteral("\u06AF\u0632\u0627\u0631\u0634 1.txt");
const QString path = folder + QLatin1Char('/') + fileName;
const QString homepage = QStringLiteral("https://kivo.invalid/");

Qt::LayoutDirection interfaceDirection()
{
    return expectedLanguage() == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft;
}

// The paragraphs of `document` that hold text run in the interface's direction,
// as a label with a text control (a message box's, the About box's) lays them out.
void verifyParagraphsInInterfaceDirection(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            QVERIFY2(block.textDirection() == interfaceDirection(), qPrintable(block.text()));
    }
}

QString saveFailureReason()
{
    QTemporaryDir dir;
    QTextDocument document(QStringLiteral("\u06CC"));
    QString reason;
    saveDocument(dir.filePath(QStringLiteral("a.txt")), document, SaveFormat(TextEncoding::Windows1256), &reason);
    return reason;
}

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void windowDirectionAndFileMenu();
    void everyTextTranslatedOrNone();
    void standardButtons();
    void embeddedPartsAreIsolated_data();
    void embeddedPartsAreIsolated();
    void messagesRunInTheInterfaceDirection();
    void exitEntryNamesItsKeysAsQtDoes();
};

void LanguageTest::windowDirectionAndFileMenu()
{
    const QString language = expectedLanguage();
    const QMap<QString, QString> fileMenu{
        {QStringLiteral("fa"), QStringLiteral("پرونده")},
        {QStringLiteral("ar"), QStringLiteral("ملف")},
        {QStringLiteral("en"), QStringLiteral("File")},
    };
    QVERIFY2(fileMenu.contains(language), "KIVO_EXPECTED_LANGUAGE must be fa, ar or en");
    const Qt::LayoutDirection direction = language == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft;

    MainWindow window;
    Ui_MainWindow *ui = MainWindowProbe::ui(window);
    QCOMPARE(ui->menuFile->title(), fileMenu.value(language));
    QCOMPARE(QApplication::layoutDirection(), direction);
    for (QWidget *widget : std::initializer_list<QWidget *>{&window, ui->menuBar, ui->menuFile, ui->editToolBar,
                                                            ui->dockWidget_2, ui->plainFind})
        QCOMPARE(widget->layoutDirection(), direction);
}

// Built once with the installed translations and once without: under Persian
// and Arabic no text may be left in English, under any other locale none may
// differ. Shortcuts are the same in every language.
void LanguageTest::everyTextTranslatedOrNone()
{
    const QMap<QString, QString> shown = interfaceTexts();
    const QMap<QString, QString> shownKeys = shortcuts();
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : translators)
        QCoreApplication::removeTranslator(translator);
    const QMap<QString, QString> english = interfaceTexts();
    const QMap<QString, QString> englishKeys = shortcuts();
    for (QTranslator *translator : translators)
        QCoreApplication::installTranslator(translator);

    QCOMPARE(shown.keys(), english.keys());
    const bool translated = expectedLanguage() != QLatin1String("en");
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        QVERIFY2((shown.value(it.key()) != it.value()) == translated,
                 qPrintable(it.key() + QStringLiteral(": ") + shown.value(it.key())));
    }
    QCOMPARE(shownKeys, englishKeys);
}

// The toolkit's own catalogue in the same language names the standard buttons.
void LanguageTest::standardButtons()
{
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    const bool translated = expectedLanguage() != QLatin1String("en");
    QCOMPARE(box.button(QMessageBox::Cancel)->text() != QLatin1String("Cancel"), translated);
}

void LanguageTest::embeddedPartsAreIsolated_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths"); // and web addresses, isolated left to right
    QTest::addColumn<QStringList>("names"); // and numbers and characters, isolated by their first strong character

    const QString reason = systemReason(ENOENT);
    const QString untitled = MainWindow::tr("Untitled");
    const QString length = QLocale().toString(200001);
    FileForm crlf;
    crlf.lineEnds = LineEnds::CrLf;
    FileForm utf16;
    utf16.mark = ByteOrderMark::Utf16LE;
    const QStringList paths{path};
    QTest::newRow("could not open") << openFailureMessage(path, reason) << paths << QStringList{reason};
    QTest::newRow("could not save") << saveFailureMessage(path, reason) << paths << QStringList();
    QTest::newRow("save as UTF-8") << saveAsUtf8Question(path, TextEncoding::Windows1256, U'\u2603') << paths
                                   << QStringList{"Windows-1256", "\u2603"};
    QTest::newRow("long line") << slowParagraphNotice(path, 200001) << paths << QStringList{length};
    QTest::newRow("overwrite a change") << overwriteChangeQuestion(path) << paths << QStringList();
    QTest::newRow("changed on disk") << changedOnDiskNotice(path) << paths << QStringList();
    QTest::newRow("removed from disk") << removedFromDiskNotice(path) << paths << QStringList();
    QTest::newRow("interrupted save, at open") << interruptedSaveNotice(path, false) << paths << QStringList();
    QTest::newRow("interrupted save, at save") << interruptedSaveNotice(path, true) << paths << QStringList();
    QTest::newRow("could not restore") << restoreFailureMessage(path, reason) << paths << QStringList{reason};
    QTest::newRow("recovery offer") << recoveryOffer(path, JournalBaseState::Unchanged) << paths << QStringList();
    QTest::newRow("recovery offer, changed") << recoveryOffer(path, JournalBaseState::Changed) << paths
                                             << QStringList();
    QTest::newRow("recovery offer, lost") << recoveryOffer(path, JournalBaseState::Lost) << paths << QStringList();
    QTest::newRow("not recovered") << recoveryFailureMessage(path) << paths << QStringList();
    QTest::newRow("untitled not recovered") << recoveryFailureMessage(QString()) << QStringList()
                                            << QStringList{untitled};
    QTest::newRow("partly recovered") << partialRecoveryMessage(path) << paths << QStringList();
    QTest::newRow("recovered on the old text") << recoveredOnOldTextMessage(path) << paths << QStringList();
    QTest::newRow("Windows-1256") << fileFormNotice(path, TextEncoding::Windows1256, crlf, false) << paths
                                  << QStringList();
    QTest::newRow("UTF-16") << fileFormNotice(path, TextEncoding::Utf8, utf16, false) << paths
                            << QStringList{"UTF-16"};
    QTest::newRow("not text") << fileFormNotice(path, TextEncoding::Utf8, crlf, true) << paths << QStringList();
    QTest::newRow("loading") << LoadProgress::loadingMessage(path) << QStringList() << QStringList{fileName};
    QTest::newRow("encoding cannot hold the text") << saveFailureReason() << QStringList()
                                                   << QStringList{"Windows-1256"};
    QTextDocument about;
    about.setHtml(aboutText(homepage));
    QTest::newRow("About box") << about.toPlainText() << QStringList{homepage} << QStringList();
}

// Every time a message embeds a path, a name or a number, it is isolated from
// the sentence, which may run the other way.
void LanguageTest::embeddedPartsAreIsolated()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, names);
    const auto verifyIsolated = [&text](const QString &part, QChar isolate) {
        const int isolatedTimes = text.count(isolate + part + popDirectionalIsolate);
        QVERIFY2(isolatedTimes > 0 && isolatedTimes == text.count(part),
                 qPrintable(part + QStringLiteral(" in ") + text));
    };
    for (const QString &embeddedPath : qAsConst(paths))
        verifyIsolated(embeddedPath, leftToRightIsolate);
    for (const QString &name : qAsConst(names))
        verifyIsolated(name, firstStrongIsolate);
}

// Whatever a message starts with, its lines run in the interface's direction,
// in the bar, in a message box and in the About box.
void LanguageTest::messagesRunInTheInterfaceDirection()
{
    const QString message = saveAsUtf8Question(path, TextEncoding::Windows1256, U'\u06CC') + QLatin1Char('\n')
                            + fileFormNotice(path, TextEncoding::Utf8, FileForm(), true);

    MessageBar bar;
    bar.showMessage(message);
    QCOMPARE(bar.message(), message);
    // A label without a text control takes the direction of its text's first strong character.
    QCOMPARE(bar.findChild<QLabel *>()->text().isRightToLeft(), interfaceDirection() == Qt::RightToLeft);

    QMessageBox box;
    setMessageBoxText(box, message);
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QTextDocument boxText;
    boxText.setPlainText(box.text());
    QCOMPARE(boxText.blockCount(), message.count(QLatin1Char('\n')) + 1);
    verifyParagraphsInInterfaceDirection(boxText);

    QTextDocument about;
    about.setHtml(aboutText(homepage));
    verifyParagraphsInInterfaceDirection(about);
}

// Beside the Exit entry, Alt+F4 and the entry's own shortcut are named as the
// toolkit names keys in the interface's language.
void LanguageTest::exitEntryNamesItsKeysAsQtDoes()
{
    MainWindow window;
    QAction *exit = MainWindowProbe::ui(window)->actionExit;
    const QString keys = QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText) + QStringLiteral(", ")
                         + QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText);
    QCOMPARE(exit->text(), MainWindow::tr("Exit") + QLatin1Char('\t') + keys);
    // The toolkit's Arabic catalogue keeps the English names.
    if (expectedLanguage() == QLatin1String("fa"))
        QVERIFY2(keys != QLatin1String("Alt+F4, Ctrl+W"), qPrintable(keys));
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    QApplication app(argc, argv);
    installTranslations(app);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
