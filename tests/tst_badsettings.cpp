// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"
#include "app/startup.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

// Asks a short-lived QSettings for the path, so the tests touch the same file the program opens.
// KIVO_TEST_MAIN points HOME and XDG_CONFIG_HOME at a temporary folder first, which keeps the
// user's own store out of reach.
QString storeFile()
{
    return QSettings(settingsOrganisation(), settingsApplication()).fileName();
}

// Puts `lines` into the settings store as they are, the way a damaged or
// hand-edited file would hold them.
bool writeStore(const QByteArray &lines)
{
    // Opening a file for writing does not create its folders, and the configuration folder is
    // missing on the first run. Should mkpath fail, writeBytes fails too and its false reaches the
    // caller.
    QDir().mkpath(QFileInfo(storeFile()).path());
    // Keys without a group belong under [General] in this format. Opening for writing empties the
    // file, so each call replaces the whole store instead of adding to it.
    return writeBytes(storeFile(), "[General]\n" + lines + '\n');
}

// A byte array as the store writes one.
QByteArray storedBytes(const QByteArray &bytes)
{
    QByteArray escaped = "@ByteArray(";
    // Every byte is escaped, printable ones too, so an escape is followed by a backslash or the
    // closing bracket and never by a character that could be read as another hex digit. The bytes
    // 01 D9 become @ByteArray(\x1\xd9); the cast to uchar keeps values within 0 to 255.
    for (char byte : bytes)
        escaped += "\\x" + QByteArray::number(uchar(byte), 16);
    return escaped + ')';
}

// Window geometry in the toolkit's format with rectangles that no screen holds.
QByteArray absurdGeometry()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Fixes the layout of the streamed values, whichever Qt the test is built with.
    stream.setVersion(QDataStream::Qt_4_0);
    // Each coordinate fits in a 32-bit int, but the distance between the corners, about four
    // billion, does not, so computing the width or height overflows.
    const QRect absurd(QPoint(-2000000000, -2000000000), QPoint(2000000000, 2000000000));
    // Same field order as in storedGeometry below: here the maximized flag is set and the recorded
    // screen width is -5.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << absurd << absurd << qint32(99) << quint8(1)
           << quint8(1) << qint32(-5) << absurd;
    return bytes;
}

// Window geometry in the toolkit's format for a window of `frame`, as a
// window without a frame of its own stores it.
QByteArray storedGeometry(const QRect &frame, bool maximized = false)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    // Without a frame the outer and inner bounds coincide, so one rectangle serves for all three.
    // The width recorded is that of the real primary screen, which leaves the rectangle as the one
    // odd thing in the record.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << frame << qint32(0) << quint8(maximized)
           << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width()) << frame;
    return bytes;
}

// Rounds down: 7 bytes give 3, and a single byte gives none.
QByteArray halfOf(const QByteArray &bytes)
{
    return bytes.left(bytes.size() / 2);
}

} // namespace

// Each test writes a damaged store, starts a window on it, checks what the window made of the
// values and ends in checkUsable(). The window is made by start() and not by init(), because the
// store has to be written first.
class BadSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowArrangement_data();
    void windowArrangement();
    void geometryBeyondTheScreen_data();
    void geometryBeyondTheScreen();
    void titleStyle_data();
    void titleStyle();
    void layoutMode_data();
    void layoutMode();
    void font_data();
    void font();
    void everyKeyAtOnce();

private:
    MainWindow *start();
    void checkUsable(MainWindow *window);

    QTemporaryDir *dir = nullptr;
    QString path;
    // Owns the windows until cleanup(). start() hands out plain pointers, which stay valid when
    // the vector grows, and everyKeyAtOnce() still reads its first window after starting a second.
    std::vector<std::unique_ptr<MainWindow>> windows;
};

void BadSettingsTest::init()
{
    // The previous row's window wrote its keys on closing; left in place, they would reach a row
    // that is meant to start from its own damage. A store that does not exist yet is no error.
    QFile::remove(storeFile());
    dir = new QTemporaryDir;
    path = dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(path, "notes"));
}

void BadSettingsTest::cleanup()
{
    // The windows go before the folder that holds the file they show. init() sets dir anew before
    // the next test uses it.
    windows.clear();
    delete dir;
}

