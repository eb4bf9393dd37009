// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"
#include "app/startup.h"
#include "editing/editorlayout.h"
#include "testsupport.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

// Each helper opens the store the program uses and lets it go again, so that
// what it wrote is on disk before the program reads.
void storeValue(const QString &key, const QVariant &value)
{
    QSettings(settingsOrganisation(), settingsApplication()).setValue(key, value);
}

// A key that is missing gives an invalid QVariant, whose toInt() is 0 and toBool() is false, so
// comparing with a nonzero code or with true also proves that the key was written.
QVariant storedValue(const QString &key)
{
    return QSettings(settingsOrganisation(), settingsApplication()).value(key);
}

QStringList storedKeys()
{
    // QSettings also lists keys it finds in its fallback places, such as an organisation-wide
    // store, so a key there would show up here even after the program's own store was cleared.
    QStringList keys = QSettings(settingsOrganisation(), settingsApplication()).allKeys();
    keys.sort();
    return keys;
}

// Every key; whether the spelling check is on only where a dictionary is
// installed, so that installing one later turns it on.
QStringList allKeys(bool spellingAvailable = true)
{
    // Sorted below, like storedKeys(), so the two lists compare equal whatever order the keys are
    // written in here. A new key that the program saves on closing has to be added, or the exact
    // comparisons fail.
    QStringList keys{settingsKey::geometry,   settingsKey::windowState,         settingsKey::fullAddress,
                     settingsKey::layoutMode, settingsKey::font,                settingsKey::invisibleCharacters,
                     settingsKey::arabicScriptSpelling};
    if (spellingAvailable)
        keys << settingsKey::spellCheck;
    keys.sort();
    return keys;
}

QAction *layoutAction(Ui_MainWindow *ui, LayoutMode mode)
{
    // A mode that is neither of the two named falls through to the right-to-left action, so a new
    // LayoutMode value needs a branch of its own here.
    return mode == LayoutMode::WrappedAuto         ? ui->actionWord_Wrap
           : mode == LayoutMode::NoWrapLeftToRight ? ui->actionLeft_To_Right
                                                   : ui->actionRight_To_Left;
}

// Finds the window when a test holds no pointer to it, as with runEditor(), which returns only an
// exit code. Gives null when no main window is on screen.
MainWindow *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Lets both enums travel in a QVariant, which QTest::addColumn and QFETCH need. The macro has to
// stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(LayoutMode)
Q_DECLARE_METATYPE(ArabicScriptChoice)

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row, not just around every test
    // function, so each row begins with an empty store and a new directory.
    void init();
    void cleanup();

    void firstRunDefaults();
    void roundTrip_data();
    void roundTrip();
    void storeKeepsItsNames_data();
    void storeKeepsItsNames();
    void unknownLayoutCodeWritesThree_data();
    void unknownLayoutCodeWritesThree();
    void noStoredFontKeepsFormFont_data();
    void noStoredFontKeepsFormFont();
    void unusableWindowArrangement_data();
    void unusableWindowArrangement();
    void panelArrangementSurvives_data();
    void panelArrangementSurvives();
    void closeWritesOnlyWhenItGoesAhead();
    void runEndsWhenTheWindowCloses();

private:
    // The returned pointer is borrowed: the window belongs to the windows member and dies in
    // cleanup().
    MainWindow *start(const QStringList &arguments);

    QTemporaryDir *dir = nullptr;
    // Closed windows stay here until the row ends, so a first run's window still exists while a
    // second one starts. Growing the vector moves only the smart pointers, so pointers handed out
    // earlier remain valid.
    std::vector<std::unique_ptr<MainWindow>> windows;
};

void SettingsTest::init()
{
    QSettings(settingsOrganisation(), settingsApplication()).clear();
    dir = new QTemporaryDir;
}

void SettingsTest::cleanup()
{
    // Destroys the windows before the directory that holds the files they opened. Qt Test calls
    // this after a failed check too, so a test that returns early still leaves no window behind
    // for the next row.
    windows.clear();
    delete dir;
}

// Runs the program's start-up on a new window, as a new run of it would.
MainWindow *SettingsTest::start(const QStringList &arguments)
{
    windows.push_back(std::make_unique<MainWindow>());
    // This object ends when the function returns, so nothing done to the window later, closing
    // included, can go through it.
    QSettings settings(settingsOrganisation(), settingsApplication());
    startMainWindow(*windows.back(), arguments, settings);
    return windows.back().get();
}

