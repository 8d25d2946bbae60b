// The project commands of the File menu, the opening of files by name, and when the
// project is written to its file.

#include "TestSupport.h"

#include "build/BuildState.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "project/CNewClassDlg.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "project/CSavedSourceOffer.h"
#include "project/JavaClassFile.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CRecentFileList.h"
#include "framework/FrameworkIds.h"
#include "framework/SplitPath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class ProjectCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a failed check has
    // returned early. A flag left set would disable New, Open and Close in the tests that follow.
    void cleanup() { g_buildState.m_bBuilding = false; }

    void dialogs_data();
    void dialogs();
    void updateHandlers_data();
    void updateHandlers();
    void newProjectCreatesAnEmptyFile();
    void newProjectOverAnExistingFile();
    void openProjectOfTheOpenProject_data();
    void openProjectOfTheOpenProject();
    void openDocumentFileByExtension_data();
    void openDocumentFileByExtension();
    void deletedRecentEntry();
    void cancelOfTheSaveQuestion_data();
    void cancelOfTheSaveQuestion();
    void closeProjectAsksOnlyAboutModifiedEditors();
    void savingOrder();
    void saveReachesTheProjectOnlyThroughTheTree();
    void saveAfterAFailedCreation();
    void projectFilesRefusedWhileBuilding_data();
    void projectFilesRefusedWhileBuilding();
    void newTypeText_data();
    void newTypeText();
    void newClassInANewPackage();
    void offerToAddASavedSource();
};

void ProjectCommandsTest::dialogs_data()
{
    // A row's values must have exactly the column's type, hence the UINT casts around the command
    // IDs below.
    QTest::addColumn<UINT>("nID");
    QTest::addColumn<QString>("title");
    QTest::newRow("new") << UINT(ID_PROJECT_NEW) << "New Project";
    QTest::newRow("open") << UINT(ID_PROJECT_OPEN) << "Open Project";
}

// New and Open share one set of dialog settings and differ in the title alone, so one body checks
// both. The Cancel is queued first because the command asks while it runs.
void ProjectCommandsTest::dialogs()
{
    QFETCH(UINT, nID);
    QFETCH(QString, title);
    ProjectFixture f;
    QVERIFY(f.Start());
    f.app.Prompts().CancelFile();
    f.app.Command(nID);
    // This has to come before front(), which is undefined on an empty list. A failed QCOMPARE
    // leaves the function, so the next line is reached with exactly one prompt recorded.
    QCOMPARE(f.app.Prompts().asked.size(), size_t(1));
    const CScriptedPrompts::Asked& asked = f.app.Prompts().asked.front();
    QCOMPARE(asked.kind, CScriptedPrompts::Asked::File);
    QCOMPARE(asked.text, title);
    // New Project uses the open form of the dialog too. That is why an existing file can be picked
    // for it, the case newProjectOverAnExistingFile covers.
    QVERIFY(asked.file.bOpenFileDialog);
    QCOMPARE(asked.file.defExt, QStringLiteral("vesk"));
    QCOMPARE(asked.file.fileName, QString());
    QCOMPARE(asked.file.flags, UINT(0x6));
    // Pairs of label and pattern separated by bars, with a double bar closing the list.
    QCOMPARE(asked.file.filter, QStringLiteral("Vesk Files (*.vesk)|*.vesk|All Files (*.*)|*.*||"));
    // Cancel: nothing happens.
    QVERIFY(!f.Project()->m_bOpen);
    QCOMPARE(f.Tree()->topLevelItemCount(), 0);
}

void ProjectCommandsTest::updateHandlers_data()
{
    QTest::addColumn<bool>("bOpen");
    QTest::addColumn<bool>("bBuilding");
    QTest::addColumn<bool>("bNewAndOpen");
    QTest::addColumn<bool>("bClose");
    // The four rows are every combination of the two inputs. New and Open depend on the build
    // alone, while Close needs an open project and no build.
    QTest::newRow("no project") << false << false << true << false;
    QTest::newRow("open") << true << false << true << true;
    QTest::newRow("building, no project") << false << true << false << false;
    QTest::newRow("building, open") << true << true << false << false;
}

