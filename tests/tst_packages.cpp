// Programs in packages with the real development kit: a source in a named package is
// compiled from its source root, Rebuild All compiles the project, and Run Main Class
// runs the qualified class name; JAVA_HOME names the kit.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace
{
const QByteArray kMain = "package com.acme.app;\n"
                         "\n"
                         "import com.acme.util.Text;\n"
                         "\n"
                         "public class Main {\n"
                         "    public static void main(String[] args) {\n"
                         "        System.out.println(Text.shout(\"hello\"));\n"
                         "    }\n"
                         "}\n";
const QByteArray kText = "package com.acme.util;\n"
                         "\n"
                         "public class Text {\n"
                         "    public static String shout(String s) { return s.toUpperCase(); }\n"
                         "}\n";

// Records its arguments (NUL-separated) and the folder it ran in beside itself, then
// runs what follows -e with no input and its output beside itself too.
const QByteArray kRecordingTerminal = "printf '%s\\0' \"$@\" > \"$0.args\"\n"
                                      "pwd > \"$0.dir\"\n"
                                      "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                                      "shift\n"
                                      "exec \"$@\" < /dev/null > \"$0.out\" 2>&1\n";

CDravoltView* OpenEditor(const QString& path)
{
    CDocument* pDoc = g_pApp->OpenDocumentFile(path);
    return pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
}

// The folder of the JDK whose javac is on PATH.
QString JdkHome()
{
    const QString javac =
        QFileInfo(QStandardPaths::findExecutable(QStringLiteral("javac"))).canonicalFilePath();
    return QFileInfo(javac).dir().absolutePath().chopped(4); // without "/bin"
}
} // namespace

class TestPackages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void compileRebuildAndRun();
    void foldersThatDoNotMatchThePackage();
    void javaHomeNamesTheKit();

private:
    QString m_strRoot;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_noClassPath;
    std::unique_ptr<AppFixture> m_app;
};

void TestPackages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_strRoot = m_dir->filePath(QStringLiteral("proj/src/"));
    m_noClassPath = std::make_unique<ScopedEnv>("CLASSPATH", QByteArray());
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
}

void TestPackages::cleanup()
{
    if (g_buildState.m_bBuilding && g_pMainFrame) {
        g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
        WaitForBuildEnd();
    }
    g_pApp->m_pProject->m_bOpen = FALSE;
    g_pApp->m_pProject->m_fileList.RemoveAll();
    QVERIFY(m_app->Close());
    m_app.reset();
    m_noClassPath.reset();
    m_dir.reset();
}

void TestPackages::compileRebuildAndRun()
{
    const QString main = WriteFile(m_strRoot + QStringLiteral("com/acme/app/Main.java"), kMain);
    const QString text = WriteFile(m_strRoot + QStringLiteral("com/acme/util/Text.java"), kText);
    const QString mainClass = m_strRoot + QStringLiteral("com/acme/app/Main.class");
    const QString textClass = m_strRoot + QStringLiteral("com/acme/util/Text.class");

    // F7 on Main.java: its class file and that of the class it uses, each beside its source.
    QVERIFY(OpenEditor(main));
    m_app->Command(ID_BUILD_COMPILE);
    QVERIFY(WaitForBuildEnd());
    QCOMPARE(PaneText(), QStringLiteral("Wait, Compiling file ") + main +
                             QStringLiteral("...\nFile Compiled...\nNo Errors..."));
    QVERIFY(QFileInfo(mainClass).isFile());
    QVERIFY(QFileInfo(textClass).isFile());

    // Rebuild All from nothing: the main class first, which brings Text along.
    QVERIFY(QFile::remove(mainClass) && QFile::remove(textClass));
    CProject* pProject = g_pApp->m_pProject;
    pProject->m_bOpen = TRUE;
    pProject->m_fileList.AddTail(text);
    pProject->m_fileList.AddTail(main);
    pProject->m_strMainClass = QStringLiteral("Main.java");
    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(WaitForBuildEnd());
    QCOMPARE(PaneText(), QStringLiteral("Searching for modified files...\nWait, Compiling file "
                                        "Main.java...\nFile Compiled...\nNo Errors...\n\n") +
                             QString(44, u'-') + u'\n');
    QVERIFY(QFileInfo(mainClass).isFile());
    QVERIFY(QFileInfo(textClass).isFile());

    // Run Main Class: java with the qualified name, from the source root.
    FakeTools tools;
    const QString terminal = tools.Add(QStringLiteral("x-terminal-emulator"), kRecordingTerminal);
    const ScopedEnv noTerminal("TERMINAL", QByteArray());
    m_app->Command(ID_BUILD_RUN);
    QTRY_VERIFY(QFileInfo::exists(terminal + QStringLiteral(".out")));
    QTRY_VERIFY(ReadFile(terminal + QStringLiteral(".out")).contains("ended with exit code"));
    const QByteArray out = ReadFile(terminal + QStringLiteral(".out"));
    QVERIFY2(out.startsWith("HELLO\n"), out.constData());
    QVERIFY2(out.contains("ended with exit code 0."), out.constData());
    QCOMPARE(QString::fromUtf8(ReadFile(terminal + QStringLiteral(".dir"))).trimmed() + u'/',
             m_strRoot);
    const QList<QByteArray> args = ReadFile(terminal + QStringLiteral(".args")).split('\0');
    QVERIFY(args.size() > 4);
    QCOMPARE(args.mid(args.size() - 4, 3),
             (QList<QByteArray>{"-classpath", ".", "com.acme.app.Main"}));
}

