// The Console pane and the process under it: output and errors told apart, a line of
// input, the end of the input, how the program ended, a program that never reads, one
// that prints 100 MB and one that prints without end.

#include "debug/CConsoleWnd.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace
{
ChildSpec Shell(const QString& script)
{
    ChildSpec spec;
    spec.program = QStringLiteral("/bin/sh");
    spec.args = {QStringLiteral("-c"), script};
    return spec;
}

constexpr int kDeadlineMs = 60000;

bool WaitForEnd(CConsoleWnd& console, QSignalSpy& ended)
{
    return !console.IsRunning() || ended.count() > 0 || ended.wait(kDeadlineMs);
}

// The event loop still turns: a timer posted now fires.
bool EventLoopTurns()
{
    bool bFired = false;
    QTimer::singleShot(0, [&bFired] { bFired = true; });
    return QTest::qWaitFor([&bFired] { return bFired; }, kDeadlineMs);
}
} // namespace

class TestConsole : public QObject
{
    Q_OBJECT
private slots:
    void outputErrorAndExit_data();
    void outputErrorAndExit();
    void inputLines();
    void endOfInput();
    void neverReads();
    void hundredMegabytes();
    void printsForever();
    void cannotStart();
};

void TestConsole::outputErrorAndExit_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("end");
    QTest::newRow("exit 0") << "echo to-out; echo to-err >&2"
                            << "The program ended with exit code 0.";
    QTest::newRow("exit 3") << "echo to-out; echo to-err >&2; exit 3"
                            << "The program ended with exit code 3.";
    QTest::newRow("killed") << "echo to-out; echo to-err >&2; kill -9 $$"
                            << "The program ended by signal 9 (Killed).";
    QTest::newRow("no line end") << "printf to-out; printf to-err >&2"
                                 << "The program ended with exit code 0.";
}

void TestConsole::outputErrorAndExit()
{
    QFETCH(QString, script);
    QFETCH(QString, end);
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    QVERIFY(console.Start(Shell(script), QStringLiteral("sh")));
    QVERIFY(WaitForEnd(console, ended));
    const QString text = console.Text();
    const qsizetype nOut = text.indexOf(QStringLiteral("to-out"));
    const qsizetype nErr = text.indexOf(QStringLiteral("to-err"));
    QVERIFY2(nOut > 0 && nErr > 0, qPrintable(text));
    QCOMPARE(console.StyleAt(nOut), int(CConsoleWnd::kOutputStyle));
    QCOMPARE(console.StyleAt(nOut + 5), int(CConsoleWnd::kOutputStyle));
    QCOMPARE(console.StyleAt(nErr), int(CConsoleWnd::kErrorStyle));
    QCOMPARE(console.StyleAt(nErr + 5), int(CConsoleWnd::kErrorStyle));
    // The end is a line of its own, after everything the program wrote.
    QVERIFY2(text.endsWith(u'\n' + end + u'\n'), qPrintable(text));
    QCOMPARE(console.StyleAt(text.size() - 2), int(CConsoleWnd::kNoteStyle));
    QVERIFY(text.indexOf(end) > std::max(nOut, nErr));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!console.InputLine()->isEnabled());
}