void ProjectCommandsTest::updateHandlers()
{
    QFETCH(bool, bOpen);
    QFETCH(bool, bBuilding);
    QFETCH(bool, bNewAndOpen);
    QFETCH(bool, bClose);
    ProjectFixture f;
    QVERIFY(f.Start());
    if (bOpen)
        f.OpenProject(WriteFile(f.Path(QStringLiteral("p.vesk")), ProjectBytes({})));
    // Set after the project has been opened, because project files are refused during a build. The
    // object lives to the end of the function, so all three queries see the same state.
    const BuildInProgress build(bBuilding);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_NEW), bNewAndOpen);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_OPEN), bNewAndOpen);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_CLOSE), bClose);
}

// New Project creates the file at once but writes nothing into it. The contents come with the
// first save, and until then the project counts as modified.
void ProjectCommandsTest::newProjectCreatesAnEmptyFile()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString path = f.Path(QStringLiteral("Fresh.vesk"));
    f.NewProject(path);
    QVERIFY(f.Project()->m_bOpen);
    QVERIFY(f.Project()->IsModified());
    QCOMPARE(f.Project()->m_strPath, path);
    QVERIFY(QFileInfo::exists(path));
    // Zero bytes, not the eight that a saved empty project takes. OpenProject accepts such a file
    // as an empty project.
    QCOMPARE(QFileInfo(path).size(), 0);
    // The root item shows the file name without folder and extension, and the window title uses
    // the same name.
    QCOMPARE(f.TreeTexts(), QStringList{"Fresh"});
    QCOMPARE(g_pMainFrame->m_strTitle, QStringLiteral("Vesk - Fresh"));
    QCOMPARE(f.RecentIndex(path), 0);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::newProjectOverAnExistingFile()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    // The old file has an entry and a main class, so reading it by mistake would show in the tree,
    // in the list and in m_strMainClass.
    const QByteArray old = ProjectBytes({f.Path(QStringLiteral("Old.java"))}, "Old.java");
    const QString path = WriteFile(f.Path(QStringLiteral("Existing.vesk")), old);
    f.NewProject(path);
    // Not read: empty, modified, the file as it was.
    QCOMPARE(f.TreeTexts(), QStringList{"Existing"});
    QVERIFY(f.Project()->m_fileList.IsEmpty());
    QCOMPARE(f.Project()->m_strMainClass, QString());
    QVERIFY(f.Project()->IsModified());
    // New must not truncate a file that exists. Its old contents stay until the user agrees to a
    // save, so answering No at the close would still keep them.
    QCOMPARE(ReadFile(path), old);

    // Yes at the close replaces it.
    f.app.Prompts().AnswerMessage(IDYES);
    f.app.Command(ID_PROJECT_CLOSE);
    QVERIFY(!f.Project()->m_bOpen);
    // Version 2 in four bytes, a count of 0 in two, then one zero length byte each for the main
    // class and the main HTML file: 4 + 2 + 1 + 1 = 8 bytes.
    QCOMPARE(ReadFile(path).toHex(), QByteArray("0200000000000000"));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::openProjectOfTheOpenProject_data()
{
    QTest::addColumn<bool>("bModified");
    QTest::newRow("not modified") << false;
    QTest::newRow("modified, answered No") << true;
}

// Opening the path that is already open is a full close and reopen, not a no-op. It asks about
// unsaved changes first and then takes everything from the disk.
void ProjectCommandsTest::openProjectOfTheOpenProject()
{
    QFETCH(bool, bModified);
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString path = WriteFile(f.Path(QStringLiteral("Same.vesk")),
                                   ProjectBytes({f.Path(QStringLiteral("A.java"))}));
    f.OpenProject(path);
    QCOMPARE(f.TreeTexts(), (QStringList{"Same", "A.java"}));
    if (bModified) {
        // B.java exists in the list in memory and not in the file, so after the answer No it must
        // be gone from the tree.
        f.AddFile(f.Path(QStringLiteral("B.java")));
        QVERIFY(f.Project()->IsModified());
        f.app.Prompts().AnswerMessage(IDNO);
    }
    // Changed on disk meanwhile: the reopen reads the file again.
    WriteFile(path, ProjectBytes({f.Path(QStringLiteral("C.java"))}, "C.java"));
    f.OpenProject(path);
    // A modified project costs exactly one question and an unmodified one none, so the reopen
    // itself adds no message.
    QCOMPARE(f.app.Prompts().MessageTexts().size(), bModified ? 1 : 0);
    // Neither A.java from the first read nor the dropped B.java is left. The old list is replaced,
    // not merged with the new one.
    QCOMPARE(f.TreeTexts(), (QStringList{"Same", "C.java"}));
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("C.java"));
    QVERIFY(!f.Project()->IsModified());
    QCOMPARE(g_pMainFrame->m_strTitle, QStringLiteral("Vesk - Same"));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::openDocumentFileByExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("bProject");
    // The extension decides, in whatever case it is written, and it has to match as a whole.
    // p.vesk.bak therefore goes by .bak and opens as a source.
    QTest::newRow(".vesk") << "p.vesk" << true;
    QTest::newRow(".VESK") << "P.VESK" << true;
    QTest::newRow(".Vesk") << "p.Vesk" << true;
    QTest::newRow("a source") << "P.java" << false;
    QTest::newRow("named vesk, no extension") << "vesk" << false;
    QTest::newRow("vesk within the extension") << "p.vesks" << false;
    QTest::newRow("vesk before another extension") << "p.vesk.bak" << false;
    // The name starts with its last dot, so all of it counts as the extension and the file is a
    // project.
    QTest::newRow("hidden file .vesk") << ".vesk" << true;
}

