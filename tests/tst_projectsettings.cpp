// The project's settings beside its .vesk file: the arguments field read as a shell
// reads it, the file's text with its relative paths, the Settings dialog, a project
// moved with its folder, and a library of /usr/share/java on the class path of F7,
// Rebuild All and Run Main Class, whose arguments, options, folder and environment
// reach the program.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CJavaToolchain.h"
#include "build/JarExport.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectSettings.h"
#include "project/CProjectSettingsDlg.h"
#include "project/ShellWords.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/FileSystemName.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace
{
const char kLibraryJar[] = "/usr/share/java/commons-lang3.jar";

// A main class that uses the library and writes what it was given, one item a line,
// to the file $VESK_TEST_OUT.
const QByteArray kMain =
    "import org.apache.commons.lang3.StringUtils;\n"
    "import java.nio.file.*;\n"
    "import java.util.*;\n"
    "\n"
    "public class Main {\n"
    "    public static void main(String[] args) throws Exception {\n"
    "        List<String> lines = new ArrayList<>();\n"
    "        lines.add(StringUtils.capitalize(\"library\"));\n"
    "        for (String arg : args) lines.add(\"arg[\" + arg + \"]\");\n"
    "        lines.add(\"greeting[\" + System.getProperty(\"greeting\") + \"]\");\n"
    "        lines.add(\"colour[\" + System.getenv(\"VESK_TEST_COLOUR\") + \"]\");\n"
    "        lines.add(\"dir[\" + Paths.get(\"\").toAbsolutePath() + \"]\");\n"
    "        Files.write(Paths.get(System.getenv(\"VESK_TEST_OUT\")), lines);\n"
    "    }\n"
    "}\n";

// Runs what follows -e with no input, so that the window's wait for Enter ends at once.
const QByteArray kPassingTerminal = "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
                                    "shift\n"
                                    "exec \"$@\" < /dev/null > \"$0.out\" 2>&1\n";

CProject* Project()
{
    return g_pApp->m_pProject;
}

// The texts of the dialog's labels, without their mnemonics.
QStringList LabelTexts(const QDialog& dialog)
{
    QStringList texts;
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
        texts << pLabel->text().remove(u'&');
    return texts;
}
} // namespace

class TestProjectSettings : public QObject
{
    Q_OBJECT
private slots:
    void shellWords_data();
    void shellWords();
    void settingsText();
    void settingsTextByHand();
    void settingsDialog();
    void dialogRefusesWhatCannotRun();
    void movedWithItsFolder();
    void libraryCompilesAndRuns();
    void runSettingsInTheCommand_data();
    void runSettingsInTheCommand();
    void jarManifest();
};

void TestProjectSettings::shellWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words"); // when error is empty
    QTest::addColumn<bool>("bError");

    QTest::newRow("blanks separate") << "a  b\tc\nd " << QStringList{"a", "b", "c", "d"} << false;
    QTest::newRow("nothing") << "   " << QStringList{} << false;
    QTest::newRow("double quotes keep blanks")
        << R"(--name "Jane Doe")" << QStringList{"--name", "Jane Doe"} << false;
    QTest::newRow("single quotes keep everything")
        << R"('a "b" $c \d')" << QStringList{R"(a "b" $c \d)"} << false;
    QTest::newRow("backslash outside quotes")
        << R"(a\ b c\"d e\\f)" << QStringList{"a b", R"(c"d)", R"(e\f)"} << false;
    QTest::newRow("backslash in double quotes")
        << R"("q\"uote \\ \$ \n")" << QStringList{R"(q"uote \ $ \n)"} << false;
    QTest::newRow("empty quoted words") << R"('' "" x)" << QStringList{"", "", "x"} << false;
    QTest::newRow("parts of one word")
        << R"(pre"mid dle"'post')" << QStringList{"premid dlepost"} << false;
    QTest::newRow("an apostrophe in double quotes")
        << R"("it's" 'say "hi"')" << QStringList{"it's", R"(say "hi")"} << false;
    QTest::newRow("no expansion, no operators")
        << "$HOME ~ *.java a;b|c >out" << QStringList{"$HOME", "~", "*.java", "a;b|c", ">out"}
        << false;
    QTest::newRow("backslash and line end join") << "ab\\\ncd" << QStringList{"abcd"} << false;
    QTest::newRow("single quote not closed") << "one 'two" << QStringList{} << true;
    QTest::newRow("double quote not closed") << R"(one "two\")" << QStringList{} << true;
    QTest::newRow("backslash at the end") << R"(one\)" << QStringList{} << true;
}

