// Rebuild All of a generated program in packages, whose sources use each other across
// packages: with the warm compiler the pane's text and the class files are those of one
// javac process after another, byte for byte, for a clean program and for each of the
// faults (a type error in the hub class most sources use, a syntax error, an import of a
// class that is not there). A clean program's compiles all come from one compilation of
// the files out of date; with a fault each file is compiled in turn.

#include "BuildTools.h"
#include "PackagedProject.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CJavaToolchain.h"
#include "framework/FileCheck.h"
#include "resources/ResourceTables.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <map>

// A row's faults, as the data of a test function.
Q_DECLARE_METATYPE(PackagedFaults)

namespace
{
// Another program changes a source once the first compile of the build has ended.
class ChangingHost : public RecordingHost
{
public:
    QString path;
    QByteArray text;
    bool bChanged = false;

    void AppendOutput(const QString& output) override
    {
        RecordingHost::AppendOutput(output);
        if (!bChanged && output == u"File Compiled...\n") {
            bChanged = true;
            WriteFile(path, text);
        }
    }
};

// The generated sources written under root; their paths.
QStringList WriteSources(const QString& root, const std::vector<PackagedSource>& sources)
{
    QStringList paths;
    for (const PackagedSource& source : sources)
        paths << WriteFile(root + source.path, source.text);
    return paths;
}
} // namespace

class TestPackagedBuild : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsOneCompileAfterAnother_data();
    void sameAsOneCompileAfterAnother();
    void someUpToDateSomeInTurn();
    void sourceChangedDuringTheBuild();
    void aheadAcrossPackages();
    void classFileNamesAClassMadeMeanwhile();
};

void TestPackagedBuild::initTestCase()
{
    RegisterResourceStrings();
    if (CJavaToolchain::ServiceJar().isEmpty())
        QFAIL("vesk-compiler.jar was not built");
}

void TestPackagedBuild::sameAsOneCompileAfterAnother_data()
{
    QTest::addColumn<PackagedFaults>("faults");
    QTest::addColumn<QString>("message"); // a line the pane must hold
    QTest::addColumn<bool>("bDerived");   // the compiles come from the one compilation
    // The project on another file system than the scratch folder of the compilation, whose
    // class files are then copied rather than moved.
    QTest::addColumn<QString>("projectDir");
    QTest::newRow("clean") << PackagedFaults{} << QStringLiteral("No Errors...") << true
                           << QString();
    QTest::newRow("clean, the project on another file system")
        << PackagedFaults{} << QStringLiteral("No Errors...") << true << QStringLiteral("/dev/shm");
    QTest::newRow("type error in the hub")
        << PackagedFaults{true, false, false}
        << QStringLiteral("p00/Hub.java:19: error: incompatible types") << false << QString();
    QTest::newRow("syntax error") << PackagedFaults{false, true, false}
                                  << QStringLiteral("p01/C1x0.java:19: error: ';' expected")
                                  << false << QString();
    QTest::newRow("missing import")
        << PackagedFaults{false, false, true}
        << QStringLiteral("p02/C2x1.java:7: error: cannot find symbol") << false << QString();
}

void TestPackagedBuild::sameAsOneCompileAfterAnother()
{
    QFETCH(PackagedFaults, faults);
    QFETCH(QString, message);
    QFETCH(bool, bDerived);
    QFETCH(QString, projectDir);
    if (!projectDir.isEmpty() &&
        (!QFileInfo(projectDir).isDir() ||
         StatFile(projectDir).nDevice == StatFile(QDir::tempPath()).nDevice))
        QSKIP("no other file system to put the project on");
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir(projectDir.isEmpty() ? QDir::tempPath() + QStringLiteral("/vesk-XXXXXX")
                                           : projectDir + QStringLiteral("/vesk-XXXXXX"));
    const QString root = dir.filePath(QStringLiteral("src/"));
    const std::vector<PackagedSource> sources = PackagedProject(3, 3, 1, 40, faults);
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    for (const bool bWarm : {false, true}) {
        RemoveClassFiles(root);
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        host.OpenProject(WriteSources(root, sources), QStringLiteral("App.java"));
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        QCOMPARE(host.nBeeps, 1);
        panes[bWarm] = host.pane;
        if (bWarm)
            QCOMPARE(engine.CompilesDerived(),
                     bDerived ? int(host.pane.count(QStringLiteral("Wait, Compiling file"))) : 0);
        classes[bWarm] = ClassFiles(root);
        // No class file is older than its source.
        for (const PackagedSource& source : sources) {
            const QFileInfo classFile(
                root +
                QString(source.path).replace(QStringLiteral(".java"), QStringLiteral(".class")));
            if (classFile.exists())
                QVERIFY(classFile.lastModified() >= QFileInfo(root + source.path).lastModified());
        }
    }
    QCOMPARE(panes[1], panes[0]);
    QVERIFY2(panes[0].contains(message), qPrintable(panes[0]));
    QCOMPARE(classes[1], classes[0]);
    QVERIFY(classes[0].size() > 3);
}