void ProjectCommandsTest::openDocumentFileByExtension()
{
    QFETCH(QString, fileName);
    QFETCH(bool, bProject);
    ProjectFixture f;
    QVERIFY(f.Start());
    // Each row gets valid project bytes, P.java included. Only the name can make the difference,
    // so the test would notice if the contents were looked at.
    const QString path = WriteFile(f.Path(fileName), ProjectBytes({f.Path("A.java")}));
    f.FileOpen(path);
    QCOMPARE(bool(f.Project()->m_bOpen), bProject);
    // A project opens in the tree and adds no editor window. Anything else gets one child window
    // and leaves the project closed.
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(bProject ? 0 : 1));
    if (bProject) {
        QCOMPARE(f.Project()->m_strPath, path);
        // The expected root text comes from SplitPath, the only way to cover the row whose name
        // has nothing before the extension.
        QCOMPARE(f.TreeTexts(), (QStringList{SplitPath(fileName).fname, "A.java"}));
    }
    // Sources and projects share the recent-file list.
    QCOMPARE(f.RecentIndex(path), 0);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

// Choosing a recent project whose file has been deleted still opens a project of that name, after
// one message.
void ProjectCommandsTest::deletedRecentEntry()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString path = WriteFile(f.Path(QStringLiteral("Gone.vesk")),
                                   ProjectBytes({f.Path(QStringLiteral("A.java"))}));
    f.OpenProject(path);
    // Closing leaves the entry in the recent-file list. The file is removed only afterwards, so
    // the list cannot have learned of it.
    f.app.Command(ID_PROJECT_CLOSE);
    QVERIFY(QFile::remove(path));
    QCOMPARE(f.RecentIndex(path), 0);

    // Index 0 belongs to ID_FILE_MRU_FILE1, as index 1 belongs to ID_FILE_MRU_FILE2 in
    // projectFilesRefusedWhileBuilding.
    f.app.Command(ID_FILE_MRU_FILE1);
    // The framework's message naming the file, an empty project of that name.
    QCOMPARE(f.app.Prompts().MessageTexts().size(), 1);
    QVERIFY(f.app.Prompts().MessageTexts().first().contains(path));
    QVERIFY(f.Project()->m_bOpen);
    QCOMPARE(f.Project()->m_strPath, path);
    QCOMPARE(f.TreeTexts(), QStringList{"Gone"});
    QVERIFY(!f.Project()->IsModified());
    // The entry stays.
    QCOMPARE(f.RecentIndex(path), 0);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::cancelOfTheSaveQuestion_data()
{
    QTest::addColumn<UINT>("nID");
    // Three commands that replace the open project by different routes. File Open counts among
    // them because the chosen name ends in .vesk.
    QTest::newRow("New Project") << UINT(ID_PROJECT_NEW);
    QTest::newRow("Open Project") << UINT(ID_PROJECT_OPEN);
    QTest::newRow("File Open") << UINT(ID_FILE_OPEN);
}

