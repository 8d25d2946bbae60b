// What Vesk knows of the development kit: the package a source declares, its source
// root, the command lines that compile and run it, and where the kit's programs are
// taken from.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/CJavaToolchain.h"
#include "build/CScratchFolder.h"
#include "project/JavaPackage.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestJavaToolchain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void declaredPackage_data();
    void declaredPackage();
    void sourceRoot_data();
    void sourceRoot();
    void compileCommand_data();
    void compileCommand();
    void runCommand_data();
    void runCommand();
    void classPathFollowsTheEnvironment();
    void toolsFromJavaHome();
    void missingToolSaysWhereItLooked();
    void scratchFoldersOfEndedOwnersGo();

private:
    // Writes a source below m_dir and gives back its full path, ready to pass to the toolchain.
    QString Source(const QString& relative, const QByteArray& text);

    // Lives as long as the test object; QTemporaryDir deletes the folder and its contents when
    // destroyed.
    QTemporaryDir m_dir;
};

void TestJavaToolchain::initTestCase()
{
    // Qt Test runs initTestCase before the other tests, one of which builds its expected text with
    // AfxLoadString.
    RegisterResourceStrings();
}

QString TestJavaToolchain::Source(const QString& relative, const QByteArray& text)
{
    return WriteFile(m_dir.filePath(relative), text);
}

void TestJavaToolchain::declaredPackage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("package");
    QTest::newRow("plain") << QByteArray("package com.acme.app;\n\nclass A {}\n") << "com.acme.app";
    QTest::newRow("one name") << QByteArray("package util;") << "util";
    QTest::newRow("comments first")
        << QByteArray("// Copyright\n/* a\n * block */\n/** doc */ package a.b; class X {}")
        << "a.b";
    QTest::newRow("blanks and comments inside")
        << QByteArray("package  com . /* x */ acme\n.util ;") << "com.acme.util";
    // A closing parenthesis inside a string or character literal must not end the annotation's
    // arguments. Here the first one sits in "a)", the second in ')', and only the third closes the
    // list.
    QTest::newRow("annotations of package-info")
        << QByteArray("@Deprecated\n@java.lang.SuppressWarnings(value = {\"a)\", ')'})\n"
                      "package com.acme;")
        << "com.acme";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFpackage bom;") << "bom";
    QTest::newRow("CR LF") << QByteArray("// x\r\npackage crlf;\r\n") << "crlf";
    // The literal is split because a hex escape takes in every hex digit that follows: \x9F and
    // the letter e would otherwise be read as one escape. The bytes C3 BC and C3 9F are ü and ß in
    // UTF-8.
    QTest::newRow("non-ASCII name") << QByteArray("package gr\xC3\xBC\xC3\x9F"
                                                  "e;")
                                    << "grüße";
    // From here on the expected name is empty: a source with no declaration and one with a
    // malformed declaration give the same result.
    QTest::newRow("default package") << QByteArray("import java.util.List;\nclass A {}") << "";
    // Java allows a package declaration only ahead of the types, so the search must stop at the
    // class.
    QTest::newRow("class first") << QByteArray("public class A {}\npackage b;") << "";
    QTest::newRow("only in a comment") << QByteArray("// package x;\nclass A {}") << "";
    QTest::newRow("only in a line comment's end") << QByteArray("class A {} // package x;") << "";
    QTest::newRow("no semicolon") << QByteArray("package a.b\nclass A {}") << "";
    QTest::newRow("empty name") << QByteArray("package ;") << "";
    QTest::newRow("trailing dot") << QByteArray("package a.;") << "";
    QTest::newRow("word that begins with package") << QByteArray("packages a;") << "";
    QTest::newRow("comment that does not end") << QByteArray("/* package a; ") << "";
    // The parenthesis never closes, so the package text still belongs to the annotation's
    // arguments.
    QTest::newRow("annotation that does not close") << QByteArray("@A(\"x\" package a;") << "";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestJavaToolchain::declaredPackage()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, package);
    QCOMPARE(DeclaredPackage(text), package);
}

