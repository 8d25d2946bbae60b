// The warm compiler's archive of classes: made once in the background in the user's own
// cache folder, then mapped by every service started after; whatever lies under its name
// (nothing, an archive of another jar, bytes that are none, an archive cut short, one
// other users could have written) the service still starts and compiles.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/CCompilerService.h"
#include "build/CJavaToolchain.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace
{
CCompilerService::Setup SetupFor(const QString& jar, const QString& workDir)
{
    const QFileInfo javac(
        QFileInfo(QStandardPaths::findExecutable(QStringLiteral("javac"))).canonicalFilePath());
    CCompilerService::Setup setup;
    setup.java = javac.absolutePath() + QStringLiteral("/java");
    setup.jdkHome = QFileInfo(javac.absolutePath()).absolutePath();
    setup.jar = jar;
    setup.workDir = workDir;
    return setup;
}

bool Maps(pid_t pid, const QString& path)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

int Mode(const QString& path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

class TestServiceArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceStartsWhateverTheArchive();
    void noFolderOthersCanWriteTo();
    void archiveHoldsWhatFirstCompilesLoad();

private:
    // Starts the service of setup and compiles a good and a bad source with it.
    // With archive, whether its JVM maps it.
    void Compiles(const CCompilerService::Setup& setup, const QString& archive = QString(),
                  bool bMapped = false);

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnv> m_cache;
    std::unique_ptr<ScopedEnv> m_classPath;
};

void TestServiceArchive::initTestCase()
{
    QVERIFY(!CJavaToolchain::ServiceJar().isEmpty());
    m_cache = std::make_unique<ScopedEnv>(
        "XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    m_classPath = std::make_unique<ScopedEnv>("CLASSPATH", QByteArray());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("cache"))));
}

void TestServiceArchive::Compiles(const CCompilerService::Setup& setup, const QString& archive,
                                  bool bMapped)
{
    const QString good = WriteFile(setup.workDir + QStringLiteral("/Good.java"),
                                   "public class Good { int n = 1; }\n");
    const QString bad =
        WriteFile(setup.workDir + QStringLiteral("/Bad.java"), "public class Bad { int n = x; }\n");
    QFile::remove(setup.workDir + QStringLiteral("/Good.class"));
    std::unique_ptr<CCompilerService> pService = CCompilerService::Start(setup);
    QVERIFY(pService);
    for (const QString& source : {good, bad}) {
        const std::optional<quint64> nId =
            pService->Send(CJavaToolchain::CompileCommand(source).args, 1 << 20);
        QVERIFY(nId);
        CompileResult result;
        QCOMPARE(pService->ReadResult(*nId, &result), CCompilerService::Reply::Result);
        if (source == good) {
            QCOMPARE(result.nStatus, 0);
            QCOMPARE(result.output, QByteArray());
            QVERIFY(QFileInfo::exists(setup.workDir + QStringLiteral("/Good.class")));
        } else {
            QCOMPARE(result.nStatus, 1);
            QVERIFY2(result.output.startsWith("Bad.java:1: error: cannot find symbol\n"),
                     result.output);
        }
    }
    if (!archive.isEmpty())
        QCOMPARE(Maps(pService->ProcessId(), archive), bMapped);
    QVERIFY(pService->IsUsable());
}

void TestServiceArchive::serviceStartsWhateverTheArchive()
{
    // Two copies of the jar: the service's, and another whose archive is a foreign one.
    const QString work = m_dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString jar = m_dir.filePath(QStringLiteral("vesk-compiler.jar"));
    const QString other = m_dir.filePath(QStringLiteral("other/vesk-compiler.jar"));
    QVERIFY(QDir().mkpath(QFileInfo(other).absolutePath()));
    QVERIFY(QFile::copy(CJavaToolchain::ServiceJar(), jar));
    QVERIFY(QFile::copy(CJavaToolchain::ServiceJar(), other));
    const CCompilerService::Setup setup = SetupFor(jar, work);
    const CServiceArchive::Service service = CCompilerService::Archived(setup);

    // None yet: the service starts without, and the archive is made behind it.
    QCOMPARE(CServiceArchive::Find(service), QString());
    Compiles(setup);
    QTRY_VERIFY_WITH_TIMEOUT(!CServiceArchive::Find(service).isEmpty(), 120000);
    const QString archive = CServiceArchive::Find(service);
    QCOMPARE(Mode(archive), 0600);
    QCOMPARE(Mode(CServiceArchive::Folder()), 0700);
    QVERIFY(CServiceArchive::Options(service).contains(QStringLiteral("-XX:SharedArchiveFile=") +
                                                       archive));
    Compiles(setup, archive, true);

    const CServiceArchive::Service foreign = CCompilerService::Archived(SetupFor(other, work));
    QVERIFY(CServiceArchive::Make(foreign));
    const QByteArray foreignBytes = ReadFile(CServiceArchive::Find(foreign));
    const QByteArray made = ReadFile(archive);
    QVERIFY(!made.isEmpty() && !foreignBytes.isEmpty());
    // An archive's name ends in the size it was written with.
    const QString stem = archive.left(archive.lastIndexOf(u'.', archive.size() - 5));
    auto named = [&](const QByteArray& bytes) {
        const QString path = stem + u'.' + QString::number(bytes.size()) + QStringLiteral(".jsa");
        QFile::remove(CServiceArchive::Find(service));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0600);
        return path;
    };
    QByteArray garbage(made.size(), '\0');
    for (char& c : garbage)
        c = char(QRandomGenerator::global()->generate());
    QByteArray flipped = made;
    for (qsizetype i = 4096; i < flipped.size(); i += 4096)
        flipped[i] = char(~flipped[i]);

    const struct {
        const char* pszCase;
        std::function<void()> prepare;
        bool bHanded; // handed to the JVM, which must then drop it itself
    } cases[] = {
        {"an archive of another jar", [&] { named(foreignBytes); }, true},
        {"random bytes", [&] { named(garbage); }, true},
        {"the archive's contents changed", [&] { named(flipped); }, true},
        {"the archive cut short",
         [&] {
             const QString path = named(made);
             QFile::resize(path, made.size() / 2);
         },
         false},
        {"an archive others may write to",
         [&] { ::chmod(QFile::encodeName(named(made)).constData(), 0664); }, false},
    };
    for (const auto& c : cases) {
        c.prepare();
        const QString handed = CServiceArchive::Find(service);
        QVERIFY2(handed.isEmpty() != c.bHanded, c.pszCase);
        Compiles(setup, handed);
        if (QTest::currentTestFailed())
            QFAIL(c.pszCase);
        // One not handed is made again behind the service.
        if (!c.bHanded)
            QTRY_VERIFY_WITH_TIMEOUT(!CServiceArchive::Find(service).isEmpty(), 120000);
    }
}

void TestServiceArchive::noFolderOthersCanWriteTo()
{
    // A cache folder anyone may write to and rename in: no archive is kept there.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(open.path()));
    QCOMPARE(CServiceArchive::Folder(), QString());
    // Its own folder made wide open by someone is taken back to the user alone.
    const ScopedEnv mine("XDG_CACHE_HOME",
                         QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    ::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("cache/vesk/jvm"))).constData(), 0777);
    QVERIFY(!CServiceArchive::Folder().isEmpty());
    QCOMPARE(Mode(CServiceArchive::Folder()), 0700);
}