// Cancel at the save question must stop the whole command. Everything that could have changed by
// then is compared with its state from before.
void ProjectCommandsTest::cancelOfTheSaveQuestion()
{
    QFETCH(UINT, nID);
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString first = WriteFile(f.Path(QStringLiteral("First.vesk")),
                                    ProjectBytes({f.Path(QStringLiteral("A.java"))}));
    const QString second = f.Path(QStringLiteral("Second.vesk"));
    f.OpenProject(first);
    f.AddFile(f.Path(QStringLiteral("B.java")));
    // Taken before the command, with B.java already added, so the comparison also shows that the
    // unsaved entry survives.
    const QStringList entries = ProjectEntries(*f.Project());
    const QString title = g_pMainFrame->windowTitle();

    // The dialog is answered with a real choice, so the command gets as far as having to close
    // First.vesk. The Cancel belongs to the question that follows from this.
    f.app.Prompts().AnswerFile(second);
    f.app.Prompts().AnswerMessage(IDCANCEL);
    f.app.Command(nID);
    QCOMPARE(f.app.Prompts().MessageTexts().size(), 1);
    QVERIFY(f.Project()->m_bOpen);
    QCOMPARE(f.Project()->m_strPath, first);
    QVERIFY(f.Project()->IsModified());
    QCOMPARE(ProjectEntries(*f.Project()), entries);
    QCOMPARE(f.TreeTexts(), (QStringList{"First", "A.java", "B.java"}));
    QCOMPARE(g_pMainFrame->windowTitle(), title);
    // This matters most for New Project, which creates its file: the old project has to be closed
    // before the new file is made, or a cancelled command would leave an empty one behind.
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

// Closing a project closes the editors as well, and each document is asked about on its own
// account. The project is unmodified here, so it adds no question.
void ProjectCommandsTest::closeProjectAsksOnlyAboutModifiedEditors()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString source = WriteFile(f.Path(QStringLiteral("A.java")), "class A {}\n");
    f.OpenProject(WriteFile(f.Path(QStringLiteral("P.vesk")), ProjectBytes({source})));
    QVERIFY(g_pApp->OpenDocumentFile(source));
    ProcessEvents();
    CDocument* pSource = g_pMainFrame->MDIGetActive()->GetActiveDocument();
    // The flag is set without touching the text, which is enough to bring up the question. After
    // No the file must still have its old contents.
    pSource->SetModifiedFlag(TRUE);

    f.app.Prompts().AnswerMessage(IDNO);
    f.app.Command(ID_PROJECT_CLOSE);
    ProcessEvents();
    // One question, about the source.
    QCOMPARE(f.app.Prompts().MessageTexts().size(), 1);
    QVERIFY(f.app.Prompts().MessageTexts().first().contains(QStringLiteral("A.java")));
    QVERIFY(!f.Project()->m_bOpen);
    QVERIFY(g_pMainFrame->MDIChildren().empty());
    QCOMPARE(f.Tree()->topLevelItemCount(), 0);
    QCOMPARE(g_pMainFrame->m_strTitle, QStringLiteral("Vesk"));
    QCOMPARE(ReadFile(source), QByteArray("class A {}\n"));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::savingOrder()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString path = f.Path(QStringLiteral("Order.vesk"));
    f.NewProject(path);
    const QString b = f.Path(QStringLiteral("B.java"));
    const QString a = f.Path(QStringLiteral("A.java"));
    f.AddFile(b);
    f.AddFile(a);
    // Set Main Class works on the current tree item. Child 0 is A.java although it was added last.
    f.Tree()->setCurrentItem(f.Tree()->GetRootItem()->child(0));
    f.app.Command(ID_PROJECT_MAINCLASS);
    QCOMPARE(f.TreeTexts(), (QStringList{"Order", "A.java", "B.java"}));

    // Ctrl+S with no editor and the tree active: the project is written, A first.
    f.app.Command(ID_FILE_SAVE);
    QVERIFY(!f.Project()->IsModified());
    // Spelled out by hand to pin the layout: version 2, a count of 2, both full paths, then the
    // main class as a bare file name and an empty main HTML name.
    QCOMPARE(ReadFile(path), QByteArray::fromHex("02000000") + QByteArray::fromHex("0200") +
                                 ShortString(QFile::encodeName(a)) +
                                 ShortString(QFile::encodeName(b)) + ShortString("A.java") +
                                 ShortString(""));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

// Follows one Save command through four situations: an editor open, the output pane active, the
// tree active, and no project open. Only the third may write the project file.
void ProjectCommandsTest::saveReachesTheProjectOnlyThroughTheTree()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString path = f.Path(QStringLiteral("Saved.vesk"));
    const QString source = WriteFile(f.Path(QStringLiteral("A.java")), "class A {}\n");
    f.NewProject(path);
    f.AddFile(source);

    // An editor's document takes Save first.
    QVERIFY(g_pApp->OpenDocumentFile(source));
    ProcessEvents();
    // The tree is still the active view here, and Save goes to the editor's document all the same.
    // An active tree is therefore not enough while an editor is open.
    QVERIFY(g_pMainFrame->GetActiveView() == f.Tree());
    f.app.Command(ID_FILE_SAVE);
    QVERIFY(f.Project()->IsModified());
    // Still the empty file that New Project created.
    QCOMPARE(QFileInfo(path).size(), 0);
    // With an editor left open the Save commands below would go to it and never reach the project.
    g_pMainFrame->CloseAllEditors();
    ProcessEvents();
    QVERIFY(g_pMainFrame->MDIChildren().empty());

    // The output pane active: Save has no document to go to.
    g_pMainFrame->ShowOutput();
    g_pMainFrame->GetOutputWnd()->setFocus();
    ProcessEvents();
    // The project is open and modified at this point, yet Save is disabled, because the output
    // pane leads to no document.
    QVERIFY(!f.app.IsEnabled(ID_FILE_SAVE));

    // The tree active: the project.
    f.FocusTree();
    f.app.Command(ID_FILE_SAVE);
    QVERIFY(!f.Project()->IsModified());
    QCOMPARE(ReadFile(path), ProjectBytes({source}));

    // No project open: changes that were not kept are never written by Save.
    f.AddFile(f.Path(QStringLiteral("Dropped.java")));
    // No drops the new entry, but the project object lives on after the close. A later Save must
    // not write what it last held into Saved.vesk.
    f.app.Prompts().AnswerMessage(IDNO);
    f.app.Command(ID_PROJECT_CLOSE);
    QVERIFY(!f.Project()->m_bOpen);
    QVERIFY(!f.app.IsEnabled(ID_FILE_SAVE));
    // Sent to the frame directly although the command has just been found disabled, so the file is
    // protected even if the enabled state is not looked at.
    g_pMainFrame->ExecuteCommand(ID_FILE_SAVE);
    QCOMPARE(ReadFile(path), ProjectBytes({source}));
    QVERIFY(!f.app.IsEnabled(ID_FILE_SAVE_AS));
    QVERIFY(!f.app.IsEnabled(ID_FILE_CLOSE));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

// A project whose file could not be created must not fall back on the file of the project before
// it. The test writes one project, fails to create a second, and then saves in both ways.
void ProjectCommandsTest::saveAfterAFailedCreation()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString before = f.Path(QStringLiteral("Before.vesk"));
    f.NewProject(before);
    f.AddFile(f.Path(QStringLiteral("A.java")));
    f.app.Prompts().AnswerMessage(IDYES);
    f.app.Command(ID_PROJECT_CLOSE);
    // Kept for comparison after each later save attempt, since Before.vesk is the file a stale
    // path would hit.
    const QByteArray beforeBytes = ReadFile(before);
    QCOMPARE(beforeBytes, ProjectBytes({f.Path(QStringLiteral("A.java"))}));

    // The folders do not exist, so creating the file fails whoever runs the test.
    const QString failed = f.Path(QStringLiteral("no/such/dir/Failed.vesk"));
    f.NewProject(failed);
    // The save question from closing Before.vesk is in the list too, so the last message is looked
    // at and not the count.
    QCOMPARE(f.app.Prompts().MessageTexts().last(), QStringLiteral("Error creating the file !!!"));
    QVERIFY(f.Project()->m_bOpen);
    QCOMPARE(f.Project()->m_strPath, failed);
    QCOMPARE(g_pMainFrame->m_strTitle, QStringLiteral("Vesk - Failed"));
    // The project is open under its new name, but the tree has not even a root item yet.
    QCOMPARE(f.Tree()->topLevelItemCount(), 0);

    // A file added now brings the tree back, root and all.
    f.AddFile(f.Path(QStringLiteral("B.java")));
    QCOMPARE(f.TreeTexts(), (QStringList{"Failed", "B.java"}));

    // Save asks for a name; Cancel writes nothing.
    f.app.Prompts().CancelFile();
    f.app.Command(ID_FILE_SAVE);
    QCOMPARE(f.app.Prompts().asked.back().kind, CScriptedPrompts::Asked::File);
    // This is the save form of the dialog. The project has a path, but no file was ever made
    // there, so Save asks where to write.
    QVERIFY(!f.app.Prompts().asked.back().file.bOpenFileDialog);
    QCOMPARE(ReadFile(before), beforeBytes);
    QVERIFY(f.Project()->IsModified());

    // Yes at the close, and a name: written there, the old project untouched.
    const QString chosen = f.Path(QStringLiteral("Chosen.vesk"));
    // Two prompts come from one command: the question whether to save, then the dialog for the
    // name. Both answers must be waiting before the close starts.
    f.app.Prompts().AnswerMessage(IDYES);
    f.app.Prompts().AnswerFile(chosen);
    f.app.Command(ID_PROJECT_CLOSE);
    QVERIFY(!f.Project()->m_bOpen);
    QCOMPARE(ReadFile(chosen), ProjectBytes({f.Path(QStringLiteral("B.java"))}));
    QCOMPARE(ReadFile(before), beforeBytes);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::projectFilesRefusedWhileBuilding_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("File Open") << "open";
    QTest::newRow("recent file") << "recent";
    QTest::newRow("double click in the tree") << "tree";
}