void TestProjectSettings::shellWords()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QFETCH(bool, bError);
    const ShellWords split = SplitShellWords(line);
    QCOMPARE(!split.error.isEmpty(), bError);
    if (bError)
        return;
    QCOMPARE(split.words, words);
    // What Join writes is read back as the same words.
    const QString joined = JoinShellWords(words);
    QCOMPARE(SplitShellWords(joined).words, words);
    QVERIFY(SplitShellWords(joined).error.isEmpty());
}

void TestProjectSettings::settingsText()
{
    const QString folder = QStringLiteral("/home/jane/todo");
    CProjectSettings settings;
    settings.m_strArguments = QStringLiteral(R"(--name "Jane Doe" 'a b')");
    settings.m_strVMOptions = QStringLiteral("-Xmx256m -Dmode=test");
    settings.m_strWorkingFolder = folder + QStringLiteral("/data");
    settings.m_environment = QStringList{"TODO_HOME=/tmp/todo", "EMPTY=", "EQUALS=a=b"};
    settings.m_libraries =
        QStringList{folder + QStringLiteral("/lib/gson.jar"), QString::fromLatin1(kLibraryJar),
                    folder + QStringLiteral("/classes"), QStringLiteral("/home/jane/shared.jar")};

    const QByteArray text = settings.ToText(folder);
    // Inside the project's folder relative to it, elsewhere as they are.
    for (const char* pszLine :
         {"Folder=/home/jane/todo\n", "WorkingFolder=data\n", "Library1=lib/gson.jar\n",
          "Library2=/usr/share/java/commons-lang3.jar\n", "Library3=classes\n",
          "Library4=/home/jane/shared.jar\n", "Arguments=--name \"Jane Doe\" 'a b'\n",
          "EQUALS=a=b\n"})
        QVERIFY2(text.contains(pszLine), pszLine);

    CProjectSettings expected = settings;
    expected.m_strSavedFolder = folder;
    QCOMPARE(CProjectSettings::FromText(text, folder), expected);

    // The same text in another folder: the project was moved with its files.
    const CProjectSettings moved = CProjectSettings::FromText(text, QStringLiteral("/srv/todo"));
    QCOMPARE(moved.m_strWorkingFolder, QStringLiteral("/srv/todo/data"));
    QCOMPARE(moved.m_libraries, (QStringList{"/srv/todo/lib/gson.jar", kLibraryJar,
                                             "/srv/todo/classes", "/home/jane/shared.jar"}));
    QCOMPARE(moved.m_strSavedFolder, folder);

    // The working folder as the project's folder itself, and no working folder at all.
    settings.m_strWorkingFolder = folder;
    QVERIFY(settings.ToText(folder).contains("\nWorkingFolder=.\n"));
    QCOMPARE(CProjectSettings::FromText(settings.ToText(folder), folder).m_strWorkingFolder,
             folder);
    settings.m_strWorkingFolder.clear();
    QCOMPARE(CProjectSettings::FromText(settings.ToText(folder), folder).m_strWorkingFolder,
             QString());
    QVERIFY(CProjectSettings().IsDefault());
    QVERIFY(!settings.IsDefault());
}