void TestPackagedBuild::someUpToDateSomeInTurn()
{
    // Class files there at the start, the main class's and Lib's up to date, Widget's and
    // Leaf's older than their sources. Main calls a method of Lib that has an overload
    // taking a Widget: whether javac of Main alone loads Widget.java is not told by what
    // Main names, so Main is compiled in turn; the others come from the one compilation.
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("proj/"));
    const QList<QPair<QString, QByteArray>> sources = {
        {"Main.java", "public class Main { void f() { Lib.take(1); } }\n"},
        {"Lib.java", "public class Lib {\n    public static void take(Widget w) {}\n"
                     "    public static void take(int x) {}\n}\n"},
        {"Widget.java", "public class Widget {}\n"},
        {"Leaf.java", "public class Leaf { Widget w = new Widget(); }\n"},
    };
    const QDateTime now = QDateTime::currentDateTime();
    auto setTime = [](const QString& path, const QDateTime& when) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    std::map<QString, QByteArray> startClasses;
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    int nCompiles = 0;
    for (const bool bWarm : {false, true}) {
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        QStringList files;
        for (const auto& [name, text] : sources)
            files << WriteFile(root + name, text);
        host.OpenProject(files, QStringLiteral("Main.java"));
        if (startClasses.empty()) {
            engine.RebuildAll(POSITION());
            QVERIFY(host.WaitForBuildEnd(120000));
            startClasses = ClassFiles(root);
            QCOMPARE(startClasses.size(), std::size_t(4));
        }
        RemoveClassFiles(root);
        for (const auto& [name, bytes] : startClasses)
            WriteFile(root + name, bytes);
        for (const auto& [name, text] : sources) {
            QVERIFY(setTime(root + name, now.addSecs(-100)));
            const bool bOld = name == u"Widget.java" || name == u"Leaf.java";
            QVERIFY(setTime(
                root + QString(name).replace(QStringLiteral(".java"), QStringLiteral(".class")),
                now.addSecs(bOld ? -200 : -50)));
        }
        host.ClearOutput();
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        panes[bWarm] = host.pane;
        classes[bWarm] = ClassFiles(root);
        nCompiles = int(host.pane.count(QStringLiteral("Wait, Compiling file")));
        if (bWarm)
            QCOMPARE(engine.CompilesDerived(), nCompiles - 1);
    }
    QCOMPARE(panes[1], panes[0]);
    QCOMPARE(classes[1], classes[0]);
    QVERIFY2(nCompiles >= 2, qPrintable(panes[0]));
    for (const auto& [name, text] : sources) {
        const QString source = root + name;
        QVERIFY(
            QFileInfo(QString(source).replace(QStringLiteral(".java"), QStringLiteral(".class")))
                .lastModified() >= QFileInfo(source).lastModified());
    }
}

void TestPackagedBuild::sourceChangedDuringTheBuild()
{
    // A source the one compilation read is changed (a line more, so its class file is
    // another) after the main class's compile: from there on each file is compiled in
    // turn, as one compile after another would find the sources.
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    const std::vector<PackagedSource> sources = PackagedProject(3, 3, 1, 10);
    const PackagedSource& changed = sources[sources.size() - 2]; // p02/C2x2.java
    QVERIFY(changed.path.endsWith(QStringLiteral("C2x2.java")));
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    for (const bool bWarm : {false, true}) {
        RemoveClassFiles(root);
        ChangingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        host.path = root + changed.path;
        host.text = "// changed while the build ran\n" + changed.text;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        host.OpenProject(WriteSources(root, sources), QStringLiteral("App.java"));
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        QVERIFY(host.bChanged);
        panes[bWarm] = host.pane;
        classes[bWarm] = ClassFiles(root);
        if (bWarm) {
            const int nCompiles = int(host.pane.count(QStringLiteral("Wait, Compiling file")));
            QVERIFY(engine.CompilesDerived() >= 1);
            QVERIFY2(engine.CompilesDerived() < nCompiles, qPrintable(host.pane));
        }
    }
    QCOMPARE(panes[1], panes[0]);
    QCOMPARE(classes[1], classes[0]);
    QVERIFY(classes[0].count(QStringLiteral("p02/C2x2.class")));
}