// The archive is made by a run on no input, of the service's warm-up compiles alone: they
// must go the way requests go, so that a first compile and a first batch (lambdas, the
// facts of the compile, what each unit of a batch needs) find their classes in it.
void TestServiceArchive::archiveHoldsWhatFirstCompilesLoad()
{
    const QString work = m_dir.filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(work));
    const QString jar = m_dir.filePath(QStringLiteral("first/vesk-compiler.jar"));
    QVERIFY(QFile::copy(CJavaToolchain::ServiceJar(), jar));
    const CServiceArchive::Service service = CCompilerService::Archived(SetupFor(jar, work));
    QVERIFY(CServiceArchive::Make(service));
    const QString archive = CServiceArchive::Find(service);
    QVERIFY(!archive.isEmpty());
    const QString source = WriteFile(work + QStringLiteral("/Uses.java"),
                                     "import java.util.function.*;\n"
                                     "public class Uses {\n"
                                     "    Function<String, Integer> f = s -> s.length();\n"
                                     "    Runnable r = new Runnable() { public void run() {} };\n"
                                     "}\n");
    QByteArray requests;
    for (const char* pszKind : {"compile", "batch"}) {
        const QStringList args = CJavaToolchain::CompileCommand(source).args;
        requests += pszKind + QByteArray(pszKind[0] == 'c' ? " 1 " : " 2 ") + "65536 " +
                    QByteArray::number(args.size()) + '\n';
        for (const QString& arg : args)
            requests += QByteArray::number(QFile::encodeName(arg).size()) + '\n' +
                        QFile::encodeName(arg) + '\n';
    }
    const QString log = m_dir.filePath(QStringLiteral("first/loaded.txt"));
    QProcess java;
    java.setWorkingDirectory(work);
    java.start(service.java, service.jvmArgs + CServiceArchive::Options(service) +
                                 QStringList{QStringLiteral("-Xlog:class+load=info:file=") + log,
                                             QStringLiteral("-cp"), jar, service.mainClass});
    QVERIFY(java.waitForStarted());
    java.write(requests);
    // Both replies, then the end of input ends the service.
    QByteArray replies;
    auto answered = [&] {
        replies += java.readAllStandardOutput();
        return replies.count("result 1 0 ") + replies.count("result 2 0 ");
    };
    QTRY_COMPARE_WITH_TIMEOUT(answered(), 2, 60000);
    java.closeWriteChannel();
    QVERIFY(java.waitForFinished(60000));
    const QList<QByteArray> lines = ReadFile(log).split('\n');
    for (const char* pszClass : {"com.sun.tools.javac.comp.LambdaToMethod",
                                 "com.sun.tools.javac.comp.Operators", "CompilerService$Listener",
                                 "CompilerService$Units", "com.sun.source.util.TreePathScanner"}) {
        const auto line = std::find_if(lines.begin(), lines.end(), [pszClass](const QByteArray& l) {
            return l.contains(QByteArray(" ") + pszClass + ' ');
        });
        QVERIFY2(line != lines.end(), pszClass);
        QVERIFY2(line->contains("shared objects file"), line->constData());
    }
}

QTEST_GUILESS_MAIN(TestServiceArchive)
#include "tst_servicearchive.moc"