void TestProjectSettings::settingsTextByHand()
{
    // As a user may write it: CR LF, blanks around '=', comments, unknown sections and
    // keys, a folder that climbs out of the project's, paths in bytes that are not UTF-8.
    const QByteArray text = "; mine\r\n"
                            "[Run]\r\n"
                            "  Arguments =  -v \"x y\"  \r\n"
                            "Unknown=1\r\n"
                            "# also a comment\r\n"
                            "WorkingFolder=../data\r\n"
                            "[Other]\r\n"
                            "Library1=ignored.jar\r\n"
                            "[Environment]\r\n"
                            "A=1\r\n"
                            "no equals sign\r\n"
                            "[Libraries]\r\n"
                            "Library2=lib/b\xe9.jar\r\n"
                            "Library1=\r\n"
                            "Library1=lib/a.jar\r\n";
    const CProjectSettings settings = CProjectSettings::FromText(text, QStringLiteral("/p/q"));
    QCOMPARE(settings.m_strArguments, QStringLiteral("-v \"x y\""));
    QCOMPARE(settings.m_strWorkingFolder, QStringLiteral("/p/data"));
    QCOMPARE(settings.m_environment, QStringList{"A=1"});
    QCOMPARE(settings.m_libraries.size(), 2);
    QCOMPARE(EncodeFileName(settings.m_libraries[0]), QByteArray("/p/q/lib/b\xe9.jar"));
    QCOMPARE(settings.m_libraries[1], QStringLiteral("/p/q/lib/a.jar"));
    // Written again, the bytes of the name stay what they were.
    QVERIFY(settings.ToText(QStringLiteral("/p/q")).contains("Library1=lib/b\xe9.jar\n"));
}

void TestProjectSettings::settingsDialog()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    const QString projectPath = dir.filePath(QStringLiteral("Demo.vesk"));
    const QString source = WriteFile(dir.filePath(QStringLiteral("src/Main.java")), kMain);
    const QByteArray projectBytes = ProjectBytes({source}, QStringLiteral("Main.java"));
    WriteFile(projectPath, projectBytes);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    QVERIFY(!app.IsEnabled(ID_PROJECT_SETTINGS));
    g_pApp->OpenDocumentFile(projectPath);
    QVERIFY(app.IsEnabled(ID_PROJECT_SETTINGS));
    QVERIFY(Project()->Settings().IsDefault());

    // The fields by their labels; Add Jar starts in /usr/share/java.
    QStringList labels;
    QString jarFolder;
    app.Prompts().AnswerFile(QString::fromLatin1(kLibraryJar));
    app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& settings = dynamic_cast<CProjectSettingsDlg&>(dialog);
        labels = LabelTexts(dialog);
        settings.m_editArguments->setText(QStringLiteral(R"(one "two words")"));
        settings.m_editVMOptions->setText(QStringLiteral("-ea"));
        settings.m_editWorkingFolder->setText(QStringLiteral("data"));
        settings.m_editEnvironment->setPlainText(QStringLiteral("A=1\n\n  B=two words  \n"));
        for (QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
            if (pButton->text() == u"Add &Jar...")
                pButton->click();
        }
        jarFolder = app.Prompts().asked.back().file.initialDir;
        dialog.accept();
        return dialog.result();
    });
    app.Command(ID_PROJECT_SETTINGS);
    QVERIFY(app.Prompts().unexpected.empty());
    for (const char* pszLabel :
         {"Program arguments", "VM options", "Working folder", "Environment", "Libraries"})
        QVERIFY2(labels.contains(QString::fromLatin1(pszLabel)), pszLabel);
    QCOMPARE(jarFolder, QStringLiteral("/usr/share/java"));

    // Written at once beside the project; the .vesk file and its modified flag untouched.
    const QString iniPath = projectPath + QStringLiteral(".ini");
    QCOMPARE(CProjectSettings::FilePath(projectPath), iniPath);
    const QByteArray ini = ReadFile(iniPath);
    QVERIFY2(ini.contains("WorkingFolder=data\n") && ini.contains("B=two words\n") &&
                 ini.contains("Library1=/usr/share/java/commons-lang3.jar\n"),
             ini.constData());
    QCOMPARE(ReadFile(projectPath), projectBytes);
    QVERIFY(!Project()->IsModified());
    QCOMPARE(Project()->Settings().ClassPathEntries(), QStringList{kLibraryJar});
    QCOMPARE(Project()->Settings().ProgramArguments().words, (QStringList{"one", "two words"}));

    // Opened again, the dialog shows what was kept; Cancel keeps it too.
    QVERIFY(Project()->CloseProject());
    g_pApp->OpenDocumentFile(projectPath);
    QString shownArguments;
    QString shownFolder;
    QStringList shownLibraries;
    app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& settings = dynamic_cast<CProjectSettingsDlg&>(dialog);
        shownArguments = settings.m_editArguments->text();
        shownFolder = settings.m_editWorkingFolder->text();
        for (int i = 0; i < settings.m_listLibraries->count(); ++i)
            shownLibraries << settings.m_listLibraries->item(i)->text();
        settings.m_editArguments->setText(QStringLiteral("changed"));
        dialog.reject();
        return dialog.result();
    });
    app.Command(ID_PROJECT_SETTINGS);
    QCOMPARE(shownArguments, QStringLiteral(R"(one "two words")"));
    QCOMPARE(shownFolder, dir.filePath(QStringLiteral("data")));
    QCOMPARE(shownLibraries, QStringList{kLibraryJar});
    QCOMPARE(ReadFile(iniPath), ini);

    // Saving the project writes its settings again, where it is saved to.
    Project()->SetModifiedFlag(TRUE);
    QVERIFY(Project()->DoFileSave());
    QCOMPARE(ReadFile(projectPath), projectBytes);
    QCOMPARE(ReadFile(iniPath), ini);
    QVERIFY(app.Prompts().unexpected.empty());
    QVERIFY(Project()->CloseProject());
    QVERIFY(app.Close());
}