// Starts as the program does, with a file named on the command line.
MainWindow *BadSettingsTest::start()
{
    windows.push_back(std::make_unique<MainWindow>());
    QSettings settings(settingsOrganisation(), settingsApplication());
    // The list stands for the command line, so the program's name comes first and the file second.
    startMainWindow(*windows.back(), {QStringLiteral("kivo"), path}, settings);
    return windows.back().get();
}

// The window is up with the file in it, paints, takes typing, and closes
// writing every key.
void BadSettingsTest::checkUsable(MainWindow *window)
{
    // A failed check returns from this function alone; the caller goes on, though the test is
    // already marked as failed. The window is closed afterwards, so look at anything that depends
    // on its being open before calling this.
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);
    QVERIFY(window->isVisible());
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("notes"));
    QVERIFY(!window->grab().isNull());
    // Typing goes in at the cursor; moved to the end, it turns "notes" into "notes!".
    ui->textEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui->textEdit, QStringLiteral("!"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("notes!"));
    ModalAnswerer modals;
    // Queued before close(), which does not return until the box is answered. The typed character
    // makes the text differ from the file, and the title list below shows that exactly one box
    // appeared.
    modals.answer(QMessageBox::Ok);
    QVERIFY(window->close());
    QCOMPARE(modals.titles(), QStringList{"Exit"});
    // Opened after the close, which is when the keys are written. Seven are expected, or eight
    // where the spelling action is enabled; a new setting changes this count.
    QSettings settings(settingsOrganisation(), settingsApplication());
    // The spelling check's own only where a dictionary is installed.
    QCOMPARE(settings.allKeys().size(), 7 + int(ui->actionCheck_Spelling->isEnabled()));
}

void BadSettingsTest::windowArrangement_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<QByteArray>("windowState");
    // True where the geometry is well formed and merely absurd: the size then depends on the
    // screen, so the test checks bounds instead of an exact size.
    QTest::addColumn<bool>("restorable");

    MainWindow model;
    // Real bytes from an unshown window, so that the halved values below begin like genuine ones
    // and break off midway.
    const QByteArray geometry = model.saveGeometry();
    const QByteArray state = model.saveState(0);
    QTest::newRow("text") << QByteArray("garbage") << QByteArray("garbage") << false;
    // The store reads unquoted commas as separators, so these arrive as lists of strings and not
    // as bytes.
    QTest::newRow("list") << QByteArray("1, 2, 3") << QByteArray("a, b") << false;
    QTest::newRow("cut short") << storedBytes(halfOf(geometry)) << storedBytes(halfOf(state)) << false;
    QTest::newRow("unterminated") << QByteArray("@ByteArray(\\x1\\xd9") << QByteArray("@Variant(\\0") << false;
    QTest::newRow("another type") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)")
                                  << QByteArray("@Variant(\\0\\0\\0\\x46\\0\\0\\0\\x1\\x89PNG)") << false;
    // The state keeps its first 12 bytes and goes on with 40 bytes of 0xFF, so it starts out
    // genuine and turns to nonsense further in.
    QTest::newRow("absurd rectangles") << storedBytes(absurdGeometry()) << storedBytes(state.left(12) + QByteArray(40, '\xFF'))
                                       << true;
}

void BadSettingsTest::windowArrangement()
{
    QFETCH(QByteArray, geometry);
    QFETCH(QByteArray, windowState);
    QFETCH(bool, restorable);
    QVERIFY(writeStore("geometry=" + geometry + "\nwindowState=" + windowState));

    MainWindow *window = start();
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);
    if (restorable) {
        const QSize screen = window->screen()->availableSize();
        QVERIFY(window->width() > 0 && window->width() <= screen.width());
        QVERIFY(window->height() > 0 && window->height() <= screen.height());
    } else {
        // The size a window has when no stored geometry is applied; it changes with the form.
        QCOMPARE(window->size(), QSize(558, 232));
    }
    // Damaged state must not cost the user a toolbar. These checks hold for every row, including
    // the one whose geometry can be restored.
    for (QToolBar *bar : {ui->mainToolBar, ui->editToolBar}) {
        QVERIFY(!bar->isHidden());
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    QVERIFY(ui->dockWidget_2->isFloating());
    checkUsable(window);
}

