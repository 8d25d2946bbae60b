// Run Main Class and Run AppletViewer: the program and its one argument reach a
// terminal window of their own, in the file's directory; what a missing program or a
// missing terminal shows.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/RunInTerminal.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/StringTable.h"

#include <QFileInfo>
#include <QTest>

namespace
{
// Writes its arguments, NUL-separated, beside itself, then runs what follows -e with
// no input, so the script's wait for Enter ends at once.
const QByteArray kRecordingTerminal = "printf '%s\\0' \"$@\" > \"$0.args\"\n"
                                      "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                                      "shift\n"
                                      "exec \"$@\" < /dev/null > /dev/null\n";
// A program that writes what it was given and where it ran.
const QByteArray kRecordingProgram = "{ echo \"count=$#\"; echo \"arg=$1\"; echo \"dir=$(pwd)\"; } "
                                     "> \"$0.ran\"\n";

// Reads what kRecordingTerminal wrote beside itself. The terminal must have started by then, so
// callers first wait for the program's .ran file or otherwise know that the script got that far.
QStringList RecordedArguments(const QString& terminal)
{
    QStringList args =
        QString::fromUtf8(ReadFile(terminal + QStringLiteral(".args"))).split(QChar(u'\0'));
    // A NUL ends each argument instead of standing between two, so "-e\0s\0" splits into "-e", "s"
    // and an empty string. Just that one is dropped: a real empty last argument stays in the list.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// Looked up on each call and not kept, because init() builds a new application for every test
// function and every data row.
CProject* Project()
{
    return g_pApp->m_pProject;
}
} // namespace

// The tests put shell scripts in place of the terminal and of the JDK programs, send the menu
// command and read the files those scripts leave. The project is set up by writing its fields,
// with no project file involved.
class TestRun : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void terminalArguments_data();
    void terminalArguments();
    void runMainClass_data();
    void runMainClass();
    void runAppletViewer();
    void terminalFromEnvironment();
    void missingProgram_data();
    void missingProgram();
    void noTerminal_data();
    void noTerminal();
    void mainClassNotInTheList();
    void commandsFollowTheProject();

private:
    QString File(const QString& name);
    void OpenProject(const QString& mainClass, const QString& mainHTML);

    // Declared in the order init() makes them. Members are destroyed in reverse, so the
    // application goes before the variable and the folder it uses, as in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_noTerminal;
    std::unique_ptr<AppFixture> m_app;
};

void TestRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Keeps a TERMINAL from the developer's own session from deciding which terminal is started.
    // It comes before the application; a test that needs a value puts a second ScopedEnv on top,
    // which ends before cleanup() runs.
    m_noTerminal = std::make_unique<ScopedEnv>("TERMINAL", QByteArray());
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
}

void TestRun::cleanup()
{
    // OpenProject() set these fields by hand, so they are reset by hand before the window closes;
    // otherwise Close() would meet a project marked open that was never loaded.
    Project()->m_bOpen = FALSE;
    Project()->m_fileList.RemoveAll();
    QVERIFY(m_app->Close());
    m_app.reset();
    m_noTerminal.reset();
    m_dir.reset();
}

// The content is no Java on purpose, since only the fake programs ever receive these names.
// Everything goes into app/, the folder that the tests expect as the program's working directory.
QString TestRun::File(const QString& name)
{
    return WriteFile(m_dir->filePath(QStringLiteral("app/") + name), "x\n");
}

// The list takes full paths while the two main fields take bare names, so the commands have to
// match one against the other. An empty argument adds nothing to the list and leaves its field
// empty.
void TestRun::OpenProject(const QString& mainClass, const QString& mainHTML)
{
    Project()->m_bOpen = TRUE;
    if (!mainClass.isEmpty())
        Project()->m_fileList.AddTail(File(mainClass));
    if (!mainHTML.isEmpty())
        Project()->m_fileList.AddTail(File(mainHTML));
    Project()->m_strMainClass = mainClass;
    Project()->m_strMainHTML = mainHTML;
}

void TestRun::terminalArguments_data()
{
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QStringList>("args");
    const QStringList command{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("s")};
    QTest::newRow("x-terminal-emulator")
        << "x-terminal-emulator" << QStringList{"-T", "title", "-e"} + command;
    // The same options as a bare name would get: the terminal is recognised by its file name, not
    // by the whole string.
    QTest::newRow("xterm by path")
        << "/usr/bin/xterm" << QStringList{"-T", "title", "-e"} + command;
    QTest::newRow("konsole") << "konsole" << QStringList{"-e"} + command;
    QTest::newRow("gnome-terminal") << "gnome-terminal" << QStringList{"--"} + command;
    QTest::newRow("xfce4-terminal") << "xfce4-terminal" << QStringList{"-x"} + command;
    // A terminal nobody knows gets -e alone, with no title, as it may not understand -T.
    QTest::newRow("unknown: -e") << "myterm" << QStringList{"-e"} + command;
}