// All three routes to another project must end in the same refusal while a build runs. Nothing
// about the open project may change, because the build is walking its file list.
void ProjectCommandsTest::projectFilesRefusedWhileBuilding()
{
    QFETCH(QString, route);
    ProjectFixture f;
    QVERIFY(f.Start());
    const QString source = WriteFile(f.Path(QStringLiteral("A.java")), "class A {}\n");
    const QString other = WriteFile(f.Path(QStringLiteral("Other.vesk")),
                                    ProjectBytes({f.Path(QStringLiteral("X.java"))}));
    // Other.vesk is itself an entry of the open project, which gives the tree route an item to
    // double-click.
    const QString building =
        WriteFile(f.Path(QStringLiteral("Building.vesk")), ProjectBytes({source, other}));
    // Other.vesk reaches the recent-file list below Building.vesk.
    f.OpenProject(other);
    f.OpenProject(building);
    QCOMPARE(f.RecentIndex(other), 1);
    // Equal entries alone would not prove much, since a reload could produce the same list again.
    // An unchanged generation shows that the list was not touched.
    const std::uint64_t nGeneration = f.Project()->m_fileList.GetGeneration();

    {
        // The inner scope ends the build at its closing brace, ahead of the final open, which has
        // to succeed.
        const BuildInProgress build(true);
        if (route == QLatin1String("open")) {
            f.FileOpen(other);
        } else if (route == QLatin1String("recent")) {
            f.app.Command(ID_FILE_MRU_FILE2);
        } else {
            QTreeWidgetItem* pRoot = f.Tree()->GetRootItem();
            for (int i = 0; i < pRoot->childCount(); ++i) {
                if (pRoot->child(i)->text(0) == QLatin1String("Other.vesk"))
                    f.Tree()->setCurrentItem(pRoot->child(i));
            }
            // Close to the bottom edge, below the few rows, so the double click acts on the
            // current item set above and not on one under the mouse.
            const QPoint below(5, f.Tree()->viewport()->height() - 5);
            QTest::mouseDClick(f.Tree()->viewport(), Qt::LeftButton, {}, below);
            ProcessEvents();
        }
        QCOMPARE(f.app.Prompts().MessageTexts().size(), 1);
        // A plain notice with one button. The user is not offered a way to go on.
        QCOMPARE(f.app.Prompts().asked.back().nType, UINT(MB_OK | MB_ICONINFORMATION));
        // The list the build walks is the same list, untouched.
        QCOMPARE(f.Project()->m_strPath, building);
        QCOMPARE(f.Project()->m_fileList.GetGeneration(), nGeneration);
        QCOMPARE(ProjectEntries(*f.Project()), (QStringList{source, other}));
        // A refused file does not move up in the recent-file list. Opening it would have put it at
        // index 0.
        QCOMPARE(f.RecentIndex(other), 1);

        // Sources still open during a build.
        QVERIFY(g_pApp->OpenDocumentFile(source));
        ProcessEvents();
        QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(1));
    }
    // Once the build has ended the same path opens the project.
    f.FileOpen(other);
    QCOMPARE(f.Project()->m_strPath, other);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectCommandsTest::newTypeText_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("bMain");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("class in a package") << "com.acme" << int(JavaTypeKind::Class) << false
                                        << QByteArray("package com.acme;\n\npublic class T {\n}\n");
    QTest::newRow("interface, default package")
        << "" << int(JavaTypeKind::Interface) << false << QByteArray("public interface T {\n}\n");
    QTest::newRow("record with main")
        << "a" << int(JavaTypeKind::Record) << true
        << QByteArray("package a;\n\npublic record T() {\n  public static void main(String[] "
                      "args) {\n  }\n}\n");
    QTest::newRow("enum with main: the constants' end first")
        << "" << int(JavaTypeKind::Enum) << true
        << QByteArray("public enum T {\n  ;\n\n  public static void main(String[] args) {\n  "
                      "}\n}\n");
}