void TestProjectSettings::dialogRefusesWhatCannotRun()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    const QString projectPath =
        WriteFile(dir.filePath(QStringLiteral("Demo.vesk")), ProjectBytes({}));
    g_pApp->OpenDocumentFile(projectPath);

    // Each of these keeps the dialog open with a word on what is wrong; the file is not
    // written.
    const QList<std::function<void(CProjectSettingsDlg&)>> faults = {
        [](CProjectSettingsDlg& d) { d.m_editArguments->setText(QStringLiteral(R"(a "b)")); },
        [](CProjectSettingsDlg& d) { d.m_editVMOptions->setText(QStringLiteral("-D'x")); },
        [](CProjectSettingsDlg& d) { d.m_editEnvironment->setPlainText(QStringLiteral("=x")); },
        [](CProjectSettingsDlg& d) { d.m_editWorkingFolder->setText(QStringLiteral("none")); },
    };
    for (const auto& fault : faults) {
        bool bOpenAfterOK = false;
        app.Prompts().AnswerMessage(IDOK);
        app.Prompts().AnswerDialog([&](QDialog& dialog) {
            fault(dynamic_cast<CProjectSettingsDlg&>(dialog));
            dialog.setResult(-1);
            dialog.accept();
            bOpenAfterOK = dialog.result() == -1;
            return int(QDialog::Rejected);
        });
        const std::size_t nAsked = app.Prompts().asked.size();
        app.Command(ID_PROJECT_SETTINGS);
        QVERIFY(bOpenAfterOK);
        QCOMPARE(app.Prompts().asked.size(), nAsked + 2);
        QCOMPARE(app.Prompts().asked[nAsked + 1].kind, CScriptedPrompts::Asked::Message);
    }
    QVERIFY(!QFileInfo::exists(projectPath + QStringLiteral(".ini")));
    QVERIFY(app.Prompts().unexpected.empty());
    QVERIFY(app.Close());
}

void TestProjectSettings::movedWithItsFolder()
{
    QTemporaryDir dir;
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    const QString oldFolder = dir.filePath(QStringLiteral("todo"));
    const QString newFolder = dir.filePath(QStringLiteral("moved/todo"));
    const QString main = WriteFile(oldFolder + QStringLiteral("/src/Main.java"), kMain);
    const QString other = dir.filePath(QStringLiteral("elsewhere/Other.java"));
    WriteFile(other, "class Other {}\n");
    QVERIFY(QDir().mkpath(oldFolder + QStringLiteral("/lib")));
    const bool bHaveJar =
        QFile::copy(QString::fromLatin1(kLibraryJar), oldFolder + QStringLiteral("/lib/lang.jar"));
    const QString projectPath = oldFolder + QStringLiteral("/Todo.vesk");
    WriteFile(projectPath, ProjectBytes({other, main}, QStringLiteral("Main.java")));
    CProjectSettings settings;
    settings.m_libraries = QStringList{oldFolder + QStringLiteral("/lib/lang.jar")};
    settings.m_strWorkingFolder = oldFolder + QStringLiteral("/src");
    settings.m_strSavedFolder = oldFolder;
    QVERIFY(settings.Write(projectPath));

    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("moved"))));
    QVERIFY(QDir().rename(oldFolder, newFolder));
    const QString movedProject = newFolder + QStringLiteral("/Todo.vesk");
    const QByteArray movedBytes = ReadFile(movedProject);

    AppFixture app;
    QVERIFY(app.Start());
    g_pApp->OpenDocumentFile(movedProject);
    // The entries under the old folder name the files here now; the other stays.
    QCOMPARE(ProjectEntries(*Project()),
             (QStringList{other, newFolder + QStringLiteral("/src/Main.java")}));
    QCOMPARE(Project()->Settings().ClassPathEntries(),
             QStringList{newFolder + QStringLiteral("/lib/lang.jar")});
    QCOMPARE(Project()->Settings().m_strWorkingFolder, newFolder + QStringLiteral("/src"));
    QVERIFY(Project()->IsModified());
    QVERIFY2(g_pMainFrame->GetMessageText().contains(QStringLiteral("1 entries")),
             qPrintable(g_pMainFrame->GetMessageText()));
    QCOMPARE(ReadFile(movedProject), movedBytes);

    if (bHaveJar) {
        // The moved library is found by the compile.
        QVERIFY(app.OpenEditor(newFolder + QStringLiteral("/src/Main.java")));
        app.Command(ID_BUILD_COMPILE);
        QVERIFY(WaitForBuildEnd());
        QVERIFY2(PaneText().endsWith(QStringLiteral("No Errors...")), qPrintable(PaneText()));
    }

    // Saved, the project names its files here, and its settings say it is here.
    QVERIFY(Project()->DoFileSave());
    QCOMPARE(ReadFile(movedProject),
             ProjectBytes({other, newFolder + QStringLiteral("/src/Main.java")},
                          QStringLiteral("Main.java")));
    const QByteArray ini = ReadFile(movedProject + QStringLiteral(".ini"));
    QVERIFY2(ini.contains("Folder=" + QFile::encodeName(newFolder) + '\n') &&
                 ini.contains("Library1=lib/lang.jar\n") && ini.contains("WorkingFolder=src\n"),
             ini.constData());
    QVERIFY(Project()->CloseProject());
    QVERIFY(app.Close());
    if (!bHaveJar)
        QSKIP("libcommons-lang3-java is not installed: the compile with the moved library was "
              "not tried");
}