void TestRun::terminalArguments()
{
    QFETCH(QString, terminal);
    QFETCH(QStringList, args);
    const QStringList command{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("s")};
    QCOMPARE(TerminalArguments(terminal, QStringLiteral("title"), command), args);
}

// The class name is the file name without .java. The later rows hold text that a shell would act
// on if the name were pasted into a command line: $(touch x) would create a file x, and a';b would
// close a quote and start a second command.
void TestRun::runMainClass_data()
{
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QString>("className");
    QTest::newRow("plain") << "Hello.java"
                           << "Hello";
    QTest::newRow("space") << "My Hello.java"
                           << "My Hello";
    QTest::newRow("command substitution") << "$(touch x).java"
                                          << "$(touch x)";
    QTest::newRow("quote and separator") << "a';b.java"
                                         << "a';b";
}

void TestRun::runMainClass()
{
    QFETCH(QString, mainClass);
    QFETCH(QString, className);
    FakeTools tools(true);
    const QString terminal = tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    const QString java = tools.Add(QStringLiteral("java"), kRecordingProgram);
    OpenProject(mainClass, QString());
    g_pMainFrame->AppendOutput(QStringLiteral("messages of the last compile"));

    m_app->Command(ID_BUILD_RUN);
    QVERIFY(g_pMainFrame->m_bOutputVisible);
    // Compared straight after the command, without waiting: the text appended above is cleared by
    // the command itself, not by the program's end.
    QCOMPARE(PaneText(), QString());
    // The program runs in another process, so this polls. It compares the content and not mere
    // existence, because the shell creates the .ran file empty before the first echo fills it.
    // Once it matches, the terminal's .args file is complete too, being written before the exec.
    QTRY_COMPARE(QString::fromUtf8(ReadFile(java + QStringLiteral(".ran"))),
                 QStringLiteral("count=1\narg=") + className + QStringLiteral("\ndir=") +
                     m_dir->filePath(QStringLiteral("app")) + QLatin1Char('\n'));
    const QStringList args = RecordedArguments(terminal);
    QCOMPARE(args.mid(0, 5),
             (QStringList{QStringLiteral("-T"), QStringLiteral("java ") + className,
                          QStringLiteral("-e"), QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    // The program found on PATH and the class name come after the script, as its
    // positional parameters.
    QCOMPARE(args.mid(6), (QStringList{QStringLiteral("/bin/sh"), java, className}));
    // args[5] is the script given to sh -c. With the name kept out of it and passed as $2, the
    // shell treats the name as data.
    QVERIFY(!args[5].contains(className));
    // Had $(touch x) been run, x would lie in the program's folder or in the test's current one.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("x")));
}

// Both main files are set, so the command has to pick the page. Unlike a class name it keeps its
// extension, and count=1 shows that the space did not split it.
void TestRun::runAppletViewer()
{
    FakeTools tools(true);
    tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    const QString viewer = tools.Add(QStringLiteral("appletviewer"), kRecordingProgram);
    OpenProject(QStringLiteral("Hello.java"), QStringLiteral("My Page.html"));
    m_app->Command(ID_BUILD_APPLETVIEWER);
    QTRY_COMPARE(QString::fromUtf8(ReadFile(viewer + QStringLiteral(".ran"))),
                 QStringLiteral("count=1\narg=My Page.html\ndir=") +
                     m_dir->filePath(QStringLiteral("app")) + QLatin1Char('\n'));
    QCOMPARE(PaneText(), QString());
}

void TestRun::terminalFromEnvironment()
{
    FakeTools tools(true);
    const QString standard = tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    const QString mine = tools.Add(QStringLiteral("myterm"), kRecordingTerminal);
    const QString java = tools.Add(QStringLiteral("java"), kRecordingProgram);
    // Both terminals can be found, so only the variable can explain that myterm is the one
    // started.
    const ScopedEnv terminal("TERMINAL", QFile::encodeName(mine));
    OpenProject(QStringLiteral("Hello.java"), QString());
    m_app->Command(ID_BUILD_RUN);
    QTRY_VERIFY(QFileInfo::exists(java + QStringLiteral(".ran")));
    QCOMPARE(RecordedArguments(mine).value(0), QStringLiteral("-e"));
    QVERIFY(!QFileInfo::exists(standard + QStringLiteral(".args")));
}

void TestRun::missingProgram_data()
{
    QTest::addColumn<UINT>("nCommand");
    QTest::addColumn<QString>("hint"); // the line after string 104
    QTest::newRow("java") << UINT(ID_BUILD_RUN)
                          << "Install a JDK with: sudo apt-get install openjdk-17-jdk";
    QTest::newRow("appletviewer")
        << UINT(ID_BUILD_APPLETVIEWER)
        << "appletviewer is not part of the JDK since version 11; it comes with JDK 8 and earlier.";
}

void TestRun::missingProgram()
{
    QFETCH(UINT, nCommand);
    QFETCH(QString, hint);
    FakeTools tools(true);
    const QString terminal = tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    OpenProject(QStringLiteral("Hello.java"), QStringLiteral("index.html"));
    g_pMainFrame->AppendOutput(QStringLiteral("earlier"));
    m_app->Command(nCommand);
    QCOMPARE(PaneText(), AfxLoadString(IDS_JDK_ERROR) + QLatin1Char('\n') + hint);
    // Something that must not happen cannot be polled for; the pause gives a terminal started by
    // mistake the time to write its .args file.
    QTest::qWait(100);
    QVERIFY(!QFileInfo::exists(terminal + QStringLiteral(".args")));
}

void TestRun::noTerminal_data()
{
    QTest::addColumn<QByteArray>("terminalVariable");
    QTest::newRow("TERMINAL not set") << QByteArray();
    QTest::newRow("TERMINAL names nothing") << QByteArray("no-such-terminal");
}

void TestRun::noTerminal()
{
    QFETCH(QByteArray, terminalVariable);
    FakeTools tools(true);
    const QString java = tools.Add(QStringLiteral("java"), kRecordingProgram);
    const ScopedEnv terminal("TERMINAL", terminalVariable);
    OpenProject(QStringLiteral("Hello.java"), QString());
    m_app->Command(ID_BUILD_RUN);
    QStringList tried{QStringLiteral("x-terminal-emulator"), QStringLiteral("konsole"),
                      QStringLiteral("gnome-terminal"), QStringLiteral("xfce4-terminal"),
                      QStringLiteral("xterm")};
    // A null array stands for the variable not being set, and a name that leads nowhere is still
    // listed first among those tried. Hence isNull() and not a test of the text.
    if (!terminalVariable.isNull())
        tried.prepend(QString::fromLatin1(terminalVariable));
    const QString text = PaneText();
    QCOMPARE(text, NoTerminalMessage(tried));
    // The comparison above would hold for whatever text NoTerminalMessage() builds, so the names
    // and the package hint are checked on their own.
    QVERIFY(text.contains(tried.join(QStringLiteral(", "))));
    QVERIFY(text.contains(QStringLiteral("package xterm")));
    QVERIFY(!QFileInfo::exists(java + QStringLiteral(".ran")));
}

// Fills the project by hand because OpenProject() would add the main class to the list. Java and a
// terminal are both there, so the error comes from the list alone, and no install hint follows it.
void TestRun::mainClassNotInTheList()
{
    FakeTools tools(true);
    const QString java = tools.Add(QStringLiteral("java"), kRecordingProgram);
    tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    Project()->m_bOpen = TRUE;
    Project()->m_fileList.AddTail(File(QStringLiteral("Other.java")));
    Project()->m_strMainClass = QStringLiteral("Hello.java");
    m_app->Command(ID_BUILD_RUN);
    QCOMPARE(PaneText(), AfxLoadString(IDS_JDK_ERROR));
    QTest::qWait(100);
    QVERIFY(!QFileInfo::exists(java + QStringLiteral(".ran")));
}

// Each command needs an open project and its own main field. The list plays no part in enabling:
// Hello.java is never added to it here, yet Run becomes enabled.
void TestRun::commandsFollowTheProject()
{
    QVERIFY(!m_app->IsEnabled(ID_BUILD_RUN));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_APPLETVIEWER));
    OpenProject(QString(), QStringLiteral("index.html"));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_RUN));
    QVERIFY(m_app->IsEnabled(ID_BUILD_APPLETVIEWER));
    Project()->m_strMainClass = QStringLiteral("Hello.java");
    Project()->m_strMainHTML.clear();
    QVERIFY(m_app->IsEnabled(ID_BUILD_RUN));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_APPLETVIEWER));
    Project()->m_bOpen = FALSE;
    QVERIFY(!m_app->IsEnabled(ID_BUILD_RUN));
}

QTEST_MAIN(TestRun)
#include "tst_run.moc"