void ProjectCommandsTest::newTypeText()
{
    QFETCH(QString, package);
    QFETCH(int, kind);
    QFETCH(bool, bMain);
    QFETCH(QByteArray, text);
    QCOMPARE(
        NewTypeText(package, QStringLiteral("T"), JavaTypeKind(kind), bMain, QStringLiteral("  ")),
        text);
    // Names javac takes, and names it does not.
    for (const char* pszName : {"Task", "_x", "$y", "\u00c4rger", "a1"})
        QVERIFY2(IsJavaIdentifier(QString::fromUtf8(pszName)), pszName);
    for (const char* pszName : {"", "1a", "class", "a-b", "a b", "a.b", "record", "_"})
        QVERIFY2(!IsJavaIdentifier(QString::fromUtf8(pszName)), pszName);
    QVERIFY(IsJavaPackageName(QString()));
    QVERIFY(IsJavaPackageName(QStringLiteral("com.example.todo")));
    for (const char* pszPackage : {"com..x", ".com", "com.", "com.int", "com/x"})
        QVERIFY2(!IsJavaPackageName(QString::fromUtf8(pszPackage)), pszPackage);
}

void ProjectCommandsTest::newClassInANewPackage()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString main = WriteFile(f.Path(QStringLiteral("src/com/example/todo/Main.java")),
                                   "package com.example.todo;\n\npublic class Main {\n    "
                                   "public static void main(String[] args) {\n        new "
                                   "com.example.model.Task().toString();\n    }\n}\n");
    f.AddFile(main);
    f.FocusTree();
    f.Select(QStringLiteral("Main.java"));
    QVERIFY(f.app.IsEnabled(ID_FILE_NEW_CLASS));

    // Proposed: the selected source's package. A name javac would refuse keeps the
    // dialog open with a word on it.
    QString proposed;
    bool bRefused = false;
    f.app.Prompts().AnswerMessage(IDOK);
    f.app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& newClass = dynamic_cast<CNewClassDlg&>(dialog);
        proposed = newClass.m_editPackage->text();
        newClass.m_editName->setText(QStringLiteral("class"));
        dialog.setResult(-1);
        dialog.accept();
        bRefused = dialog.result() == -1;
        newClass.m_editPackage->setText(QStringLiteral("com.example.model"));
        newClass.m_editName->setText(QStringLiteral("Task"));
        newClass.m_comboKind->setCurrentIndex(int(JavaTypeKind::Class));
        newClass.m_checkMain->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    f.app.Command(ID_FILE_NEW_CLASS);
    QCOMPARE(proposed, QStringLiteral("com.example.todo"));
    QVERIFY(bRefused);

    // The folder under the source root, the file, the project's entry, its editor.
    const QString task = f.Path(QStringLiteral("src/com/example/model/Task.java"));
    const QString indent(g_pApp->m_nTabWidth, u' ');
    QCOMPARE(ReadFile(task),
             NewTypeText(QStringLiteral("com.example.model"), QStringLiteral("Task"),
                         JavaTypeKind::Class, true, indent));
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{task, main}));
    QVERIFY(g_pMainFrame->MDIGetActive());
    QCOMPARE(g_pMainFrame->MDIGetActive()->GetActiveDocument()->GetPathName(), task);

    // From its editor the next one is proposed in its package; one of the same name is
    // not written over.
    f.app.Prompts().AnswerMessage(IDOK);
    f.app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& newClass = dynamic_cast<CNewClassDlg&>(dialog);
        proposed = newClass.m_editPackage->text();
        newClass.m_editName->setText(QStringLiteral("Task"));
        dialog.accept();
        return dialog.result();
    });
    g_pMainFrame->MDIGetActive()->GetActiveView()->GetWnd()->setFocus();
    ProcessEvents();
    const QByteArray before = ReadFile(task);
    f.app.Command(ID_FILE_NEW_CLASS);
    QCOMPARE(proposed, QStringLiteral("com.example.model"));
    QVERIFY(f.app.Prompts().MessageTexts().last().contains(QStringLiteral("is there already")));
    QCOMPARE(ReadFile(task), before);
    QVERIFY(f.app.Prompts().unexpected.empty());

    // The program compiles as it is, from its source root.
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    QVERIFY(!javac.isEmpty());
    QProcess compile;
    compile.setWorkingDirectory(f.Path(QStringLiteral("src")));
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.start(javac, {QStringLiteral("com/example/todo/Main.java")});
    QVERIFY(compile.waitForFinished(120000));
    QVERIFY2(compile.exitCode() == 0, compile.readAll().constData());
}

