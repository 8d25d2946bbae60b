// Rename and Move to Package of a project's source: the text rules they edit by, and the
// commands on real files with the code model's usages, checked by compiling the project
// with javac afterwards.

#include "TestSupport.h"

#include "app/CMainFrame.h"
#include "debug/CBreakpoints.h"
#include "debug/CDebugger.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectRefactor.h"
#include "project/CProjectTreeItem.h"
#include "project/CProjectView.h"
#include "project/CRenameDlg.h"
#include "project/CSavedSourceOffer.h"
#include "project/JavaSourceEdits.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CScriptedPrompts.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace
{
// Long enough for the code model's first start on a loaded machine.
constexpr int kServiceMs = 180000;

CProjectRefactor* Refactor()
{
    return g_pMainFrame ? g_pMainFrame->findChild<CProjectRefactor*>() : nullptr;
}

// Compiles every source below root with javac into a folder of its own; its output, or
// empty when it compiled.
QString CompileAll(const QString& root)
{
    QStringList sources;
    QDirIterator it(root, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources << it.next();
    QTemporaryDir classes;
    QProcess javac;
    javac.setProcessChannelMode(QProcess::MergedChannels);
    javac.start(QStandardPaths::findExecutable(QStringLiteral("javac")),
                QStringList{QStringLiteral("-d"), classes.path()} + sources);
    if (!javac.waitForFinished(kServiceMs))
        return QStringLiteral("javac did not end");
    return javac.exitCode() == 0 ? QString() : QString::fromUtf8(javac.readAll());
}

// The item of a text at any depth of the tree, or null.
QTreeWidgetItem* Nested(CProjectView* pTree, const QString& text)
{
    const QList<QTreeWidgetItem*> items =
        pTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Answers the next Rename or Move dialog with text.
void AnswerRenameDialog(CScriptedPrompts& prompts, const QString& text, QString* pProposed)
{
    prompts.AnswerDialog([text, pProposed](QDialog& dialog) {
        auto& rename = dynamic_cast<CRenameDlg&>(dialog);
        if (pProposed)
            *pProposed = rename.m_editText->text();
        rename.m_editText->setText(text);
        dialog.accept();
        return dialog.result();
    });
}
} // namespace

class ProjectRefactorTest : public QObject
{
    Q_OBJECT

private slots:
    void sourceEdits();
    void renameAcrossPackages();
    void moveBetweenPackages();
    void dragToAnotherPackage();
    void refusals();
};

void ProjectRefactorTest::sourceEdits()
{
    // Names in comments, strings, text blocks and characters are not code.
    const QString text = QStringLiteral(
        "package a.b; // package c;\n"
        "import x.Y;\n"
        "/* class A */\n"
        "public class A { String s = \"A\"; char c = 'A'; String t = \"\"\"\n  A\n  \"\"\";\n"
        "  A() {}\n  A(int n) { this(); new A(); }\n  static class B { B() { A.f(); } }\n}\n");
    std::vector<qsizetype> words = JavaWordOffsets(text, QStringLiteral("A"));
    QCOMPARE(words.size(), size_t(5)); // the declaration, two constructors, new A, A.f
    QCOMPARE(TopLevelTypeNameOffset(text, QStringLiteral("A")), text.indexOf("class A {") + 6);
    QCOMPARE(TopLevelTypeNameOffset(text, QStringLiteral("B")), std::nullopt);
    const std::vector<qsizetype> constructors = ConstructorNameOffsets(text, QStringLiteral("A"));
    QCOMPARE(constructors, (std::vector<qsizetype>{text.indexOf("A() {}"), text.indexOf("A(int")}));

    // The package declaration replaced, put at the head, taken out; the import added after
    // the last import, or after the package, or at the head, in the text's line ends.
    const auto edited = [](const QString& source, const std::optional<SourceEdit>& edit) {
        return edit ? ApplySourceEdits(source, {*edit}) : source;
    };
    QCOMPARE(FindPackageDeclaration(text)->name, QStringLiteral("a.b"));
    QCOMPARE(edited(QStringLiteral("package a . b ;\nclass A {}\n"),
                    PackageEdit(QStringLiteral("package a . b ;\nclass A {}\n"), "c.d")),
             QStringLiteral("package c.d;\nclass A {}\n"));
    QCOMPARE(edited(QStringLiteral("class A {}\r\n"), PackageEdit("class A {}\r\n", "c")),
             QStringLiteral("package c;\r\n\r\nclass A {}\r\n"));
    QCOMPARE(edited(QStringLiteral("package a;\n\nclass A {}\n"),
                    PackageEdit("package a;\n\nclass A {}\n", "")),
             QStringLiteral("class A {}\n"));
    QVERIFY(!PackageEdit(QStringLiteral("package a;"), QStringLiteral("a")));
    QCOMPARE(edited(text, ImportEdit(text, QStringLiteral("c.D"))).section(u'\n', 0, 2),
             QStringLiteral("package a.b; // package c;\nimport x.Y;\nimport c.D;"));
    QCOMPARE(
        edited("package a;\r\n\r\nclass A {}", ImportEdit("package a;\r\n\r\nclass A {}", "c.D")),
        QStringLiteral("package a;\r\n\r\nimport c.D;\r\n\r\nclass A {}"));
    QCOMPARE(edited("class A {}", ImportEdit("class A {}", "c.D")),
             QStringLiteral("import c.D;\n\nclass A {}"));
    QVERIFY(ImportsType(text, QStringLiteral("x.Y")));
    QVERIFY(!ImportsType(QStringLiteral("import x.*;\n// import x.Y;\n"), QStringLiteral("x.Y")));
    // Overlapping edits: the later one is left out.
    QCOMPARE(ApplySourceEdits(QStringLiteral("abcdef"), {{3, 2, "X"}, {1, 3, "Y"}, {6, 0, "!"}}),
             QStringLiteral("aYef!"));
}

void ProjectRefactorTest::renameAcrossPackages()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString a = WriteFile(f.Path("src/p/Task.java"),
                                "package p;\n\npublic class Task {\n    public Task() {}\n"
                                "    public Task(int n) { this(); }\n    // Task is done\n"
                                "    public static Task make() { return new Task(1); }\n}\n");
    const QString b = WriteFile(f.Path("src/q/Main.java"),
                                "package q;\n\nimport p.Task;\n\npublic class Main {\n"
                                "    public static void main(String[] args) {\n"
                                "        Task t = Task.make();\n        p.Task u = new p.Task();\n"
                                "        String s = \"Task\";\n    }\n}\n");
    const QString c =
        WriteFile(f.Path("src/p/Other.java"), "package p;\n\nclass Other {\n    Task task;\n}\n");
    for (const QString& path : {c, b, a})
        f.AddFile(path);
    f.Project()->m_strMainClass = QStringLiteral("Task.java");
    CBreakpoints& breakpoints = CDebugger::Instance()->Breakpoints();
    breakpoints.Add(a, 3);
    // Class files of an earlier compile: the old type's go, the others stay.
    for (const char* pszClass : {"Task.class", "Task$1.class", "Other.class", "Tasks.class"})
        WriteFile(f.Path(QStringLiteral("src/p/") + pszClass), "\xca\xfe\xba\xbe");
    // Task's editor has no changes of its own: it follows the file and is saved. Other's
    // has: it takes the change and keeps its own, unsaved.
    CDravoltView* pTask = f.app.OpenEditor(a);
    CDravoltView* pOther = f.app.OpenEditor(c);
    QVERIFY(pTask && pOther);
    pOther->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 8, "// mine\n");
    QVERIFY(pOther->GetDocument()->IsModified());

    f.FocusTree();
    f.Select(QStringLiteral("Task.java"));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_RENAME));
    QString proposed;
    AnswerRenameDialog(f.app.Prompts(), QStringLiteral("Job"), &proposed);
    QSignalSpy finished(Refactor(), &CProjectRefactor::Finished);
    QTest::keyClick(f.Tree(), Qt::Key_F2);
    QCOMPARE(proposed, QStringLiteral("Task"));
    QVERIFY(finished.wait(kServiceMs));
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(f.app.Prompts().MessageTexts().join('\n')));

    const QString job = f.Path("src/p/Job.java");
    QVERIFY(!QFileInfo::exists(a));
    QCOMPARE(ReadFile(job), QByteArray("package p;\n\npublic class Job {\n    public Job() {}\n"
                                       "    public Job(int n) { this(); }\n    // Task is done\n"
                                       "    public static Job make() { return new Job(1); }\n}\n"));
    QCOMPARE(ReadFile(b), QByteArray("package q;\n\nimport p.Job;\n\npublic class Main {\n"
                                     "    public static void main(String[] args) {\n"
                                     "        Job t = Job.make();\n        p.Job u = new p.Job();\n"
                                     "        String s = \"Task\";\n    }\n}\n"));
    QCOMPARE(QDir(f.Path("src/p")).entryList({"*.class"}, QDir::Files, QDir::Name),
             (QStringList{"Other.class", "Tasks.class"}));
    QCOMPARE(pTask->GetDocument()->GetPathName(), job);
    QVERIFY(!pTask->GetDocument()->IsModified());
    QCOMPARE(ReadFile(c), QByteArray("package p;\n\nclass Other {\n    Task task;\n}\n"));
    QVERIFY(pOther->GetDocument()->IsModified());
    QCOMPARE(pOther->text().remove(u'\r'),
             QStringLiteral("package p;\n\nclass Other {\n    Job task;\n}\n// mine\n"));
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{job, b, c}));
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("Job.java"));
    // The breakpoint follows, in the kept breakpoints too.
    QCOMPARE(breakpoints.Entries().size(), size_t(1));
    QCOMPARE(breakpoints.Entries().front().path, job);
    QVERIFY2(ReadFile(CBreakpoints::FileFor(f.Project()->m_strPath)).contains("src/p/Job.java"),
             ReadFile(CBreakpoints::FileFor(f.Project()->m_strPath)).constData());
    QCOMPARE(f.Tree()->currentItem(), f.ItemOfPath(job));
    // The renamed file was saved before its entry followed it: still no offer to add it.
    ProcessEvents();
    QVERIFY(g_pMainFrame->findChild<CSavedSourceOffer*>()->OfferedPath().isEmpty());
    // One undo takes the rename out of the editor again.
    pOther->undo();
    QCOMPARE(pOther->text().remove(u'\r'),
             QStringLiteral("package p;\n\nclass Other {\n    Task task;\n}\n// mine\n"));
    pOther->redo();
    QVERIFY(pOther->GetDocument()->DoFileSave());
    QCOMPARE(CompileAll(f.Path("src")), QString());
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectRefactorTest::moveBetweenPackages()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    // Task uses Helper of its package; Other (same package) and Main (an import) use Task;
    // Wild imports its old package whole; Near is in the package it goes to.
    const QString task =
        WriteFile(f.Path("src/p/Task.java"),
                  "package p;\n\npublic class Task {\n    Helper h = new Helper();\n}\n");
    const QString helper =
        WriteFile(f.Path("src/p/Helper.java"), "package p;\n\npublic class Helper {}\n");
    const QString other =
        WriteFile(f.Path("src/p/Other.java"), "package p;\n\nclass Other {\n    Task task;\n}\n");
    const QString main = WriteFile(f.Path("src/q/Main.java"),
                                   "package q;\n\nimport p.Task;\n\nclass Main {\n    Task t;\n"
                                   "    java.util.List<p.Task> all;\n}\n");
    const QString wild = WriteFile(f.Path("src/q/Wild.java"),
                                   "package q;\n\nimport p.*;\n\nclass Wild {\n    Task t;\n}\n");
    const QString near =
        WriteFile(f.Path("src/r/s/Near.java"), "package r.s;\n\nclass Near {\n    p.Task t;\n}\n");
    for (const QString& path : {near, wild, main, other, helper, task})
        f.AddFile(path);
    f.FocusTree();
    f.Select(QStringLiteral("Task.java"));
    QString proposed;
    AnswerRenameDialog(f.app.Prompts(), QStringLiteral("r.s"), &proposed);
    QSignalSpy finished(Refactor(), &CProjectRefactor::Finished);
    f.app.Command(ID_PROJECT_MOVE);
    QCOMPARE(proposed, QStringLiteral("p"));
    QVERIFY(finished.wait(kServiceMs));
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(f.app.Prompts().MessageTexts().join('\n')));

    const QString moved = f.Path("src/r/s/Task.java");
    QVERIFY(!QFileInfo::exists(task));
    QCOMPARE(ReadFile(moved), QByteArray("package r.s;\n\nimport p.Helper;\n\npublic class Task "
                                         "{\n    Helper h = new Helper();\n}\n"));
    QCOMPARE(ReadFile(other), QByteArray("package p;\n\nimport r.s.Task;\n\nclass Other {\n"
                                         "    Task task;\n}\n"));
    QCOMPARE(ReadFile(main), QByteArray("package q;\n\nimport r.s.Task;\n\nclass Main {\n"
                                        "    Task t;\n    java.util.List<r.s.Task> all;\n}\n"));
    QCOMPARE(ReadFile(wild), QByteArray("package q;\n\nimport p.*;\nimport r.s.Task;\n\n"
                                        "class Wild {\n    Task t;\n}\n"));
    QCOMPARE(ReadFile(near), QByteArray("package r.s;\n\nclass Near {\n    r.s.Task t;\n}\n"));
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{moved, helper, other, main, wild, near}));
    // The tree by package shows it in its new package.
    f.Tree()->SetByPackage(true);
    const auto items = f.Tree()->FileItems();
    const auto it = std::find_if(items.begin(), items.end(), [&](CProjectTreeItem* pItem) {
        POSITION pos;
        return pItem->GetPosition(pos) && f.Project()->m_fileList.GetAt(pos) == moved;
    });
    QVERIFY(it != items.end());
    QCOMPARE((*it)->parent()->text(0), QStringLiteral("r.s"));
    QCOMPARE(CompileAll(f.Path("src")), QString());
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectRefactorTest::dragToAnotherPackage()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString task = WriteFile(f.Path("src/p/Task.java"), "package p;\npublic class Task {}\n");
    const QString list = WriteFile(f.Path("src/q/List.java"),
                                   "package q;\nimport p.Task;\nclass List { Task t; }\n");
    const QString loose = WriteFile(f.Path("Loose.java"), "class Loose { p.Task t; }\n");
    for (const QString& path : {loose, list, task})
        f.AddFile(path);
    f.Tree()->SetByPackage(true);
    f.FocusTree();
    f.Tree()->setCurrentItem(Nested(f.Tree(), QStringLiteral("Task.java")));
    const auto at = [&f](const QString& text) {
        return f.Tree()->visualItemRect(Nested(f.Tree(), text)).center();
    };
    // Onto a package or a source of it; not its own package, nor the default package's
    // folder, nor in the list view.
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("q"))), QStringLiteral("q"));
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("List.java"))), QStringLiteral("q"));
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("p"))), QString());
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("Loose.java"))), QString());
    f.Tree()->setCurrentItem(Nested(f.Tree(), QStringLiteral("List.java")));
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("p"))), QStringLiteral("p"));
    f.Tree()->SetByPackage(false);
    QCOMPARE(f.Tree()->DropPackageAt(at(QStringLiteral("Task.java"))), QString());
    f.Tree()->SetByPackage(true);

    f.Tree()->setCurrentItem(Nested(f.Tree(), QStringLiteral("Task.java")));
    QSignalSpy finished(Refactor(), &CProjectRefactor::Finished);
    QVERIFY(f.Tree()->DropSelectedAt(at(QStringLiteral("List.java"))));
    QVERIFY(finished.wait(kServiceMs));
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(f.app.Prompts().MessageTexts().join('\n')));
    const QString moved = f.Path("src/q/Task.java");
    QCOMPARE(ReadFile(moved), QByteArray("package q;\npublic class Task {}\n"));
    QCOMPARE(ReadFile(list), QByteArray("package q;\nimport q.Task;\nclass List { Task t; }\n"));
    QCOMPARE(ReadFile(loose), QByteArray("class Loose { q.Task t; }\n"));
    QCOMPARE(Nested(f.Tree(), QStringLiteral("Task.java"))->parent()->text(0), QStringLiteral("q"));
    QVERIFY(!Nested(f.Tree(), QStringLiteral("p")));
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{moved, list, loose}));
}