void BadSettingsTest::geometryBeyondTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("maximized");
    // Whether the stored size must come back exactly. It is false where the window has to shrink
    // to fit, and where it is maximized.
    QTest::addColumn<bool>("keepsSize");
    QTest::addColumn<QRect>("expected"); // null: anywhere on the screen

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("larger than the screen") << QRect(0, 0, 100000, 100000) << false << false << QRect();
    // One unit too wide, the smallest excess there is; the height of 300 is no reason to refuse
    // it.
    QTest::newRow("wider than the screen") << QRect(10, 10, screen.width() + 1, 300) << false << false << QRect();
    QTest::newRow("far above and left") << QRect(-50000, -50000, 500, 200) << false << true << QRect();
    QTest::newRow("far below and right") << QRect(50000, 50000, 500, 200) << false << true << QRect();
    // On a screen of 800 by 600 at the origin, right() is 799, so the window starts at x 699 and
    // would reach 1198. It has to move, not shrink.
    QTest::newRow("partly off the screen") << QRect(screen.right() - 100, screen.bottom() - 100, 500, 200) << false
                                           << true << QRect();
    // Its frame does not fit.
    QTest::newRow("as large as the screen") << screen << false << false << QRect();
    // The offset of 40 and 30 leaves room for a frame around the window, so nothing needs
    // correcting and the exact rectangle is expected.
    const QRect sane(screen.topLeft() + QPoint(40, 30), QSize(500, 200));
    QTest::newRow("on the screen") << sane << false << true << sane;
    // Left to the window system, which gives it the screen.
    QTest::newRow("maximized") << QRect(-50000, -50000, 500, 200) << true << false << QRect();
}

// However large, and wherever, the stored window was, it starts wholly on the
// screen; one that was on it starts as it was.
void BadSettingsTest::geometryBeyondTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(bool, maximized);
    QFETCH(bool, keepsSize);
    QFETCH(QRect, expected);
    QVERIFY(writeStore("geometry=" + storedBytes(storedGeometry(stored, maximized))));

    MainWindow *window = start();
    QCOMPARE(window->isMaximized(), maximized);
    if (!maximized) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame is measured too: a window whose contents fit may still have its title bar off
        // the screen.
        const QRect frame = window->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // Fitting may shrink a window but never enlarge it.
        QVERIFY(window->width() <= stored.width() && window->height() <= stored.height());
        if (keepsSize)
            QCOMPARE(window->size(), stored.size());
        if (!expected.isNull())
            QCOMPARE(window->geometry(), expected);
    }
    checkUsable(window);
}

void BadSettingsTest::titleStyle_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("fullPath");

    QTest::newRow("text") << QByteArray("garbage") << true; // any text but "", "0" and "false"
    QTest::newRow("empty") << QByteArray("") << false;
    // Both words say true, yet together they form a list, which does not convert to true.
    QTest::newRow("list") << QByteArray("true, true") << false;
    QTest::newRow("invalid") << QByteArray("@Invalid()") << false;
    QTest::newRow("damaged value") << QByteArray("@Variant(\\xff\\xff)") << false;
}

void BadSettingsTest::titleStyle()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, fullPath);
    QVERIFY(writeStore("FullAddress=" + stored));

    MainWindow *window = start();
    QCOMPARE(MainWindowProbe::ui(*window)->actionFull_Address->isChecked(), fullPath);
    QCOMPARE(window->windowTitle(), QStringLiteral("%1 - Kivo").arg(fullPath ? path : QStringLiteral("notes.txt")));
    checkUsable(window);
}

void BadSettingsTest::layoutMode_data()
{
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("fraction") << QByteArray("2.5");
    // Beyond 2147483647, the largest 32-bit int.
    QTest::newRow("too large") << QByteArray("99999999999");
    QTest::newRow("list") << QByteArray("1, 2");
    QTest::newRow("invalid") << QByteArray("@Invalid()");
}

