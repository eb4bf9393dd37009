// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"
#include "app/startup.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDockWidget>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

QString storeFile()
{
    return QSettings(settingsOrganisation(), settingsApplication()).fileName();
}

// Puts `lines` into the settings store as they are, the way a damaged or
// hand-edited file would hold them.
bool writeStore(const QByteArray &lines)
{
    QDir().mkpath(QFileInfo(storeFile()).path());
    return writeBytes(storeFile(), "[General]\n" + lines + '\n');
}

// A byte array as the store writes one.
QByteArray storedBytes(const QByteArray &bytes)
{
    QByteArray escaped = "@ByteArray(";
    for (char byte : bytes)
        escaped += "\\x" + QByteArray::number(uchar(byte), 16);
    return escaped + ')';
}

// Window geometry in the toolkit's format with rectangles that no screen holds.
QByteArray absurdGeometry()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const QRect absurd(QPoint(-2000000000, -2000000000), QPoint(2000000000, 2000000000));
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << absurd << absurd << qint32(99) << quint8(1)
           << quint8(1) << qint32(-5) << absurd;
    return bytes;
}

QByteArray halfOf(const QByteArray &bytes)
{
    return bytes.left(bytes.size() / 2);
}

} // namespace

class BadSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowArrangement_data();
    void windowArrangement();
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
    std::vector<std::unique_ptr<MainWindow>> windows;
};

void BadSettingsTest::init()
{
    QFile::remove(storeFile());
    dir = new QTemporaryDir;
    path = dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(path, "notes"));
}

void BadSettingsTest::cleanup()
{
    windows.clear();
    delete dir;
}

// Starts as the program does, with a file named on the command line.
MainWindow *BadSettingsTest::start()
{
    windows.push_back(std::make_unique<MainWindow>());
    QSettings settings(settingsOrganisation(), settingsApplication());
    startMainWindow(*windows.back(), {QStringLiteral("kivo"), path}, settings);
    return windows.back().get();
}

// The window is up with the file in it, paints, takes typing, and closes
// writing all five keys.
void BadSettingsTest::checkUsable(MainWindow *window)
{
    Ui_MainWindow *ui = MainWindowProbe::ui(*window);
    QVERIFY(window->isVisible());
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("notes"));
    QVERIFY(!window->grab().isNull());
    ui->textEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui->textEdit, QStringLiteral("!"));
    QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("notes!"));
    ModalAnswerer modals;
    modals.answer(QMessageBox::Ok);
    QVERIFY(window->close());
    QCOMPARE(modals.titles(), QStringList{"Exit"});
    QSettings settings(settingsOrganisation(), settingsApplication());
    QCOMPARE(settings.allKeys().size(), 5);
}

void BadSettingsTest::windowArrangement_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<QByteArray>("windowState");
    QTest::addColumn<bool>("restorable");

    MainWindow model;
    const QByteArray geometry = model.saveGeometry();
    const QByteArray state = model.saveState(0);
    QTest::newRow("text") << QByteArray("garbage") << QByteArray("garbage") << false;
    QTest::newRow("list") << QByteArray("1, 2, 3") << QByteArray("a, b") << false;
    QTest::newRow("cut short") << storedBytes(halfOf(geometry)) << storedBytes(halfOf(state)) << false;
    QTest::newRow("unterminated") << QByteArray("@ByteArray(\\x1\\xd9") << QByteArray("@Variant(\\0") << false;
    QTest::newRow("another type") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)")
                                  << QByteArray("@Variant(\\0\\0\\0\\x46\\0\\0\\0\\x1\\x89PNG)") << false;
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
        QCOMPARE(window->size(), QSize(558, 232));
    }
    for (QToolBar *bar : {ui->mainToolBar, ui->editToolBar}) {
        QVERIFY(!bar->isHidden());
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    QVERIFY(ui->dockWidget_2->isFloating());
    checkUsable(window);
}

void BadSettingsTest::titleStyle_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("fullPath");

    QTest::newRow("text") << QByteArray("garbage") << true; // any text but "", "0" and "false"
    QTest::newRow("empty") << QByteArray("") << false;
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
    QTest::newRow("too large") << QByteArray("99999999999");
    QTest::newRow("list") << QByteArray("1, 2");
    QTest::newRow("invalid") << QByteArray("@Invalid()");
}