void TestProjectSettings::libraryCompilesAndRuns()
{
    if (!QFileInfo::exists(QString::fromLatin1(kLibraryJar)))
        QSKIP("libcommons-lang3-java is not installed (scripts/setup.sh installs it)");
    QTemporaryDir dir;
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    const ScopedEnv noTerminal("TERMINAL", QByteArray());
    const ScopedEnv colour("VESK_TEST_COLOUR", "red");
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const ScopedEnv outFile("VESK_TEST_OUT", QFile::encodeName(out));
    const QString main = WriteFile(dir.filePath(QStringLiteral("todo/Main.java")), kMain);
    const QString projectPath = WriteFile(dir.filePath(QStringLiteral("todo/Todo.vesk")),
                                          ProjectBytes({main}, QStringLiteral("Main.java")));
    const QString data = dir.filePath(QStringLiteral("todo/data"));
    QVERIFY(QDir().mkpath(data));

    AppFixture app;
    QVERIFY(app.Start());
    g_pApp->OpenDocumentFile(projectPath);

    // Without the library javac does not find its package.
    QVERIFY(app.OpenEditor(main));
    app.Command(ID_BUILD_COMPILE);
    QVERIFY(WaitForBuildEnd());
    QVERIFY2(PaneText().contains(QStringLiteral("package org.apache.commons.lang3 does not exist")),
             qPrintable(PaneText()));

    CProjectSettings settings;
    settings.m_libraries = QStringList{kLibraryJar};
    settings.m_strArguments =
        QStringLiteral(R"(plain "two words" 'single $HOME' back\ slash "say \"hi\"" '')");
    settings.m_strVMOptions = QStringLiteral(R"(-Dgreeting="hello there" -ea)");
    settings.m_strWorkingFolder = data;
    settings.m_environment = QStringList{"VESK_TEST_COLOUR=blue green"};
    QVERIFY(Project()->SetSettings(settings));

    // F7, then Rebuild All from nothing, with the library on the class path.
    app.Command(ID_BUILD_COMPILE);
    QVERIFY(WaitForBuildEnd());
    QVERIFY2(PaneText().endsWith(QStringLiteral("File Compiled...\nNo Errors...")),
             qPrintable(PaneText()));
    const QString classFile = dir.filePath(QStringLiteral("todo/Main.class"));
    QVERIFY(QFile::remove(classFile));
    app.Command(ID_BUILD_REBUILDALL);
    QVERIFY(WaitForBuildEnd());
    QVERIFY2(PaneText().contains(QStringLiteral("No Errors...")), qPrintable(PaneText()));
    QVERIFY(QFileInfo::exists(classFile));

    // Run Main Class: each argument as the shell user quoted it, the options before the
    // class, the working folder and the environment of the settings.
    FakeTools tools;
    const QString terminal = tools.Add(QStringLiteral("x-terminal-emulator"), kPassingTerminal);
    app.Command(ID_BUILD_RUN);
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(terminal + QStringLiteral(".out")).contains("ended with"),
                             60000);
    QVERIFY2(ReadFile(terminal + QStringLiteral(".out")).contains("exit code 0."),
             ReadFile(terminal + QStringLiteral(".out")).constData());
    const QStringList lines = QString::fromUtf8(ReadFile(out)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines,
             (QStringList{"Library", "arg[plain]", "arg[two words]", "arg[single $HOME]",
                          "arg[back slash]", "arg[say \"hi\"]", "arg[]", "greeting[hello there]",
                          "colour[blue green]", "dir[" + data + "]"}));
    QVERIFY(Project()->CloseProject());
    QVERIFY(app.Close());
}