void SettingsTest::firstRunDefaults()
{
    // The first argument is the program's name, as in argv; a file to open follows it in other
    // tests.
    MainWindow *window = start({"kivo"});
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);

    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Untitled - Kivo"));
    QCOMPARE(window->size(), QSize(558, 232));
    QVERIFY(!ui->actionFull_Address->isChecked());
    QVERIFY(!ui->actionShow_Invisible_Characters->isChecked());
    // Comparing the two states, not expecting a fixed one, lets the test pass with or without a
    // dictionary: enabled must mean checked, disabled must mean unchecked.
    QCOMPARE(ui->actionCheck_Spelling->isChecked(), ui->actionCheck_Spelling->isEnabled());
    QVERIFY(ui->actionSpelling_By_Letters->isChecked());
    QCOMPARE(checkedLayoutActions(ui), QStringList{"actionWord_Wrap"});
    QCOMPARE(ui->textEdit->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(ui->textEdit->font().pointSize(), 14);
    QVERIFY(!ui->mainToolBar->isHidden());
    QVERIFY(!ui->editToolBar->isHidden());
    QVERIFY(ui->dockWidget_2->isFloating());
    QVERIFY(ui->dockWidget_2->isVisible());
    QCOMPARE(ui->dockWidget_2->size(), ui->dockWidget_2->minimumSizeHint());
    // Starting must write nothing by itself; the keys appear only once a window has closed.
    QCOMPARE(storedKeys(), QStringList());
}

void SettingsTest::roundTrip_data()
{
    QTest::addColumn<LayoutMode>("mode");
    QTest::addColumn<bool>("fullAddress");
    QTest::addColumn<bool>("invisibles");
    QTest::addColumn<bool>("spelling");
    QTest::addColumn<ArabicScriptChoice>("arabicScript");

    // The three rows together use each layout mode and each script choice once, and each of the
    // three switches both on and off.
    QTest::newRow("wrapped, file name") << LayoutMode::WrappedAuto << false << true << true
                                        << ArabicScriptChoice::Automatic;
    QTest::newRow("left-to-right, full path") << LayoutMode::NoWrapLeftToRight << true << false << false
                                              << ArabicScriptChoice::Persian;
    QTest::newRow("right-to-left, full path") << LayoutMode::NoWrapRightToLeft << true << true << true
                                              << ArabicScriptChoice::Arabic;
}

void SettingsTest::roundTrip()
{
    QFETCH(LayoutMode, mode);
    QFETCH(bool, fullAddress);
    QFETCH(bool, invisibles);
    QFETCH(bool, spelling);
    QFETCH(ArabicScriptChoice, arabicScript);
    // Differs from the form's Times New Roman 14 in family, size and slant, so a font that was not
    // restored cannot pass unnoticed.
    QFont font(QStringLiteral("DejaVu Sans"), 20);
    font.setItalic(true);

    MainWindow *first = start({"kivo"});
    Ui_MainWindow *ui = MainWindowProbe::ui(*first);
    // trigger() toggles, so it is called only where the row wants something other than the
    // first-run state: full address and invisible characters start off, while spelling starts on
    // if it is available.
    if (fullAddress)
        ui->actionFull_Address->trigger();
    if (invisibles)
        ui->actionShow_Invisible_Characters->trigger();
    if (!spelling && ui->actionCheck_Spelling->isChecked())
        ui->actionCheck_Spelling->trigger();
    (arabicScript == ArabicScriptChoice::Persian  ? ui->actionSpelling_Persian
     : arabicScript == ArabicScriptChoice::Arabic ? ui->actionSpelling_Arabic
                                                  : ui->actionSpelling_By_Letters)
        ->trigger();
    layoutAction(ui, mode)->trigger();
    first->setEditorFont(font);
    first->resize(640, 300);
    ui->editToolBar->hide();
    QVERIFY(first->close());
    QCOMPARE(storedKeys(), allKeys(ui->actionCheck_Spelling->isEnabled()));

    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    MainWindow *second = start({"kivo", path});
    ui = MainWindowProbe::ui(*second);
    QCOMPARE(ui->actionFull_Address->isChecked(), fullAddress);
    QCOMPARE(ui->actionShow_Invisible_Characters->isChecked(), invisibles);
    // Without a dictionary the action is disabled and stays unchecked, so a row that asks for
    // spelling then expects true && false, which is false.
    const bool checked = spelling && ui->actionCheck_Spelling->isEnabled();
    QCOMPARE(ui->actionCheck_Spelling->isChecked(), checked);
    QCOMPARE(ui->actionSpelling_Persian->isChecked(), arabicScript == ArabicScriptChoice::Persian);
    QCOMPARE(ui->actionSpelling_Arabic->isChecked(), arabicScript == ArabicScriptChoice::Arabic);
    // The file opened has a layout of its own, which marks and underlines as the actions say.
    const auto *layout = qobject_cast<EditorLayout *>(ui->textEdit->document()->documentLayout());
    QCOMPARE(layout->marksInvisibleCharacters(), invisibles);
    QCOMPARE(layout->underlinesMisspellings(), checked);
    // With the full address on, the title is the whole path and the suffix; with it off, it is
    // "notes.txt - Kivo".
    QCOMPARE(second->windowTitle(),
             (fullAddress ? path : QStringLiteral("notes.txt")) + QStringLiteral(" - Kivo"));
    QCOMPARE(checkedLayoutActions(ui), QStringList{layoutAction(ui, mode)->objectName()});
    QCOMPARE(ui->textEdit->font().toString(), font.toString());
    QCOMPARE(second->size(), QSize(640, 300));
    QVERIFY(ui->editToolBar->isHidden());
    QVERIFY(!ui->mainToolBar->isHidden());
}

