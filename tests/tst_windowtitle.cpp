// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowtitle.h"
#include "testsupport.h"

#include <QWindow>

// Checks window titles in two steps: composeWindowTitle must build the expected text from the
// document's state, and escapeTitlePlaceholder must let such a text survive QWidget's own handling
// of "[*]". Qt Test calls each _data slot first to fill a table, then runs the matching test once
// per row. Values are fetched by column name, so names and types must agree between the two slots.
class WindowTitleTest : public QObject
{
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void placeholderShownLiterally_data();
    void placeholderShownLiterally();
};

void WindowTitleTest::compose_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<bool>("fullAddress");
    QTest::addColumn<QString>("title");

    QTest::newRow("untitled, empty") << false << "" << false << false << "Untitled - Kivo";
    QTest::newRow("untitled, typed") << true << "" << true << false << "*Untitled - Kivo";
    // Although modified is true, an untitled document without text gets no asterisk; "file,
    // emptied" below keeps its mark because it has a file.
    QTest::newRow("untitled, typed and deleted") << true << "" << false << false << "Untitled - Kivo";
    QTest::newRow("untitled, full address") << true << "" << true << true << "*Untitled - Kivo";
    QTest::newRow("file") << false << "/home/user/notes.txt" << true << false << "notes.txt - Kivo";
    QTest::newRow("file, edited") << true << "/home/user/notes.txt" << true << false << "*notes.txt - Kivo";
    QTest::newRow("file, emptied") << true << "/home/user/notes.txt" << false << false << "*notes.txt - Kivo";
    QTest::newRow("file, full address") << true << "/home/user/notes.txt" << true << true
                                        << "*/home/user/notes.txt - Kivo";
    QTest::newRow("relative path stays relative") << false << "docs/notes.txt" << true << true
                                                  << "docs/notes.txt - Kivo";
    QTest::newRow("persian name") << false << QString::fromUtf8("/tmp/\u06CC\u0627\u062F.txt") << false << false
                                  << QString::fromUtf8("\u06CC\u0627\u062F.txt - Kivo");
}

void WindowTitleTest::compose()
{
    QFETCH(bool, modified);
    QFETCH(QString, file);
    QFETCH(bool, hasText);
    QFETCH(bool, fullAddress);
    QFETCH(QString, title);
    QCOMPARE(composeWindowTitle(modified, file, hasText, fullAddress), title);
}

void WindowTitleTest::placeholderShownLiterally_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "notes.txt - Kivo";
    QTest::newRow("placeholder") << "a[*]b.txt - Kivo";
    // Qt reads a doubled "[*][*]" as one literal "[*]", so without escaping one of the two would
    // be lost.
    QTest::newRow("two placeholders") << "[*][*].txt - Kivo";
    QTest::newRow("broken placeholder") << "[*.txt - Kivo";
}

void WindowTitleTest::placeholderShownLiterally()
{
    QFETCH(QString, title);
    QWidget widget;
    // With the modified flag set, Qt turns a lone "[*]" into "*", so an unescaped "a[*]b.txt"
    // would show as "a*b.txt".
    widget.setWindowModified(true);
    widget.setWindowTitle(escapeTitlePlaceholder(title));
    // windowHandle() is null until the native window exists, and show() creates it.
    widget.show();
    QCOMPARE(widget.windowHandle()->title(), title);
}

KIVO_TEST_MAIN(WindowTitleTest)
#include "tst_windowtitle.moc"
