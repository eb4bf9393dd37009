// SPDX-License-Identifier: GPL-3.0-or-later
// Started by CTest under several locales; KIVO_EXPECTED_LANGUAGE names the
// interface each of them must give: fa, ar or en (untranslated).
#include "app/translations.h"
#include "app/windowtitle.h"
#include "search/qmatch.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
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

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void windowDirectionAndFileMenu();
    void everyTextTranslatedOrNone();
    void standardButtons();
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