void SettingsTest::storeKeepsItsNames_data()
{
    QTest::addColumn<LayoutMode>("mode");
    QTest::addColumn<QByteArray>("storedMode");

    QTest::newRow("wrapped") << LayoutMode::WrappedAuto << QByteArray("Wrap=1");
    QTest::newRow("left-to-right") << LayoutMode::NoWrapLeftToRight << QByteArray("Wrap=2");
    QTest::newRow("right-to-left") << LayoutMode::NoWrapRightToLeft << QByteArray("Wrap=3");
}

// Earlier versions left their settings in this file, under these keys and with
// these layout codes: anything else would start every user afresh.
void SettingsTest::storeKeepsItsNames()
{
    QFETCH(LayoutMode, mode);
    QFETCH(QByteArray, storedMode);

    MainWindow *window = start({"kivo"});
    layoutAction(MainWindowProbe::ui(*window), mode)->trigger();
    QVERIFY(window->close());
    // Reads the raw file, not through QSettings, so that the spelling on disk is tested: a renamed
    // key would still read back correctly through the constants.
    const QByteArray store = readBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Benthicore/Kivo.conf");
    // The last three entries are only the beginnings of their lines, because the encoded data
    // after them depends on the font and the window.
    const QByteArrayList lines{"FullAddress=false", storedMode, "font=\"@Variant(", "geometry=@ByteArray(",
                               "windowState=@ByteArray("};
    // The newline in front ties each match to the start of a line, so "Wrap=1" is not found inside
    // a longer key that ends in "Wrap". The first key has one before it too, as a section header
    // precedes it.
    for (const QByteArray &line : lines)
        QVERIFY2(store.contains('\n' + line), line.constData());
}

void SettingsTest::unknownLayoutCodeWritesThree_data()
{
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("0") << QVariant(0);
    QTest::newRow("4") << QVariant(4);
    QTest::newRow("-1") << QVariant(-1);
    // As an integer this text converts to 0, which is outside the codes 1 to 3 just as the numbers
    // in the other rows are.
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc"));
}

void SettingsTest::unknownLayoutCodeWritesThree()
{
    QFETCH(QVariant, stored);
    // Has to come before start(), since start-up is when the settings are read.
    storeValue(settingsKey::layoutMode, stored);

    MainWindow *window = start({"kivo"});
    QCOMPARE(checkedLayoutActions(MainWindowProbe::ui(*window)), QStringList());
    QVERIFY(window->close());
    // With no layout action checked, closing still stores a layout, namely 3. A stored 4 or -1 is
    // thus replaced by 3 after one run.
    QCOMPARE(storedValue(settingsKey::layoutMode).toInt(), int(LayoutMode::NoWrapRightToLeft));
}

void SettingsTest::noStoredFontKeepsFormFont_data()
{
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("number") << QVariant(-1);
    // What a later run reads back from the native store.
    QTest::newRow("text") << QVariant(QStringLiteral("-1"));
}

void SettingsTest::noStoredFontKeepsFormFont()
{
    QFETCH(QVariant, stored);
    storeValue(settingsKey::font, stored);

    MainWindow *window = start({"kivo"});
    const QFont font = MainWindowProbe::ui(*window)->textEdit->font();
    // The same font that firstRunDefaults() expects: a stored value that is no font must count as
    // none at all.
    QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(font.pointSize(), 14);
}

void SettingsTest::unusableWindowArrangement_data()
{
    QTest::addColumn<QByteArray>("stored");

    // The explicit length takes in the four leading bytes, the space, the seven letters and the
    // closing zero byte of the literal: 4 + 1 + 7 + 1 = 13.
    QTest::newRow("garbage") << QByteArray("\x01\xD9\xD0\xCB garbage", 13);
    QTest::newRow("empty") << QByteArray();
}

void SettingsTest::unusableWindowArrangement()
{
    QFETCH(QByteArray, stored);
    storeValue(settingsKey::geometry, stored);
    storeValue(settingsKey::windowState, stored);

    MainWindow *window = start({"kivo"});
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);
    // From here on the expectations are those of a first run: data that cannot be restored must
    // leave the default size, toolbars and panel untouched.
    QCOMPARE(window->size(), QSize(558, 232));
    for (QToolBar *bar : {ui->mainToolBar, ui->editToolBar}) {
        QVERIFY(!bar->isHidden());
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    QVERIFY(ui->dockWidget_2->isFloating());
    QVERIFY(ui->dockWidget_2->isVisible());
}

