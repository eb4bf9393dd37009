// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>

// Starts the real program under the X server the test runs in, finds its window
// by title and closes it through the keyboard, as a user would.
class ExecutableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithFileAndCloses();

private:
    QString xdotool;
    QByteArray run(const QStringList &arguments);
};

void ExecutableTest::initTestCase()
{
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed");
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

QByteArray ExecutableTest::run(const QStringList &arguments)
{
    QProcess process;
    process.start(xdotool, arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput().trimmed();
}

void ExecutableTest::startsWithFileAndCloses()
{
    QTemporaryDir dir;
    // Opened unchanged, the file closes without a question.
    const QString path = dir.filePath("my notes.txt");
    QVERIFY(writeBytes(path, "notes \xD9\x85\xD8\xAA\xD9\x86\n"));

    QProcess kivo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The English title, whatever the language of the session running the tests.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    kivo.setProcessEnvironment(environment);
    kivo.start(qEnvironmentVariable("KIVO_EXECUTABLE"), {path});
    QVERIFY(kivo.waitForStarted());

    const QByteArray window = run({"search", "--sync", "--onlyvisible", "--name", "^my notes\\.txt - Kivo$"})
                                  .split('\n').value(0);
    QVERIFY2(!window.isEmpty(), "no window titled \"my notes.txt - Kivo\"");
    QCOMPARE(run({"getwindowname", QString::fromLatin1(window)}), QByteArray("my notes.txt - Kivo"));

    run({"windowfocus", "--sync", QString::fromLatin1(window)});
    run({"key", "--clearmodifiers", "ctrl+w"});
    QVERIFY(kivo.waitForFinished(10000));
    QCOMPARE(kivo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kivo.exitCode(), 0);
    // The window is set up without the toolkit complaining about it.
    const QByteArray errors = kivo.readAllStandardError();
    for (const char *complaint : {"QWidget::", "QLayout::", "QObject::", "QMainWindow::"})
        QVERIFY2(!errors.contains(complaint), errors.constData());
}

KIVO_TEST_MAIN(ExecutableTest)
#include "tst_executable.moc"