void TestProjectSettings::runSettingsInTheCommand_data()
{
    QTest::addColumn<QString>("source"); // relative to the test's folder
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("bLibraries");
    QTest::addColumn<bool>("bOwnFolder");
    QTest::addColumn<QStringList>("args"); // {root} and {work} stand for the folders
    QTest::addColumn<QString>("workDir");

    const QStringList lib{"-classpath"};
    QTest::newRow("default package, nothing set")
        << "p/Hello.java" << QByteArray() << false << false << QStringList{"Hello"} << "{root}";
    QTest::newRow("default package, libraries")
        << "p/Hello.java" << QByteArray() << true << false
        << QStringList{"-ea", "-classpath", ".:/l/a.jar:/l/b", "Hello", "x y"} << "{root}";
    QTest::newRow("default package, own folder")
        << "p/Hello.java" << QByteArray() << false << true
        << QStringList{"-ea", "-classpath", "{root}", "Hello", "x y"} << "{work}";
    QTest::newRow("package, libraries and own folder")
        << "s/com/acme/Main.java" << QByteArray("package com.acme;\n") << true << true
        << QStringList{"-ea", "-classpath", "{rootNoSlash}:/l/a.jar:/l/b", "com.acme.Main", "x y"}
        << "{work}";
}

void TestProjectSettings::runSettingsInTheCommand()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, text);
    QFETCH(bool, bLibraries);
    QFETCH(bool, bOwnFolder);
    QFETCH(QStringList, args);
    QFETCH(QString, workDir);
    const ScopedEnv noClassPath("CLASSPATH", QByteArray());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(source), text);
    const QString root =
        text.isEmpty() ? QFileInfo(path).absolutePath() + u'/' : dir.filePath(QStringLiteral("s/"));
    const QString work = dir.filePath(QStringLiteral("w/"));
    JavaRunSettings settings;
    if (bLibraries || bOwnFolder) {
        settings.vmOptions = QStringList{"-ea"};
        settings.arguments = QStringList{"x y"};
    }
    if (bLibraries)
        settings.classPath = QStringList{"/l/a.jar", "/l/b"};
    if (bOwnFolder)
        settings.workDir = work.chopped(1);
    for (QString& arg : args)
        arg.replace(QStringLiteral("{rootNoSlash}"), root.chopped(1))
            .replace(QStringLiteral("{root}"), root.chopped(1));
    const JavaCommand command = CJavaToolchain::RunCommand(path, settings);
    QCOMPARE(command.args, args);
    QCOMPARE(command.workDir, workDir == u"{root}" ? root : work);

    // A compile gets the libraries on its class path only when there are any.
    const JavaCommand compile =
        CJavaToolchain::CompileCommand(path, QStringLiteral("javac"), settings.classPath);
    QCOMPARE(compile.args.contains(QStringLiteral("-classpath")), bLibraries || !text.isEmpty());
    if (bLibraries)
        QVERIFY(compile.args.contains(QStringLiteral(".:/l/a.jar:/l/b")));
}