void SettingsTest::panelArrangementSurvives_data()
{
    QTest::addColumn<bool>("open");

    QTest::newRow("left open") << true;
    QTest::newRow("closed") << false;
}

// The panel comes back as it was left, through a run in which it was never
// touched; a closed one gets no window of its own until it is opened.
void SettingsTest::panelArrangementSurvives()
{
    QFETCH(bool, open);
    MainWindow *window = start({"kivo"});
    QDockWidget *panel = MainWindowProbe::ui(*window)->dockWidget_2;
    // A first run gives the panel exactly its minimum size hint, so 40 by 30 more makes a restored
    // size distinguishable from the default.
    const QSize size = panel->minimumSizeHint() + QSize(40, 30);
    panel->resize(size);
    panel->setVisible(open);
    QVERIFY(window->close());

    // Run 0 only looks and closes, so what run 1 restores was saved by a run that left the panel
    // alone. An arrangement lost in that save would show up only in run 1.
    for (int run = 0; run < 2; ++run) {
        window = start({"kivo"});
        Ui_MainWindow *ui = MainWindowProbe::ui(*window);
        panel = ui->dockWidget_2;
        QCOMPARE(panel->isVisible(), open);
        // windowHandle() is null until a native window exists, so the closed row catches a panel
        // that was created on screen and then hidden, which isVisible() alone would miss.
        QCOMPARE(panel->windowHandle() != nullptr, open);
        if (run == 0) {
            QVERIFY(window->close());
            // Skips the Find step, which would open the panel and so change what this run leaves
            // for the next.
            continue;
        }
        ui->actionFind->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isWindow());
        QVERIFY(panel->isFloating());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Find and Replace"));
        // Holds for the closed row as well: the size set before the panel was hidden survives two
        // saves and applies when Find opens it.
        QCOMPARE(panel->size(), size);
        QVERIFY(ui->pushMatch->isVisible());
        QVERIFY(ui->pushFindAll->isHidden());
        // Asks the panel which of its children has or would get the focus, so the check does not
        // depend on the window being active.
        QCOMPARE(panel->focusWidget(), ui->plainFind);
    }
}

void SettingsTest::closeWritesOnlyWhenItGoesAhead()
{
    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    MainWindow *window = start({"kivo", path});
    MainWindowProbe::ui(*window)->actionFull_Address->trigger();
    // Typing modifies the document, which is what makes closing ask a question.
    QTest::keyClicks(MainWindowProbe::ui(*window)->textEdit, QStringLiteral("!"));
    ModalAnswerer modals;

    // The answer has to be set before close(), because the dialog blocks that call until it is
    // answered.
    modals.answer(QMessageBox::Cancel);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    // The full address was switched on before this, yet the store is still empty: a changed
    // setting stays in the window until a close succeeds.
    QCOMPARE(storedKeys(), QStringList());

    modals.answer(QMessageBox::Ok);
    QVERIFY(window->close());
    // One title for each of the two attempts: the cancelled close asked once, and the second asked
    // again.
    QCOMPARE(modals.titles(), QStringList({"Exit", "Exit"}));
    QCOMPARE(storedKeys(), allKeys());
    QCOMPARE(storedValue(settingsKey::fullAddress).toBool(), true);
}

void SettingsTest::runEndsWhenTheWindowCloses()
{
    const QString path = dir->filePath("notes.txt");
    QVERIFY(writeBytes(path, "notes"));
    storeValue(settingsKey::fullAddress, true);

    QString title;
    ModalAnswerer modals;
    // runEditor() blocks in its event loop, so the check is queued beforehand and runs once that
    // loop starts. Capturing by reference is sound because both variables outlive the call.
    QTimer::singleShot(0, [&title, &modals]() {
        MainWindow *window = shownMainWindow();
        if (!window) {
            // Without a window nothing would end the loop and the test would hang; exit code 1
            // makes the comparison with 0 fail instead.
            QCoreApplication::exit(1);
            return;
        }
        title = window->windowTitle();
        window->close();
    });
    QCOMPARE(runEditor({"kivo", path}), 0);
    // The title shows the whole path only because the full address was stored as true before the
    // run, so this also proves that runEditor() reads the settings.
    QCOMPARE(title, path + QStringLiteral(" - Kivo"));
    // The document was not modified, so closing must go through without any question.
    QCOMPARE(modals.titles(), QStringList());
    QCOMPARE(storedKeys(), allKeys());
}

KIVO_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