void TestConsole::inputLines()
{
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    QVERIFY(console.Start(Shell(QStringLiteral("read a; echo \"got:$a\"; read b; echo \"got:$b\"")),
                          QString()));
    QVERIFY(console.InputLine()->isEnabled());
    // The first line typed into the input line and Enter, as the user does.
    console.InputLine()->setText(QStringLiteral("hello world"));
    QTest::keyClick(console.InputLine(), Qt::Key_Return);
    QVERIFY(console.InputLine()->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(console.Text().contains(QStringLiteral("got:hello world\n")),
                             kDeadlineMs);
    console.SendLine(QStringLiteral("grüße"));
    QVERIFY(WaitForEnd(console, ended));
    const QString text = console.Text();
    QVERIFY2(text.contains(QStringLiteral("got:grüße\n")), qPrintable(text));
    // The lines sent are shown in the input's style, before the program's answer.
    const qsizetype nSent = text.indexOf(QStringLiteral("hello world\n"));
    QVERIFY(nSent >= 0 && nSent < text.indexOf(QStringLiteral("got:hello")));
    QCOMPARE(console.StyleAt(nSent), int(CConsoleWnd::kInputStyle));
    QCOMPARE(console.Process()->Exit().nCode, 0);
}

void TestConsole::endOfInput()
{
    // cat ends only when its input does: Ctrl+D in the input line ends it.
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    QVERIFY(console.Start(Shell(QStringLiteral("cat; echo cat-done")), QString()));
    console.SendLine(QStringLiteral("echoed"));
    QTRY_VERIFY_WITH_TIMEOUT(console.Text().count(QStringLiteral("echoed\n")) == 2, kDeadlineMs);
    QVERIFY(console.IsRunning());
    QTest::keyClick(console.InputLine(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(WaitForEnd(console, ended));
    QVERIFY(console.Text().contains(QStringLiteral("cat-done\n")));
    QVERIFY(!console.Process()->Exit().bSignalled);
    QCOMPARE(console.Process()->Exit().nCode, 0);
}

void TestConsole::neverReads()
{
    // More input than a pipe holds, for a program that never reads it: the lines wait
    // in Vesk, nothing waits for them, and Stop still ends the program.
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    QVERIFY(console.Start(Shell(QStringLiteral("echo ready; exec sleep 600")), QString()));
    QTRY_VERIFY_WITH_TIMEOUT(console.Text().contains(QStringLiteral("ready")), kDeadlineMs);
    const QString line(1023, u'i');
    for (int i = 0; i < 1024; ++i)
        console.SendLine(line);
    QVERIFY(console.Process()->PendingInput() > 0);
    QVERIFY(EventLoopTurns());
    QVERIFY(console.IsRunning());
    console.Stop();
    QVERIFY(WaitForEnd(console, ended));
    QVERIFY(console.Process()->Exit().bSignalled);
    QCOMPARE(console.Process()->Exit().nCode, 9);
    QVERIFY(console.Text().endsWith(QStringLiteral("The program ended by signal 9 (Killed).\n")));
}

void TestConsole::hundredMegabytes()
{
    // 100 MB of numbered lines: the pane keeps the last of them, says how much went, and
    // loses no byte of what it keeps.
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    const qint64 nTotal = 100 * 1000 * 1000;
    QVERIFY(console.Start(Shell(QStringLiteral("seq -w 1 99999999 | head -c %1").arg(nTotal)),
                          QString()));
    QVERIFY(WaitForEnd(console, ended));
    QCOMPARE(console.Process()->Exit().nCode, 0);
    const QString text = console.Text();
    const QString endLine = QStringLiteral("\nThe program ended with exit code 0.\n");
    QVERIFY(text.endsWith(endLine));
    const qsizetype nNoteEnd = text.indexOf(u'\n') + 1;
    const QString note = text.left(nNoteEnd);
    QCOMPARE(
        note,
        QStringLiteral("[%1 bytes of earlier output are not kept]\n").arg(console.DroppedBytes()));
    QCOMPARE(console.StyleAt(0), int(CConsoleWnd::kNoteStyle));
    const QString kept = text.mid(nNoteEnd, text.size() - nNoteEnd - endLine.size());
    QVERIFY(kept.size() <= CConsoleWnd::kMaxBytes);
    QVERIFY(kept.size() >= CConsoleWnd::kMaxBytes / 2);
    // Every byte the program wrote was either kept or counted as dropped.
    QCOMPARE(console.DroppedBytes() + kept.size(), nTotal);
    // 100,000,000 bytes of 9-byte lines: 11,111,111 whole lines and the first byte of the next.
    QVERIFY2(kept.endsWith(QStringLiteral("11111110\n11111111\n1")), qPrintable(kept.right(40)));
    // What is kept is whole lines after the cut, one after another.
    const QStringList lines = kept.split(u'\n');
    QVERIFY(lines.size() > 3);
    for (qsizetype i = 2; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].toLongLong(), lines[i - 1].toLongLong() + 1);
}

void TestConsole::printsForever()
{
    CConsoleWnd console;
    QSignalSpy ended(&console, &CConsoleWnd::ProgramEnded);
    QVERIFY(console.Start(Shell(QStringLiteral("exec yes")), QString()));
    // Well past what the pane keeps, and the event loop turns all the while.
    while (console.DroppedBytes() < 2 * CConsoleWnd::kMaxBytes) {
        QVERIFY(EventLoopTurns());
        QVERIFY(console.IsRunning());
    }
    QVERIFY(console.TextWnd()->length() <= CConsoleWnd::kMaxBytes + 100);
    console.Stop();
    QVERIFY(WaitForEnd(console, ended));
    QVERIFY(console.Process()->Exit().bSignalled);
}

void TestConsole::cannotStart()
{
    CConsoleWnd console;
    ChildSpec spec;
    spec.program = QStringLiteral("/nonexistent/program");
    QVERIFY(!console.Start(spec, QStringLiteral("program")));
    QVERIFY(!console.IsRunning());
    QVERIFY(console.Text().contains(QStringLiteral("could not be started: No such file")));
    QVERIFY(!console.InputLine()->isEnabled());
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