void BadSettingsTest::layoutMode()
{
    QFETCH(QByteArray, stored);
    QVERIFY(writeStore("Wrap=" + stored));

    MainWindow *window = start();
    // A value that is no layout mode leaves all three actions unchecked for this run. Closing then
    // stores NoWrapRightToLeft, which the next run shows as a checked action, as everyKeyAtOnce()
    // confirms.
    QCOMPARE(checkedLayoutActions(MainWindowProbe::ui(*window)), QStringList());
    checkUsable(window);
    QCOMPARE(QSettings(settingsOrganisation(), settingsApplication()).value(settingsKey::layoutMode).toInt(),
             int(LayoutMode::NoWrapRightToLeft));
}

void BadSettingsTest::font_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("family"); // null: any font will do
    QTest::addColumn<qreal>("points");

    // Whatever is not a font that can show text leaves the form's font, as on
    // a first run, rather than the toolkit's default font.
    const QString formFamily = QStringLiteral("Times New Roman");
    const qreal formPoints = 14;
    QTest::newRow("text") << QByteArray("not a font") << formFamily << formPoints;
    QTest::newRow("empty text") << QByteArray("") << formFamily << formPoints;
    QTest::newRow("list") << QByteArray("DejaVu Sans, 12") << formFamily << formPoints;
    QTest::newRow("bytes") << QByteArray("@ByteArray(garbage)") << formFamily << formPoints;
    QTest::newRow("another type") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)") << formFamily << formPoints;
    QTest::newRow("unknown type") << QByteArray("@Variant(\\x7f\\xff\\xff\\xff)") << formFamily << formPoints;
    QTest::newRow("damaged font") << QByteArray("@Variant(\\0\\0\\0@\\0\\0\\0\\x10\\0X\\0Y\\xff\\xff\\xff\\xff)") << QString()
                                  << qreal(0);

    // A font as the store writes one, with any family and size; the size is put
    // into its bytes, as the font itself takes no size of 0 or less.
    auto storedFont = [](const QString &family, double points) {
        // Exactly representable in binary, and unlikely to match other bytes of the font, since
        // replace() changes every occurrence.
        const double placeholder = 13.25;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setFamily(family);
        font.setPointSizeF(placeholder);
        // QDataStream writes big-endian by default, so 13.25 gives the same eight bytes here, 40
        // 2A 80 and five zeros, as inside the streamed font.
        const auto bigEndian = [](double value) {
            QByteArray bytes;
            QDataStream(&bytes, QIODevice::WriteOnly) << value;
            return bytes;
        };
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0); // as the store reads it
        stream << QVariant(font);
        // Both numbers take eight bytes, so the fields after the size stay where they were.
        bytes.replace(bigEndian(placeholder), bigEndian(points));
        // Drops the 11 characters of "@ByteArray(" and keeps the escaped bytes with their closing
        // bracket.
        return "@Variant(" + storedBytes(bytes).mid(11);
    };
    // Sizes and families that no text can be shown in are ignored.
    QTest::newRow("a billion points") << storedFont("DejaVu Sans", 1e9) << formFamily << formPoints;
    QTest::newRow("infinite size") << storedFont("DejaVu Sans", qInf()) << formFamily << formPoints;
    // Every comparison with NaN is false, so a check that merely rejects sizes below or above a
    // limit would let this one through.
    QTest::newRow("size not a number") << storedFont("DejaVu Sans", qQNaN()) << formFamily << formPoints;
    QTest::newRow("size 0") << storedFont("DejaVu Sans", 0) << formFamily << formPoints;
    QTest::newRow("size -5") << storedFont("DejaVu Sans", -5) << formFamily << formPoints;
    QTest::newRow("half a point") << storedFont("DejaVu Sans", 0.5) << formFamily << formPoints;
    QTest::newRow("501 points") << storedFont("DejaVu Sans", 501) << formFamily << formPoints;
    QTest::newRow("no family") << storedFont(QString(), 12) << formFamily << formPoints;
    // With 501 and 0.5 refused above, this row and the next pin both ends of the accepted range,
    // 500 and 1, as inside it.
    QTest::newRow("500 points") << storedFont("DejaVu Sans", 500) << "DejaVu Sans" << qreal(500);
    QTest::newRow("one point") << storedFont("DejaVu Sans", 1) << "DejaVu Sans" << qreal(1);

    // A font's description, as a hand-edited store may hold one: the toolkit
    // reads one with a size of 0 or less, or none, in its default size, and
    // one without a family in its default family.
    auto described = [](const char *family, const char *points) {
        // The quotes keep the commas inside one string; without them the store would read a list.
        // Family and size are followed by eight fixed fields, ten in all.
        return "\"" + QByteArray(family) + ',' + points + ",-1,5,50,0,0,0,0,0\"";
    };
    QTest::newRow("description, size 0") << described("DejaVu Sans", "0") << formFamily << formPoints;
    QTest::newRow("description, size -5") << described("DejaVu Sans", "-5") << formFamily << formPoints;
    QTest::newRow("description, size not a number") << described("DejaVu Sans", "nan") << formFamily << formPoints;
    QTest::newRow("description, a billion points") << described("DejaVu Sans", "1e9") << formFamily << formPoints;
    QTest::newRow("description, empty size") << described("DejaVu Sans", "") << formFamily << formPoints;
    QTest::newRow("description, no family") << described("", "12") << formFamily << formPoints;
    QTest::newRow("description, blank family") << described("  ", "12") << formFamily << formPoints;
    QTest::newRow("description, family only") << QByteArray("\"DejaVu Sans\"") << formFamily << formPoints;
    QTest::newRow("description, too few fields") << QByteArray("\"DejaVu Sans,12,-1\"") << formFamily << formPoints;
    QTest::newRow("description") << described("DejaVu Sans", "13") << "DejaVu Sans" << qreal(13);
    // Two fields are accepted, as are the full ten, while one or three are refused above.
    QTest::newRow("description, family and size") << QByteArray("\"DejaVu Sans,9.5\"") << "DejaVu Sans" << qreal(9.5);
}

