// Rebuild All of a generated program in packages, whose sources use each other across
// packages: with the warm compiler the pane's text and the class files are those of one
// javac process after another, byte for byte, for a clean program and for each of the
// faults (a type error in the hub class most sources use, a syntax error, an import of a
// class that is not there).

#include "BuildTools.h"
#include "PackagedProject.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CJavaToolchain.h"
#include "resources/ResourceTables.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <map>

namespace
{
std::map<QString, QByteArray> ClassFiles(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(root.size())] = ReadFile(path);
    }
    return files;
}
} // namespace

class TestPackagedBuild : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsOneCompileAfterAnother_data();
    void sameAsOneCompileAfterAnother();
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
    QTest::newRow("clean") << PackagedFaults{} << QStringLiteral("No Errors...");
    QTest::newRow("type error in the hub")
        << PackagedFaults{true, false, false}
        << QStringLiteral("p00/Hub.java:19: error: incompatible types");
    QTest::newRow("syntax error") << PackagedFaults{false, true, false}
                                  << QStringLiteral("p01/C1x0.java:19: error: ';' expected");
    QTest::newRow("missing import") << PackagedFaults{false, false, true}
                                    << QStringLiteral("p02/C2x1.java:7: error: cannot find symbol");
}

void TestPackagedBuild::sameAsOneCompileAfterAnother()
{
    QFETCH(PackagedFaults, faults);
    QFETCH(QString, message);
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    const std::vector<PackagedSource> sources = PackagedProject(3, 3, 1, 40, faults);
    QString panes[2];
    std::map<QString, QByteArray> classes[2];
    for (const bool bWarm : {false, true}) {
        for (const auto& [name, bytes] : ClassFiles(root))
            QFile::remove(root + name);
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        host.project.m_bOpen = TRUE;
        host.project.m_strMainClass = QStringLiteral("App.java");
        for (const PackagedSource& source : sources)
            host.project.m_fileList.AddTail(WriteFile(root + source.path, source.text));
        engine.RebuildAll(POSITION());
        QVERIFY(host.WaitForBuildEnd(120000));
        QCOMPARE(host.nBeeps, 1);
        panes[bWarm] = host.pane;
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

Q_DECLARE_METATYPE(PackagedFaults)

QTEST_MAIN(TestPackagedBuild)
#include "tst_packagedbuild.moc"