void ProjectRefactorTest::refusals()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QByteArray taskText = "package p;\npublic class Task {}\n";
    const QString task = WriteFile(f.Path("src/p/Task.java"), taskText);
    const QString job = WriteFile(f.Path("src/p/Job.java"), "package p;\nclass Job {}\n");
    const QString notes = WriteFile(f.Path("src/p/Notes.java"), "// nothing here\n");
    WriteFile(f.Path("src/q/Task.java"), "package q;\nclass Task {}\n");
    for (const QString& path : {notes, task})
        f.AddFile(path);
    f.FocusTree();
    f.Select(QStringLiteral("Task.java"));
    QSignalSpy finished(Refactor(), &CProjectRefactor::Finished);
    // A name javac refuses; a file of the new name, in the project or not; a package that
    // is no package name, or the default one; a source without its type; a source changed
    // while its references were looked for.
    const struct {
        UINT nID;
        const char* pszAnswer;
        const char* pszMessage;
    } cases[] = {
        {ID_PROJECT_RENAME, "class", "cannot be the name of a Java type"},
        {ID_PROJECT_RENAME, "Job", "Job.java is there already"},
        {ID_PROJECT_MOVE, "q", "Task.java is there already"},
        {ID_PROJECT_MOVE, "q..r", "cannot be the name of a Java package"},
        {ID_PROJECT_MOVE, "", "cannot be the name of a Java package"},
    };
    for (const auto& c : cases) {
        AnswerRenameDialog(f.app.Prompts(), QString::fromUtf8(c.pszAnswer), nullptr);
        f.app.Prompts().AnswerMessage(IDOK);
        f.app.Command(c.nID);
        QVERIFY2(f.app.Prompts().MessageTexts().last().contains(QString::fromUtf8(c.pszMessage)),
                 qPrintable(f.app.Prompts().MessageTexts().last()));
        QVERIFY(!Refactor()->IsBusy());
    }
    f.Select(QStringLiteral("Notes.java"));
    AnswerRenameDialog(f.app.Prompts(), QStringLiteral("Remarks"), nullptr);
    f.app.Prompts().AnswerMessage(IDOK);
    f.app.Command(ID_PROJECT_RENAME);
    QVERIFY(f.app.Prompts().MessageTexts().last().contains("declares no top-level type Notes"));
    QCOMPARE(ReadFile(task), taskText);
    QVERIFY(QFileInfo::exists(notes) && QFileInfo::exists(job));
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{task, notes}));
    QCOMPARE(finished.count(), 0);

    // An editor's text changed while the usages were looked for: nothing is changed.
    CDravoltView* pTask = f.app.OpenEditor(task);
    QVERIFY(pTask);
    QVERIFY(Refactor()->Rename(task, QStringLiteral("Work")));
    pTask->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 3, "//\n");
    f.app.Prompts().AnswerMessage(IDOK);
    QVERIFY(finished.wait(kServiceMs));
    QVERIFY(!finished.at(0).at(0).toBool());
    QVERIFY(f.app.Prompts().MessageTexts().last().contains("changed while"));
    QCOMPARE(ReadFile(task), taskText);
    QVERIFY(!QFileInfo::exists(f.Path("src/p/Work.java")));
    QCOMPARE(pTask->GetDocument()->GetPathName(), task);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

QTEST_MAIN(ProjectRefactorTest)
#include "tst_projectrefactor.moc"