void ProjectCommandsTest::offerToAddASavedSource()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString main =
        WriteFile(f.Path(QStringLiteral("src/p/Main.java")), "package p;\nclass Main {}\n");
    f.AddFile(main);
    auto* pOffer = g_pMainFrame->findChild<CSavedSourceOffer*>();
    QVERIFY(pOffer);
    const auto saveNewAs = [&f](const QString& path) {
        f.app.Command(ID_FILE_NEW);
        ProcessEvents();
        CMDIChildWnd* pChild = g_pMainFrame->MDIGetActive();
        auto* pView = pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
        QVERIFY(pView);
        pView->setText(QStringLiteral("class X {}\n"));
        f.app.CommandWithFile(ID_FILE_SAVE_AS, path);
        ProcessEvents();
    };

    // Saved in a new package's folder of the project: offered, without a question; Add
    // puts it in the project.
    const QString added = f.Path(QStringLiteral("src/q/Added.java"));
    QVERIFY(QDir().mkpath(f.Path(QStringLiteral("src/q"))));
    saveNewAs(added);
    QCOMPARE(pOffer->OfferedPath(), added);
    QVERIFY(!pOffer->Note()->isHidden());
    QVERIFY(pOffer->Note()->findChild<QLabel*>()->text().contains(
        QStringLiteral("Added.java is in the project's folders")));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADD_SAVED));
    f.app.Command(ID_PROJECT_ADD_SAVED);
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{added, main}));
    QVERIFY(pOffer->Note()->isHidden());
    // Saved again in the project: nothing to offer.
    QVERIFY(g_pMainFrame->MDIGetActive()->GetActiveDocument()->DoFileSave());
    ProcessEvents();
    QVERIFY(pOffer->OfferedPath().isEmpty());

    // Outside the project's folders, or not a Java source: not offered.
    QTemporaryDir elsewhere;
    saveNewAs(elsewhere.filePath(QStringLiteral("Far.java")));
    saveNewAs(f.Path(QStringLiteral("notes.txt")));
    QVERIFY(pOffer->OfferedPath().isEmpty());
    QVERIFY(pOffer->Note()->isHidden());

    // Dismissed: not offered again for that file; withdrawn when the project closes.
    const QString dismissed = f.Path(QStringLiteral("src/p/Later.java"));
    saveNewAs(dismissed);
    QCOMPARE(pOffer->OfferedPath(), dismissed);
    pOffer->OnDismiss();
    QVERIFY(pOffer->Note()->isHidden());
    QVERIFY(g_pMainFrame->MDIGetActive()->GetActiveDocument()->DoFileSave());
    ProcessEvents();
    QVERIFY(pOffer->OfferedPath().isEmpty());
    saveNewAs(f.Path(QStringLiteral("src/p/Other.java")));
    QVERIFY(!pOffer->OfferedPath().isEmpty());
    f.Project()->m_bOpen = FALSE;
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_ADD_SAVED));
    QVERIFY(pOffer->Note()->isHidden());
    f.Project()->m_bOpen = TRUE;

    // The folders: the project file's, its files', and its sources' roots.
    const QString root = elsewhere.filePath(QStringLiteral("src/"));
    f.AddFile(WriteFile(root + QStringLiteral("a/b/C.java"), "package a.b;\nclass C {}\n"));
    QVERIFY(CSavedSourceOffer::IsInProjectFolders(*f.Project(), root + QStringLiteral("d/E.java")));
    QVERIFY(CSavedSourceOffer::IsInProjectFolders(*f.Project(), f.Path(QStringLiteral("E.java"))));
    QVERIFY(!CSavedSourceOffer::IsInProjectFolders(*f.Project(),
                                                   elsewhere.filePath(QStringLiteral("E.java"))));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after the class.
QTEST_MAIN(ProjectCommandsTest)
#include "tst_projectcommands.moc"