void TestJavaToolchain::sourceRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("root"); // "-" for none
    // The package becomes the folders com/acme/app, which are taken off the end of the source's
    // folder and leave /w/src/, with its final slash.
    QTest::newRow("matching folders") << "/w/src/com/acme/app/Main.java"
                                      << "com.acme.app"
                                      << "/w/src/";
    QTest::newRow("one folder") << "/w/util/Text.java"
                                << "util"
                                << "/w/";
    QTest::newRow("at the top") << "/com/acme/A.java"
                                << "com.acme"
                                << "/";
    // With no package there is nothing to take off, so the root is the source's own folder.
    QTest::newRow("default package") << "/w/Hello.java"
                                     << ""
                                     << "/w/";
    QTest::newRow("other folders") << "/w/src/Main.java"
                                   << "com.acme.app"
                                   << "-";
    // The match is by whole folder names: /w/xcom/acme ends with the text com/acme, but its folder
    // is xcom.
    QTest::newRow("part of a folder name") << "/w/xcom/acme/A.java"
                                           << "com.acme"
                                           << "-";
    QTest::newRow("case differs") << "/w/Com/acme/A.java"
                                  << "com.acme"
                                  << "-";
}

void TestJavaToolchain::sourceRoot()
{
    QFETCH(QString, path);
    QFETCH(QString, package);
    QFETCH(QString, root);
    const std::optional<QString> found = SourceRoot(path, package);
    // The dash keeps an absent root apart from an empty string, which would otherwise compare as a
    // found root.
    QCOMPARE(found.value_or(QStringLiteral("-")), root);
}

void TestJavaToolchain::compileCommand_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("workDir"); // relative to the test's folder
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("bNote");
    QTest::newRow("default package") << "hello/Hello.java" << QByteArray("class Hello {}")
                                     << "hello/" << QStringList{"Hello.java"} << false;
    QTest::newRow("space in the name") << "hello/My Hello.java" << QByteArray("class A {}")
                                       << "hello/" << QStringList{"My Hello.java"} << false;
    // Without the leading ./ javac would take the name for an option; in the next row it would
    // take @args.java for a file of arguments.
    QTest::newRow("name like an option") << "hello/-version.java" << QByteArray("class A {}")
                                         << "hello/" << QStringList{"./-version.java"} << false;
    QTest::newRow("name like an argument file") << "hello/@args.java" << QByteArray("class A {}")
                                                << "hello/" << QStringList{"./@args.java"} << false;
    // The compiler runs in the source root, so the source is named relative to it and a dot serves
    // as both source path and class path.
    QTest::newRow("named package")
        << "proj/src/com/acme/app/Main.java" << QByteArray("package com.acme.app;\nclass Main {}")
        << "proj/src/"
        << QStringList{"-sourcepath", ".", "-classpath", ".", "com/acme/app/Main.java"} << false;
    // No root fits the package, so the command falls back to the source's own folder and bare
    // name, and a note goes with it.
    QTest::newRow("folders that do not match")
        << "other/Main.java" << QByteArray("package com.acme.app;") << "other/"
        << QStringList{"Main.java"} << true;
    // An empty relative path means nothing is written. The command is still built, as for the
    // default package, with neither note nor refusal.
    QTest::newRow("source that is gone")
        << "" << QByteArray() << "gone/" << QStringList{"Gone.java"} << false;
}

void TestJavaToolchain::compileCommand()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, text);
    QFETCH(QString, workDir);
    QFETCH(QStringList, args);
    QFETCH(bool, bNote);
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    // With JAVA_HOME set, the compiler would come from there and not match the PATH lookup below.
    const ScopedEnv noJavaHome("JAVA_HOME", QByteArray());
    const QString path = relative.isEmpty() ? m_dir.filePath(QStringLiteral("gone/Gone.java"))
                                            : Source(relative, text);
    const JavaCommand command = CJavaToolchain::CompileCommand(path);
    QCOMPARE(command.tool, JavaTool::Compiler);
    // Where PATH has no javac, findExecutable returns an empty string, and the command's program
    // must then be empty too.
    QCOMPARE(command.program, QStandardPaths::findExecutable(QStringLiteral("javac")));
    QCOMPARE(command.workDir, m_dir.path() + u'/' + workDir);
    QCOMPARE(command.args, args);
    QCOMPARE(!command.note.isEmpty(), bNote);
    // The note has to name the folders the package calls for.
    if (bNote)
        QVERIFY2(command.note.contains(QStringLiteral("com/acme/app/")), qPrintable(command.note));
    QVERIFY(command.refusal.isEmpty());
}