void BadSettingsTest::font()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, family);
    QFETCH(qreal, points);
    QVERIFY(writeStore("font=" + stored));

    MainWindow *window = start();
    const QFont shown = MainWindowProbe::ui(*window)->textEdit->font();
    // Null for the damaged font alone, where whatever font results is accepted as long as the
    // window works and stores that same font.
    if (!family.isNull()) {
        QCOMPARE(shown.family(), family);
        QCOMPARE(shown.pointSizeF(), points);
    }
    checkUsable(window);
    // What was not taken is not written back either.
    QCOMPARE(QSettings(QStringLiteral("Benthicore"), QStringLiteral("Kivo")).value(QStringLiteral("font")).value<QFont>(),
             shown);
}

// Damage in every key together: the program starts, works, and the next
// run reads back what this one wrote.
void BadSettingsTest::everyKeyAtOnce()
{
    // Eight keys, each damaged in a way that its own type cannot hold, to show that one bad value
    // does not spoil the handling of the next.
    QVERIFY(writeStore("geometry=" + storedBytes(absurdGeometry()) + "\nwindowState=1, 2\nFullAddress=@Invalid()\n"
                       "Wrap=1, 2\nfont=@Variant(\\x7f\\xff\\xff\\xff)\nInvisibleCharacters=@Variant(\\xff\\xff)\n"
                       "SpellCheck=1, 2\nArabicScriptSpelling=@Invalid()"));
    MainWindow *first = start();
    checkUsable(first);

    // The store is not reset in between, so this window reads what the first one wrote on closing.
    // The first is closed but still exists, which lets the two be compared.
    MainWindow *second = start();
    Ui_MainWindow *ui = MainWindowProbe::ui(*second);
    QCOMPARE(second->size(), first->size());
    QCOMPARE(checkedLayoutActions(ui), QStringList{"actionRight_To_Left"});
    QCOMPARE(ui->textEdit->font(), MainWindowProbe::ui(*first)->textEdit->font());
    QCOMPARE(ui->actionFull_Address->isChecked(), false);
    QCOMPARE(ui->actionShow_Invisible_Characters->isChecked(), false);
    QVERIFY(ui->actionSpelling_By_Letters->isChecked());
}

// Sets the environment before the application and the test object exist, so no settings are looked
// up in the user's real folders.
KIVO_TEST_MAIN(BadSettingsTest)
#include "tst_badsettings.moc"