void BadSettingsTest::layoutMode()
{
    QFETCH(QByteArray, stored);
    QVERIFY(writeStore("Wrap=" + stored));

    MainWindow *window = start();
    QCOMPARE(checkedLayoutActions(MainWindowProbe::ui(*window)), QStringList());
    checkUsable(window);
    QCOMPARE(QSettings(settingsOrganisation(), settingsApplication()).value(settingsKey::layoutMode).toInt(),
             int(LayoutMode::NoWrapRightToLeft));
}

void BadSettingsTest::font_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("family"); // null: any font will do

    const QString defaultFamily = QFont().family();
    QTest::newRow("text") << QByteArray("not a font") << "not a font";
    QTest::newRow("empty text") << QByteArray("") << defaultFamily;
    QTest::newRow("list") << QByteArray("DejaVu Sans, 12") << defaultFamily;
    QTest::newRow("bytes") << QByteArray("@ByteArray(garbage)") << defaultFamily;
    QTest::newRow("another type") << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)") << defaultFamily;
    QTest::newRow("unknown type") << QByteArray("@Variant(\\x7f\\xff\\xff\\xff)") << defaultFamily;
    QTest::newRow("damaged font") << QByteArray("@Variant(\\0\\0\\0@\\0\\0\\0\\x10\\0X\\0Y\\xff\\xff\\xff\\xff)") << QString();

    // A font as the store writes one, with any family and size.
    auto storedFont = [](const QString &family, qreal points) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setFamily(family);
        font.setPointSizeF(points);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0); // as the store reads it
        stream << QVariant(font);
        return "@Variant(" + storedBytes(bytes).mid(11);
    };
    // Sizes and families that no text can be shown in are ignored.
    const QString formFamily = QStringLiteral("Times New Roman");
    QTest::newRow("a billion points") << storedFont("DejaVu Sans", 1e9) << formFamily;
    QTest::newRow("infinite size") << storedFont("DejaVu Sans", qInf()) << formFamily;
    QTest::newRow("size not a number") << storedFont("DejaVu Sans", qQNaN()) << formFamily;
    QTest::newRow("half a point") << storedFont("DejaVu Sans", 0.5) << formFamily;
    QTest::newRow("501 points") << storedFont("DejaVu Sans", 501) << formFamily;
    QTest::newRow("no family") << storedFont(QString(), 12) << formFamily;
    QTest::newRow("500 points") << storedFont("DejaVu Sans", 500) << "DejaVu Sans";
    QTest::newRow("one point") << storedFont("DejaVu Sans", 1) << "DejaVu Sans";
}

void BadSettingsTest::font()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, family);
    QVERIFY(writeStore("font=" + stored));

    MainWindow *window = start();
    const QFont shown = MainWindowProbe::ui(*window)->textEdit->font();
    if (!family.isNull())
        QCOMPARE(shown.family(), family);
    checkUsable(window);
    // What was not taken is not written back either.
    QCOMPARE(QSettings(QStringLiteral("Benthicore"), QStringLiteral("Kivo")).value(QStringLiteral("font")).value<QFont>(),
             shown);
}

// Damage in all five keys together: the program starts, works, and the next
// run reads back what this one wrote.
void BadSettingsTest::everyKeyAtOnce()
{
    QVERIFY(writeStore("geometry=" + storedBytes(absurdGeometry()) + "\nwindowState=1, 2\nFullAddress=@Invalid()\n"
                       "Wrap=1, 2\nfont=@Variant(\\x7f\\xff\\xff\\xff)"));
    MainWindow *first = start();
    checkUsable(first);

    MainWindow *second = start();
    Ui_MainWindow *ui = MainWindowProbe::ui(*second);
    QCOMPARE(second->size(), first->size());
    QCOMPARE(checkedLayoutActions(ui), QStringList{"actionRight_To_Left"});
    QCOMPARE(ui->textEdit->font(), MainWindowProbe::ui(*first)->textEdit->font());
    QCOMPARE(ui->actionFull_Address->isChecked(), false);
}

KIVO_TEST_MAIN(BadSettingsTest)
#include "tst_badsettings.moc"