void TestJavaToolchain::runCommand_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("bRefused");
    QTest::newRow("default package") << "run/Hello.java" << QByteArray("class Hello {}") << "run/"
                                     << QStringList{"Hello"} << false;
    QTest::newRow("named package")
        << "run/src/com/acme/app/Main.java" << QByteArray("package com.acme.app;") << "run/src/"
        << QStringList{"-classpath", ".", "com.acme.app.Main"} << false;
    QTest::newRow("folders that do not match")
        << "run/x/Main.java" << QByteArray("package com.acme.app;") << "run/x/"
        << QStringList{"Main"} << false;
    // java is given a class name, not a file path, so ./ cannot shield it as it does for javac.
    // The command is refused and its arguments stay empty, though the work folder is still filled
    // in.
    QTest::newRow("name like an option")
        << "run/-version.java" << QByteArray("class A {}") << "run/" << QStringList() << true;
    QTest::newRow("name like an argument file")
        << "run/@args.java" << QByteArray("class A {}") << "run/" << QStringList() << true;
}

void TestJavaToolchain::runCommand()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, text);
    QFETCH(QString, workDir);
    QFETCH(QStringList, args);
    QFETCH(bool, bRefused);
    // JAVA_HOME is left alone here because the program's path is not compared.
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    const JavaCommand command = CJavaToolchain::RunCommand(Source(relative, text));
    QCOMPARE(command.tool, JavaTool::Interpreter);
    QCOMPARE(command.workDir, m_dir.path() + u'/' + workDir);
    QCOMPARE(command.args, args);
    QCOMPARE(!command.refusal.isEmpty(), bRefused);
    if (bRefused)
        QVERIFY2(command.refusal.contains(QFileInfo(relative).completeBaseName()),
                 qPrintable(command.refusal));
}

void TestJavaToolchain::classPathFollowsTheEnvironment()
{
    const QString main = Source(QStringLiteral("cp/src/a/Main.java"), "package a;");
    {
        const ScopedEnv classPath("CLASSPATH", "/usr/share/java/x.jar:lib");
        // Skips the -sourcepath pair to reach the class path; the run command has no such pair, so
        // there it starts at 0. The dot comes ahead of the entries from CLASSPATH.
        QCOMPARE(CJavaToolchain::CompileCommand(main).args.mid(2, 2),
                 (QStringList{"-classpath", ".:/usr/share/java/x.jar:lib"}));
        QCOMPARE(CJavaToolchain::RunCommand(main).args.mid(0, 2),
                 (QStringList{"-classpath", ".:/usr/share/java/x.jar:lib"}));
    }
    // An empty CLASSPATH must add nothing, not even a separator: the result is a lone dot.
    const ScopedEnv emptyClassPath("CLASSPATH", "");
    QCOMPARE(CJavaToolchain::CompileCommand(main).args.mid(2, 2), (QStringList{"-classpath", "."}));
}

void TestJavaToolchain::toolsFromJavaHome()
{
    // A JDK of its own with javac and java, and other ones first on PATH.
    FakeTools path;
    path.Add(QStringLiteral("javac"), "exit 0\n");
    path.Add(QStringLiteral("java"), "exit 0\n");
    QTemporaryDir home;
    const QString homeJavac = WriteFile(home.filePath(QStringLiteral("bin/javac")), "#!/bin/sh\n");
    // The owner's execute bit makes this file count as a program. The java file written next does
    // not get it, so it is treated as absent although it exists.
    QFile::setPermissions(homeJavac, QFile::ReadOwner | QFile::ExeOwner);
    WriteFile(home.filePath(QStringLiteral("bin/java")), "not executable\n");
    {
        const ScopedEnv javaHome("JAVA_HOME", QFile::encodeName(home.path()));
        QCOMPARE(CJavaToolchain::ToolPath(JavaTool::Compiler), homeJavac);
        // JAVA_HOME names the JDK: a program it lacks is missing, whatever PATH has.
        QCOMPARE(CJavaToolchain::ToolPath(JavaTool::Interpreter), QString());
        QCOMPARE(CJavaToolchain::ToolPath(JavaTool::AppletViewer), QString());
        // The compile command must take its program from the same lookup as ToolPath.
        QCOMPARE(CJavaToolchain::CompileCommand(Source(QStringLiteral("h/Hello.java"), "")).program,
                 homeJavac);
    }
    const ScopedEnv noJavaHome("JAVA_HOME", QByteArray());
    QCOMPARE(CJavaToolchain::ToolPath(JavaTool::Compiler), path.Path() + QStringLiteral("/javac"));
    QCOMPARE(CJavaToolchain::ToolPath(JavaTool::Interpreter),
             path.Path() + QStringLiteral("/java"));
    // An empty JAVA_HOME counts as unset, so the lookup goes back to PATH.
    const ScopedEnv emptyJavaHome("JAVA_HOME", "");
    QCOMPARE(CJavaToolchain::ToolPath(JavaTool::Compiler), path.Path() + QStringLiteral("/javac"));
}