void TestPackagedBuild::aheadAcrossPackages()
{
    // The main class has an error, so from its second compile on (at its place in the
    // list) every file is compiled by itself, the next ones sent ahead. A's compile
    // brings B of another package along: taken ahead, B's class file goes beside B. M's
    // is taken too. F looks for N, which M writes before F's turn, and G extends F,
    // whose class file F's compile writes before G's turn: both are compiled again in
    // turn.
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    const QList<QPair<QString, QByteArray>> sources = {
        {"p00/App.java", "package p00;\npublic class App { int x = \"s\"; }\n"},
        {"p01/A.java", "package p01;\npublic class A { p02.B b = new p02.B(); }\n"},
        {"p02/B.java", "package p02;\npublic class B { int b; }\n"},
        {"p03/M.java", "package p03;\npublic class M {}\nclass N {}\n"},
        {"p03/F.java", "package p03;\npublic class F { N n = new N(); }\n"},
        {"p04/G.java", "package p04;\npublic class G extends p03.F {}\n"},
    };
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    for (const bool bWarm : {false, true}) {
        RemoveClassFiles(root);
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        QStringList files;
        for (const auto& [name, text] : sources)
            files << WriteFile(root + name, text);
        host.OpenProject(files, QStringLiteral("App.java"));
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        panes[bWarm] = host.pane;
        classes[bWarm] = ClassFiles(root);
        if (bWarm)
            QCOMPARE(engine.CompilesTakenAhead(), 3); // App's second, A's and M's
    }
    QCOMPARE(panes[1], panes[0]);
    QCOMPARE(classes[1], classes[0]);
    QVERIFY(classes[0].count(QStringLiteral("p02/B.class")) &&
            classes[0].count(QStringLiteral("p03/N.class")) &&
            classes[0].count(QStringLiteral("p04/G.class")));
}

void TestPackagedBuild::classFileNamesAClassMadeMeanwhile()
{
    // X.class is up to date and its method returns Y, a second class of Z.java, whose
    // class file is not there; Z.java is out of date. F's compile sent ahead before Z's
    // turn cannot find Y, which only X.class names; in turn, after Z's compile has made
    // Y.class, it compiles.
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    const QList<QPair<QString, QByteArray>> sources = {
        {"p00/App.java", "package p00;\npublic class App { int x = \"s\"; }\n"},
        {"p01/Z.java", "package p01;\npublic class Z {}\nclass Y { int y; }\n"},
        {"p01/X.java", "package p01;\npublic class X { Y y() { return null; } }\n"},
        {"p01/F.java", "package p01;\npublic class F { int f() { return new X().y().y; } }\n"},
    };
    for (const auto& [name, text] : sources)
        WriteFile(root + name, text);
    QCOMPARE(RunJavac(root, {QStringLiteral("p01/X.java"), QStringLiteral("p01/Z.java")}), 0);
    const QByteArray xClass = ReadFile(root + QStringLiteral("p01/X.class"));
    const QDateTime now = QDateTime::currentDateTime();
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    for (const bool bWarm : {false, true}) {
        RemoveClassFiles(root);
        WriteFile(root + QStringLiteral("p01/X.class"), xClass);
        QFile x(root + QStringLiteral("p01/X.java"));
        QVERIFY(x.open(QIODevice::ReadWrite) &&
                x.setFileTime(now.addSecs(-100), QFileDevice::FileModificationTime));
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        QStringList files;
        for (const auto& [name, text] : sources)
            files << root + name;
        host.OpenProject(files, QStringLiteral("App.java"));
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        panes[bWarm] = host.pane;
        classes[bWarm] = ClassFiles(root);
    }
    QCOMPARE(panes[1], panes[0]);
    QCOMPARE(classes[1], classes[0]);
    QVERIFY2(classes[0].count(QStringLiteral("p01/F.class")), qPrintable(panes[0]));
}

QTEST_MAIN(TestPackagedBuild)
#include "tst_packagedbuild.moc"