void TestProjectSettings::jarManifest()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lib/classes"))));
    const QString libJar = dir.filePath(QStringLiteral("lib/my lib.jar"));
    const QByteArray text = JarManifest(
        QStringLiteral("com.example.todo.Main"),
        {libJar, dir.filePath(QStringLiteral("lib/classes")), QString::fromLatin1(kLibraryJar),
         QStringLiteral("/opt/a/very/long/path/of/a/library/that/needs/a/second/line.jar")},
        dir.path());
    QVERIFY(text.startsWith("Manifest-Version: 1.0\r\n"));
    QVERIFY(text.contains("\r\nMain-Class: com.example.todo.Main\r\n"));
    // No line is longer than 72 bytes; a continuation line begins with a space.
    QByteArray joined;
    for (const QByteArray& line : text.split('\n')) {
        QVERIFY2(line.size() <= 73, line.constData()); // with its CR
        joined += line.startsWith(' ') ? line.mid(1).chopped(line.endsWith('\r') ? 1 : 0)
                                       : "\n" + line.chopped(line.endsWith('\r') ? 1 : 0);
    }
    QVERIFY2(joined.contains("\nClass-Path: lib/my%20lib.jar lib/classes/ "
                             "/usr/share/java/commons-lang3.jar /opt/a/very/long/path/of/a/"
                             "library/that/needs/a/second/line.jar"),
             joined.constData());
    // Without libraries there is no Class-Path.
    QVERIFY(!JarManifest(QStringLiteral("Hello"), {}, dir.path()).contains("Class-Path"));
}

QTEST_MAIN(TestProjectSettings)
#include "tst_projectsettings.moc"