void TestJavaToolchain::missingToolSaysWhereItLooked()
{
    const QString head = AfxLoadString(IDS_JDK_ERROR) + u'\n';
    {
        const ScopedEnv noJavaHome("JAVA_HOME", QByteArray());
        // Compared whole: with no JAVA_HOME the message is only the heading and the install
        // advice.
        QCOMPARE(CJavaToolchain::MissingToolMessage(JavaTool::Compiler),
                 head + QStringLiteral("Install a JDK with: sudo apt-get install openjdk-17-jdk"));
    }
    const ScopedEnv javaHome("JAVA_HOME", "/opt/no-jdk");
    const QString text = CJavaToolchain::MissingToolMessage(JavaTool::Interpreter);
    // When JAVA_HOME is set, the message names the program, the folder searched and the variable's
    // value before it ends with the install advice.
    QVERIFY2(text.startsWith(head + QStringLiteral("java is looked for in $JAVA_HOME/bin, and "
                                                   "JAVA_HOME is /opt/no-jdk")),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("openjdk-17-jdk")));
}

// The class files of compiles run ahead go into a folder in $TMPDIR. A Vesk that is
// killed leaves its folder behind; the next one to make its own removes every folder
// whose owner has gone, and no other.
void TestJavaToolchain::scratchFoldersOfEndedOwnersGo()
{
    QTemporaryDir tmp;
    const ScopedEnv tmpDir("TMPDIR", QFile::encodeName(tmp.path()));
    const QString lock = QLatin1String(CScratchFolder::kLockName);
    const auto folder = [&](const QString& name, bool bLockFile) {
        const QString path = tmp.filePath(name);
        QDir().mkpath(path + QStringLiteral("/1/com/acme"));
        WriteFile(path + QStringLiteral("/1/com/acme/A.class"), "\xCA\xFE\xBA\xBE");
        if (bLockFile)
            WriteFile(path + u'/' + lock, "");
        return path;
    };
    const QString abandoned = folder(QStringLiteral("vesk-compile-dead01"), true);
    const QString beingMade = folder(QStringLiteral("vesk-compile-new001"), false);
    const QString otherName = folder(QStringLiteral("vesk-other-dead01"), true);
    const QString target = folder(QStringLiteral("elsewhere"), true);
    QVERIFY(QFile::link(target, tmp.filePath(QStringLiteral("vesk-compile-link01"))));
    // One owned by a process that runs, then is killed as Vesk would be.
    const QString killed = folder(QStringLiteral("vesk-compile-kill01"), true);
    QProcess owner;
    // The shell takes the lock on its own descriptor and becomes sleep, which keeps it.
    owner.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec 9<>\"$1\" && flock -x 9 && echo locked && exec sleep 600"),
                 QStringLiteral("sh"), killed + u'/' + lock});
    QVERIFY(owner.waitForReadyRead(30000));
    QCOMPARE(owner.readAllStandardOutput(), QByteArray("locked\n"));

    auto pFirst = std::make_unique<CJavaToolchain>();
    const QString first = pFirst->NewScratchFolder();
    QVERIFY(!first.isEmpty());
    QVERIFY(QFileInfo(first).isDir());
    QVERIFY(!QFileInfo::exists(abandoned));
    for (const QString& kept : {beingMade, otherName, killed, target})
        QVERIFY2(QFileInfo::exists(kept + QStringLiteral("/1/com/acme/A.class")), qPrintable(kept));
    QVERIFY(QFileInfo(tmp.filePath(QStringLiteral("vesk-compile-link01"))).isSymLink());

    owner.kill();
    QVERIFY(owner.waitForFinished(30000));
    // A second Vesk while the first runs: the killed one's folder goes, the first's stays.
    {
        CJavaToolchain second;
        const QString secondFolder = second.NewScratchFolder();
        QVERIFY(!secondFolder.isEmpty());
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo(first).isDir());
        QVERIFY(QFileInfo(beingMade).isDir());
    }
    // An owner that ends as it should takes its folder with it.
    const QString firstTop = QFileInfo(first).absolutePath();
    QVERIFY(QFileInfo(firstTop).fileName().startsWith(QLatin1String(CScratchFolder::kNamePrefix)));
    pFirst.reset();
    QVERIFY(!QFileInfo::exists(firstTop));
}

// Generates main, which runs the private slots. The moc output is included below because the
// Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestJavaToolchain)
#include "tst_javatoolchain.moc"