void TestPackages::foldersThatDoNotMatchThePackage()
{
    const QString main = WriteFile(m_dir->filePath(QStringLiteral("flat/Main.java")), kMain);
    WriteFile(m_dir->filePath(QStringLiteral("flat/Text.java")), kText);
    QVERIFY(OpenEditor(main));
    m_app->Command(ID_BUILD_COMPILE);
    QVERIFY(WaitForBuildEnd());
    // Compiled in its folder as a source of the default package would be, with a word on
    // why javac does not find the other class.
    const QString pane = PaneText();
    QVERIFY2(pane.startsWith(QStringLiteral("Wait, Compiling file ") + main +
                             QStringLiteral("...\nNote: Main.java is in package com.acme.app, but "
                                            "its folder does not end in com/acme/app/;")),
             qPrintable(pane));
    QVERIFY2(pane.contains(QStringLiteral("Main.java:3: error: package com.acme.util does not "
                                          "exist")),
             qPrintable(pane));
}

void TestPackages::javaHomeNamesTheKit()
{
    const QString hello =
        WriteFile(m_dir->filePath(QStringLiteral("h/Hello.java")), "public class Hello {}\n");
    QVERIFY(OpenEditor(hello));
    // No javac on PATH, and the kit named by JAVA_HOME.
    const QString home = JdkHome();
    QVERIFY2(QFileInfo(home + QStringLiteral("/bin/javac")).isExecutable(), qPrintable(home));
    FakeTools emptyPath(true);
    {
        const ScopedEnv javaHome("JAVA_HOME", QFile::encodeName(home));
        m_app->Command(ID_BUILD_COMPILE);
        QVERIFY(WaitForBuildEnd());
        QVERIFY2(PaneText().endsWith(QStringLiteral("File Compiled...\nNo Errors...")),
                 qPrintable(PaneText()));
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("h/Hello.class"))));
    }
    // A JAVA_HOME without the kit is not made good by PATH: the pane says where it looked.
    FakeTools path;
    path.Add(QStringLiteral("javac"), "touch used\n");
    const ScopedEnv javaHome("JAVA_HOME",
                             QFile::encodeName(m_dir->filePath(QStringLiteral("no-jdk"))));
    m_app->Command(ID_BUILD_COMPILE);
    QVERIFY(!g_buildState.m_bBuilding);
    QVERIFY2(PaneText().contains(QStringLiteral("javac is looked for in $JAVA_HOME/bin")),
             qPrintable(PaneText()));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("h/used"))));
}

QTEST_MAIN(TestPackages)
#include "tst_packages.moc"
