// The project tree: its items, pictures, lines and order, its commands through the main
// window's routing, the double click and the right button's menu.

#include "TestSupport.h"

#include "build/BuildState.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectTreeItem.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CMDIChildWnd.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"
#include "project/ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace
{

// The answers PictureOf can give. NoPicture stands for an image index that matches none of the
// tree's four pictures, so an item with an unknown index fails a comparison instead of passing as
// a plain file.
enum Picture { NoPicture, Root, File, MainClass, MainHTML };

// Resets the popup hook whatever the test does.
struct PopupHook {
    // The hook is one static slot. Two of these alive together would overwrite each other, and the
    // first to be destroyed would clear the slot for both, so a test keeps a single one.
    explicit PopupHook(std::function<void(QMenu*)> hook)
    {
        CCommandBars::s_popupHook = std::move(hook);
    }
    // Runs also when a failed QVERIFY or QCOMPARE returns early from the test. Without it the slot
    // would keep a lambda that refers to locals of a function already left.
    ~PopupHook() { CCommandBars::s_popupHook = nullptr; }
};

// A double click as the window system delivers it: press, release, double click,
// release. (QTest's double click alone lacks the first press, which selects.)
void DoubleClick(QWidget* pWidget, const QPoint& pos)
{
    QTest::mouseClick(pWidget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(pWidget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(pWidget, Qt::LeftButton, {}, pos);
    ProcessEvents();
}

// Translates the image index into a name by comparing it with the indices the tree itself holds,
// so no test depends on their numbers. The first match wins, which means the four indices have to
// differ for the answer to be right.
Picture PictureOf(const CProjectView* pTree, const QTreeWidgetItem* pItem)
{
    const int nImage = pTree->GetItemImage(pItem);
    if (nImage == pTree->m_nImageRoot)
        return Root;
    if (nImage == pTree->m_nImageFile)
        return File;
    if (nImage == pTree->m_nImageMainClass)
        return MainClass;
    if (nImage == pTree->m_nImageMainHTML)
        return MainHTML;
    return NoPicture;
}

// Does the branch area to the left of an item hold any pixel other than the background?
bool BranchAreaHasInk(CProjectView* pTree, const QTreeWidgetItem* pItem)
{
    // The rectangle of an item in the first column starts after its indentation. The columns from
    // 0 up to its left edge are therefore where the tree draws its branch lines.
    const QRect itemRect = pTree->visualItemRect(pItem);
    // grab() renders the viewport without reading the screen. The item's rectangle is in viewport
    // coordinates and is used below as pixel positions, which fits a device pixel ratio of 1.
    const QImage image = pTree->viewport()->grab().toImage();
    const QRgb background = pTree->palette().color(QPalette::Base).rgb();
    // An item that starts at column 0 has no branch area: the loop then looks at nothing and the
    // answer is false.
    for (int x = 0; x < itemRect.left(); ++x) {
        for (int y = itemRect.top(); y <= itemRect.bottom(); ++y) {
            if (image.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

} // namespace

// addColumn, the data rows and QFETCH carry the value in a QVariant, which needs the type declared
// to Qt. The macro has to stand outside the namespace and ahead of the first use as a column.
Q_DECLARE_METATYPE(Picture)

class ProjectTreeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. The flag is global and
    // outlives the fixture, so a test that stopped during a pretended build would otherwise leave
    // commands disabled for the tests after it.
    void cleanup() { g_buildState.m_bBuilding = false; }

    void picturesLoad();
    void sortsIgnoringCase_data();
    void sortsIgnoringCase();
    void picturesFollowTheMainNames_data();
    void picturesFollowTheMainNames();
    void linesOnExactlyWhileThereAreFiles();
    void addFileRefusals();
    void addFileCreatesAMissingFile();
    void addSeveralFilesAtOnce();
    void addFolder();
    void filesOfAFolder();
    void folderLabels_data();
    void folderLabels();
    void sameNamesShowTheirFolders();
    void deleteFileClearsMainNamesIgnoringCase_data();
    void deleteFileClearsMainNamesIgnoringCase();
    void choosingTheMainFileTwiceClearsIt_data();
    void choosingTheMainFileTwiceClearsIt();
    void updateHandlers_data();
    void updateHandlers();
    void commandsFollowTheActiveView();
    void doubleClick();
    void doubleClickOnAProjectEntry();
    void rightButtonPressSelectsAndShowsTheMenu();
    void closingEmptiesTheTree();
    void treeOfAProjectOfItsOwn();
    void keyboardReachesAndWorksTheTree();
    void commandsFromAnEditor();
    void byPackage();
};

void ProjectTreeTest::picturesLoad()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const CProjectView* pTree = f.Tree();
    for (int nImage : {pTree->m_nImageRoot, pTree->m_nImageFile, pTree->m_nImageMainClass,
                       pTree->m_nImageMainHTML}) {
        const QIcon& icon = pTree->m_imageList.at(nImage);
        QVERIFY(!icon.isNull());
        // The same picture when selected: no tinting by the style.
        QCOMPARE(icon.pixmap(16, QIcon::Selected).toImage(),
                 icon.pixmap(16, QIcon::Normal).toImage());
    }
    // The root carries its own picture and the project's name as its text, here without any
    // extension.
    QCOMPARE(PictureOf(f.Tree(), pTree->GetRootItem()), Root);
    QCOMPARE(pTree->GetRootItem()->text(0), QStringLiteral("Demo"));
    // Compared with the font object the application holds and not with a fixed family or size, so
    // the check does not depend on the fonts of the machine.
    QCOMPARE(pTree->font(), *g_pApp->m_fontTree.GetSafeHandle());
}

void ProjectTreeTest::sortsIgnoringCase_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("shown");
    // Plain character order would put both capitals first: Beta, Zeta, alpha, gamma. The expected
    // order shows that case is ignored.
    QTest::newRow("capitals sort among small letters")
        << QStringList{"Zeta.java", "alpha.java", "Beta.java", "gamma.html"}
        << QStringList{"alpha.java", "Beta.java", "gamma.html", "Zeta.java"};
    // b and B count as the same name, so html before JAVA decides. In plain character order B.html
    // would even come ahead of a.jav.
    QTest::newRow("extension decides after equal names")
        << QStringList{"b.JAVA", "B.html", "a.jav"} << QStringList{"a.jav", "B.html", "b.JAVA"};
    // Sorted by full path the order would be a/c.java, m/B.htm, z/A.java. The expected one follows
    // the file names alone.
    QTest::newRow("directories do not count") << QStringList{"z/A.java", "a/c.java", "m/B.htm"}
                                              << QStringList{"A.java", "B.htm", "c.java"};
}

void ProjectTreeTest::sortsIgnoringCase()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    for (const QString& name : added)
        f.AddFile(WriteFile(f.Path(name), QByteArray()));
    // Items added one by one, and the tree rebuilt from the list, both sorted.
    QCOMPARE(f.ItemTexts(), shown);
    // With nullptr no view is left out as the sender, so the tree takes part and builds its items
    // again from the list.
    f.Project()->UpdateAllViews(nullptr);
    QCOMPARE(f.ItemTexts(), shown);
    // A new QTreeWidgetItem starts collapsed. The rebuild has to expand the root again or the
    // files would be hidden after each update.
    QVERIFY(f.Tree()->GetRootItem()->isExpanded());
    // The list keeps its own order: the last added first.
    QCOMPARE(SplitPath(f.Project()->m_fileList.GetAt(f.Project()->m_fileList.GetHeadPosition()))
                 .NameWithExt(),
             SplitPath(added.last()).NameWithExt());
}

void ProjectTreeTest::picturesFollowTheMainNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QString>("mainHTML");
    QTest::addColumn<Picture>("picture");
    // Taken together the rows describe one rule: an entry ending in .java, in any case, is
    // compared with the main class, and an entry with any other ending is compared with the main
    // page. Neither kind is looked up under the other name.
    QTest::newRow("main class") << "Hello.java"
                                << "Hello.java"
                                << "" << MainClass;
    QTest::newRow("main class in other case") << "HELLO.java"
                                              << "hello.Java"
                                              << "" << MainClass;
    QTest::newRow("extension in capitals") << "Hello.JAVA"
                                           << "Hello.java"
                                           << "" << MainClass;
    QTest::newRow("not the main class") << "Util.java"
                                        << "Hello.java"
                                        << "" << File;
    // The name matches the main class letter for letter and still gets the plain picture, because
    // the ending is not .java.
    QTest::newRow(".jav is no class") << "Hello.jav"
                                      << "Hello.jav"
                                      << "" << File;
    // The reverse case: a .java entry is not compared with the main page, even when the names are
    // equal.
    QTest::newRow("a source is never the page") << "Page.java"
                                                << ""
                                                << "Page.java" << File;
    QTest::newRow("main page") << "index.html"
                               << ""
                               << "INDEX.html" << MainHTML;
    QTest::newRow("main page .htm") << "index.htm"
                                    << ""
                                    << "index.htm" << MainHTML;
    QTest::newRow("page is never the class") << "index.html"
                                             << "index.html"
                                             << "" << File;
    QTest::newRow("not the main page") << "other.html"
                                       << ""
                                       << "index.html" << File;
    // .jav falls on the page's side of the rule, since anything but .java is compared with the
    // main page.
    QTest::newRow(".jav as the page") << "Hello.jav"
                                      << ""
                                      << "hello.jav" << MainHTML;
    // Both names match here, and the page's picture wins because the entry does not end in .java.
    QTest::newRow("no extension") << "README"
                                  << "README"
                                  << "readme" << MainHTML;
}

void ProjectTreeTest::picturesFollowTheMainNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mainClass);
    QFETCH(QString, mainHTML);
    QFETCH(Picture, picture);
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    // Other.java merely gives the project something to open with. The file under test is left out,
    // so that its item is created by the later add, when the main names are already known.
    f.OpenProjectFile({f.Path(QStringLiteral("Other.java"))}, mainClass, mainHTML);
    // Added after the main names were set, and shown again by a rebuild.
    f.AddFile(f.Path(fileName));
    QCOMPARE(PictureOf(f.Tree(), f.Item(fileName)), picture);
    // Adding an item and rebuilding the tree are two ways to the same picture. The second
    // comparison catches a difference between them.
    f.Project()->UpdateAllViews(nullptr);
    QCOMPARE(PictureOf(f.Tree(), f.Item(fileName)), picture);
    QCOMPARE(PictureOf(f.Tree(), f.Tree()->GetRootItem()), Root);
}

void ProjectTreeTest::linesOnExactlyWhileThereAreFiles()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    // A new project shows its root and no files, so there is nothing for a line to connect.
    QVERIFY(!f.Tree()->HasLines());
    QCOMPARE(f.Tree()->GetRootItem()->childCount(), 0);

    f.AddFile(f.Path(QStringLiteral("A.java")));
    QVERIFY(f.Tree()->HasLines());
    f.AddFile(f.Path(QStringLiteral("B.java")));
    QVERIFY(f.Tree()->HasLines());
    // The drawn lines are checked besides the flag. That takes a tree of known size that is shown,
    // so the items have rectangles in the viewport.
    f.Tree()->resize(200, 200);
    f.Tree()->show();
    QVERIFY(BranchAreaHasInk(f.Tree(), f.Item(QStringLiteral("A.java"))));
    QVERIFY(BranchAreaHasInk(f.Tree(), f.Item(QStringLiteral("B.java"))));

    f.Select(QStringLiteral("A.java"));
    f.app.Command(ID_PROJECT_DELETEFILE);
    // One file is left, so the lines stay. They go with the last file, not with the first
    // deletion.
    QVERIFY(f.Tree()->HasLines());
    f.Select(QStringLiteral("B.java"));
    f.app.Command(ID_PROJECT_DELETEFILE);
    QVERIFY(!f.Tree()->HasLines());
    // The root stays, alone.
    QCOMPARE(f.Tree()->topLevelItemCount(), 1);
    QCOMPARE(f.Tree()->GetRootItem()->childCount(), 0);
    QVERIFY(f.Project()->m_fileList.IsEmpty());
    // The file on disk stays.
    QVERIFY(QFileInfo::exists(f.Path(QStringLiteral("B.java"))));

    // A project read with files has them at once.
    f.OpenProjectFile({f.Path(QStringLiteral("A.java"))}, QString(), QString());
    QVERIFY(f.Tree()->HasLines());
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::addFileRefusals()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString path = f.Path(QStringLiteral("Hello.java"));
    f.AddFile(path);
    // This refers into the list of recorded prompts and is read before the next command. A later
    // prompt adds an entry, which may move the ones already there.
    const CScriptedPrompts::Asked& dialog = f.app.Prompts().asked.back();
    QCOMPARE(dialog.kind, CScriptedPrompts::Asked::File);
    QCOMPARE(dialog.text, QStringLiteral("Add File"));
    QVERIFY(dialog.file.bOpenFileDialog);
    QCOMPARE(dialog.file.defExt, QStringLiteral("java"));
    // The whole value is compared, so a flag added or dropped by accident fails the test too.
    QCOMPARE(dialog.file.flags, UINT(0x2206));
    // The filter has the form MFC expects: a description and a pattern in turn, separated by bars,
    // with a double bar at the end.
    QCOMPARE(dialog.file.filter,
             QStringLiteral("Java Files (*.java)|*.java|HTML Files (*.html)|*.html|"
                            "All Files (*.*)|*.*||"));
    // The first add modified the project. The flag is cleared here so that the checks below show
    // whether a refused add sets it again.
    f.Project()->SetModifiedFlag(FALSE);

    // The same path again.
    f.AddFile(path);
    QCOMPARE(f.app.Prompts().MessageTexts().last(),
             QStringLiteral("This file already in the project !!!"));
    QCOMPARE(f.app.Prompts().asked.back().nType, UINT(MB_OK | MB_ICONINFORMATION));
    // The duplicate is turned away before the list is touched: still one entry, and nothing to
    // save.
    QCOMPARE(f.Project()->m_fileList.GetCount(), 1);
    QVERIFY(!f.Project()->IsModified());

    // A path that differs only in case is another file.
    f.AddFile(f.Path(QStringLiteral("HELLO.java")));
    // Paths in the list are compared with regard to case, unlike the main names, which ignore it.
    // Both entries therefore exist side by side.
    QCOMPARE(f.Project()->m_fileList.GetCount(), 2);
    // The two names are equal for a sort that ignores case. The expected order has the one added
    // first in front.
    QCOMPARE(f.ItemTexts(), (QStringList{"Hello.java", "HELLO.java"}));

    // A file that cannot be created.
    f.Project()->SetModifiedFlag(FALSE);
    f.AddFile(f.Path(QStringLiteral("missing/dir/New.java")));
    // The folder missing/dir does not exist, so the file cannot be created. The entry must not get
    // into the list either, which is why the count stays at 2.
    QCOMPARE(f.app.Prompts().MessageTexts().last(), QStringLiteral("Error creating the file !!!"));
    QCOMPARE(f.Project()->m_fileList.GetCount(), 2);
    QVERIFY(!f.Project()->IsModified());

    // Cancel.
    f.app.Prompts().CancelFile();
    // The answer is set up before the command because the dialog opens and is answered inside it.
    f.app.Command(ID_PROJECT_ADDFILE);
    QCOMPARE(f.Project()->m_fileList.GetCount(), 2);
    QVERIFY(!f.Project()->IsModified());
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::addFileCreatesAMissingFile()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString existing = WriteFile(f.Path(QStringLiteral("Old.java")), "class Old {}\n");
    const QString fresh = f.Path(QStringLiteral("New.java"));
    f.AddFile(existing);
    f.AddFile(fresh);
    // The existing file keeps its content: adding creates a file that is missing but must not
    // truncate one that is there.
    QCOMPARE(ReadFile(existing), QByteArray("class Old {}\n"));
    QVERIFY(QFileInfo::exists(fresh));
    // A missing file is created empty, with nothing written into it.
    QCOMPARE(QFileInfo(fresh).size(), 0);
    QVERIFY(f.Project()->IsModified());
    // Each item holds the position of its own entry.
    QVERIFY(f.ItemOfPath(existing) == f.Item(QStringLiteral("Old.java")));
    QVERIFY(f.ItemOfPath(fresh) == f.Item(QStringLiteral("New.java")));
}

void ProjectTreeTest::addSeveralFilesAtOnce()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString old = WriteFile(f.Path("Old.java"), QByteArray());
    f.AddFile(old);
    const QString a = WriteFile(f.Path("a/A.java"), QByteArray());
    const QString b = WriteFile(f.Path("b/B.html"), QByteArray());
    // The dialog offers a multiple selection; the files chosen go to the head in the
    // order chosen, one already there is left out.
    f.app.Prompts().AnswerFiles({b, old, a});
    f.app.Command(ID_PROJECT_ADDFILE);
    QVERIFY(f.app.Prompts().asked.back().file.flags & OFN_ALLOWMULTISELECT);
    // The new files go in as one block ahead of the old entries. Chosen as b, old, a onto a list
    // holding old, they give b, a, old. Putting each at the head in turn would give a, b, old.
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{b, a, old}));
    // The tree sorts by name whatever the order in the list, so the two orders are checked apart.
    QCOMPARE(f.ItemTexts(), (QStringList{"A.java", "B.html", "Old.java"}));
    QVERIFY(f.Project()->IsModified());
    // Three files were chosen: a and b are new, old is the one left out. A mixed choice is
    // reported in the status line and not with a message box.
    QCOMPARE(f.app.Frame()->GetMessageText(),
             QStringLiteral("2 files added to the project; 1 were in it already."));
    // Each item still leads to its own entry.
    QVERIFY(f.ItemOfPath(a) == f.Item("A.java"));
    QVERIFY(f.ItemOfPath(old) == f.Item("Old.java"));

    // Now the case in which nothing chosen is new: the user gets a message, the three entries stay
    // as they are and the project must not become modified.
    f.Project()->SetModifiedFlag(FALSE);
    f.app.Prompts().AnswerFiles({a, b});
    f.app.Command(ID_PROJECT_ADDFILE);
    QCOMPARE(f.app.Prompts().MessageTexts(),
             QStringList{"These files are all in the project already."});
    QCOMPARE(f.Project()->m_fileList.GetCount(), 3);
    QVERIFY(!f.Project()->IsModified());
}

void ProjectTreeTest::addFolder()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString a = WriteFile(f.Path("course/week1/StdIn.java"), QByteArray());
    const QString b = WriteFile(f.Path("course/week2/StdIn.java"), QByteArray());
    const QString page = WriteFile(f.Path("course/index.html"), QByteArray());
    WriteFile(f.Path("course/notes.txt"), QByteArray());
    // One file of the folder is in the project beforehand, so the folder brings two new entries
    // and one that is skipped.
    f.AddFile(b);
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFOLDER));
    f.app.CommandWithFile(ID_PROJECT_ADDFOLDER, f.Path("course"));
    const CScriptedPrompts::Asked& dialog = f.app.Prompts().asked.back();
    QCOMPARE(dialog.text, QStringLiteral("Add Folder"));
    QVERIFY(dialog.file.bFolder);
    // The page and a go ahead of b, which keeps its place at the tail. notes.txt lies in the
    // folder as well and is left out for its ending.
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{page, a, b}));
    QCOMPARE(f.app.Frame()->GetMessageText(),
             QStringLiteral("2 files added to the project; 1 were in it already."));

    // A folder without any: said so, nothing added.
    QDir().mkpath(f.Path("empty/sub"));
    f.Project()->SetModifiedFlag(FALSE);
    f.app.CommandWithFile(ID_PROJECT_ADDFOLDER, f.Path("empty"));
    // The list holds exactly one message, so the successful add before it has shown none. The text
    // names the folder that was searched.
    QCOMPARE(f.app.Prompts().MessageTexts(),
             QStringList{AfxLoadString(IDS_FOLDER_HAS_NO_FILES).arg(f.Path("empty"))});
    QCOMPARE(f.Project()->m_fileList.GetCount(), 3);
    QVERIFY(!f.Project()->IsModified());
    // Not while a build runs, as Add File.
    const BuildInProgress building;
    // The same folder command was enabled before the guard was created. The guard lives until the
    // end of the function, so nothing after this point sees the normal state.
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_ADDFOLDER));
}

void ProjectTreeTest::filesOfAFolder()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Hidden files and folders are left out, as file managers leave them out.
    for (const char* name : {"A.java", "b.JAVA", "page.html", "PAGE2.HTML", "old.htm", "A.class",
                             "sub/deeper/C.java", ".hidden/D.java", "sub/.E.java"})
        WriteFile(root + "/" + name, QByteArray());
    // The folder link offers a second way to sub/deeper/C.java. The expected list has that file
    // once, under its real path, so linked folders are not entered.
    QVERIFY(QFile::link(root + "/sub", root + "/link"));           // a folder seen twice
    QVERIFY(QFile::link(root + "/A.java", root + "/Linked.java")); // a file, taken
    // A named pipe carries the right ending but is no regular file, and opening one for reading
    // can block. It must not show up in the result.
    QVERIFY(::mkfifo(QFile::encodeName(root + "/Pipe.java").constData(), 0600) == 0);
    // A folder with a source file's name must not be taken for a file.
    QDir().mkpath(root + "/folder.java");
    // The paths come in plain character order, capitals first: PAGE2.HTML stands ahead of b.JAVA.
    // This is not the order of the tree, which ignores case. The .htm and .class files are missing
    // from the result although the first is a page by content.
    QCOMPARE(ProjectFilesInFolder(root),
             (QStringList{root + "/A.java", root + "/Linked.java", root + "/PAGE2.HTML",
                          root + "/b.JAVA", root + "/page.html", root + "/sub/deeper/C.java"}));
    // A folder that does not exist gives an empty list, the same as one without matching files.
    QCOMPARE(ProjectFilesInFolder(root + "/missing"), QStringList());
}

void ProjectTreeTest::folderLabels_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("names of their own")
        << QStringList{"/c/w1/A.java", "/c/w2/B.java"} << QStringList{"", ""};
    // Labels are given to names that occur more than once. Main.java is alone with its name and
    // stays without, although it shares its folder with a StdIn.java.
    QTest::newRow("the last folder tells them apart")
        << QStringList{"/c/week1/StdIn.java", "/c/week2/StdIn.java", "/c/week2/Main.java"}
        << QStringList{"week1", "week2", ""};
    // Each path takes as many folders as it needs itself. src fits the first two, so these grow to
    // a/src and b/src, while lib is already unique with one.
    QTest::newRow("as many folders as it takes")
        << QStringList{"/a/src/X.java", "/b/src/X.java", "/c/lib/X.java"}
        << QStringList{"a/src", "b/src", "lib"};
    // The last folder is src for both. The shorter path has no further folder to add, so it shows
    // its start at the root, /src, against a/src.
    QTest::newRow("one folder inside the other")
        << QStringList{"/src/X.java", "/a/src/X.java"} << QStringList{"/src", "a/src"};
    // Names are compared with regard to case here, so these two need no label.
    QTest::newRow("names differing in case are different")
        << QStringList{"/p/Hello.java", "/p/HELLO.java"} << QStringList{"", ""};
    // A file directly in the root has no folder name. The slash itself serves as its label, since
    // an empty one would mean that the name is unique.
    QTest::newRow("at the root") << QStringList{"/X.java", "/a/X.java"} << QStringList{"/", "a"};
}

void ProjectTreeTest::folderLabels()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, labels);
    // The labels come back in the order of the paths, one for each, with an empty string where
    // none is needed.
    QCOMPARE(DistinguishingFolders(paths), labels);
}

void ProjectTreeTest::sameNamesShowTheirFolders()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString week1 = WriteFile(f.Path("week1/StdIn.java"), QByteArray());
    const QString week2 = WriteFile(f.Path("week2/StdIn.java"), QByteArray());
    const QString main = WriteFile(f.Path("week2/Main.java"), QByteArray());
    f.AddFile(week1);
    f.AddFile(main);
    QCOMPARE(f.ItemTexts(), (QStringList{"Main.java", "StdIn.java"}));
    // The second entry of that name: both show their folder.
    f.AddFile(week2);
    // The first StdIn.java was shown without a folder until now. Adding the second has to change
    // the text of an item that already exists, not just that of the new one.
    const QStringList labelled{"Main.java", "StdIn.java (week1)", "StdIn.java (week2)"};
    QCOMPARE(f.ItemTexts(), labelled);
    f.Project()->UpdateAllViews(nullptr);
    QCOMPARE(f.ItemTexts(), labelled);
    // Every entry shows its full path as its tooltip.
    for (const QString& path : {week1, week2, main})
        QCOMPARE(f.ItemOfPath(path)->toolTip(0), path);

    // The main class is the name, not the label: both entries of it show the picture.
    f.Select("StdIn.java (week1)");
    // The text of this item ends in (week1) and not in .java. The command is still enabled, so the
    // ending is taken from the entry and not from the label.
    QVERIFY(f.app.IsEnabled(ID_PROJECT_MAINCLASS));
    // Setting the main class rebuilds the tree and replaces its items. They are looked up again by
    // path afterwards, and pointers taken before must not be used.
    f.app.Command(ID_PROJECT_MAINCLASS);
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("StdIn.java"));
    QCOMPARE(PictureOf(f.Tree(), f.ItemOfPath(week1)), MainClass);
    QCOMPARE(PictureOf(f.Tree(), f.ItemOfPath(week2)), MainClass);
    // Deleting one: the other is alone with its name again.
    f.Tree()->setCurrentItem(f.ItemOfPath(week2));
    f.app.Command(ID_PROJECT_DELETEFILE);
    QCOMPARE(f.ItemTexts(), (QStringList{"Main.java", "StdIn.java"}));
    // Entries go in at the head, so adding week1, main, week2 made the list week2, main, week1.
    // Without week2 the other two keep their order.
    QCOMPARE(ProjectEntries(*f.Project()), (QStringList{main, week1}));
}

void ProjectTreeTest::deleteFileClearsMainNamesIgnoringCase_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("mainClass");
    QTest::addColumn<QString>("mainHTML");
    QTest::addColumn<QString>("mainClassAfter");
    QTest::addColumn<QString>("mainHTMLAfter");
    QTest::addColumn<Picture>("keptPicture");
    // The main class is stored as a bare name without a folder. Deleting two/Hello.java clears
    // HELLO.java although one/Hello.java has the same name and stays in the project.
    QTest::newRow("same name, the head deleted") << "one/Hello.java"
                                                 << "two/Hello.java"
                                                 << "HELLO.java"
                                                 << ""
                                                 << ""
                                                 << "" << MainClass;
    QTest::newRow("same name, the tail deleted") << "two/Hello.java"
                                                 << "one/Hello.java"
                                                 << "hello.JAVA"
                                                 << ""
                                                 << ""
                                                 << "" << MainClass;
    // Index.html is matched against INDEX.HTML and cleared, while the main class, which does not
    // match, is left alone.
    QTest::newRow("main page in other case") << "one/index.html"
                                             << "two/INDEX.HTML"
                                             << "Hello.java"
                                             << "Index.html"
                                             << "Hello.java"
                                             << "" << MainHTML;
    // Util.java matches neither name, so both stay. The main page is kept even though no
    // index.html is in this project: deleting compares names and does not check the list.
    QTest::newRow("another file") << "one/Hello.java"
                                  << "two/Util.java"
                                  << "Hello.java"
                                  << "index.html"
                                  << "Hello.java"
                                  << "index.html" << MainClass;
}

void ProjectTreeTest::deleteFileClearsMainNamesIgnoringCase()
{
    QFETCH(QString, kept);
    QFETCH(QString, deleted);
    QFETCH(QString, mainClass);
    QFETCH(QString, mainHTML);
    QFETCH(QString, mainClassAfter);
    QFETCH(QString, mainHTMLAfter);
    QFETCH(Picture, keptPicture);
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString keptPath = f.Path(kept);
    const QString deletedPath = f.Path(deleted);
    f.OpenProjectFile({keptPath, deletedPath}, mainClass, mainHTML);
    // Opening must leave the project unmodified, otherwise the check after the deletion would
    // prove nothing.
    QVERIFY(!f.Project()->IsModified());
    // Selected by path, because in two of the rows both files have the same name and a name alone
    // would not tell them apart.
    f.Tree()->setCurrentItem(f.ItemOfPath(deletedPath));
    f.app.Command(ID_PROJECT_DELETEFILE);

    QCOMPARE(f.Project()->m_strMainClass, mainClassAfter);
    QCOMPARE(f.Project()->m_strMainHTML, mainHTMLAfter);
    QCOMPARE(f.Project()->m_fileList.GetCount(), 1);
    QCOMPARE(f.Project()->m_fileList.GetAt(f.Project()->m_fileList.GetHeadPosition()), keptPath);
    QVERIFY(f.Project()->IsModified());
    // No rebuild: the other item keeps its picture.
    QCOMPARE(f.Tree()->GetRootItem()->childCount(), 1);
    QCOMPARE(PictureOf(f.Tree(), f.ItemOfPath(keptPath)), keptPicture);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::choosingTheMainFileTwiceClearsIt_data()
{
    QTest::addColumn<UINT>("nID");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Picture>("picture");
    // The casts give the row the exact type of the UINT column. Qt Test compares the types and
    // rejects a plain int.
    QTest::newRow("main class") << UINT(ID_PROJECT_MAINCLASS) << "Hello.java" << MainClass;
    QTest::newRow("main HTML") << UINT(ID_PROJECT_MAINHTML) << "index.html" << MainHTML;
}

void ProjectTreeTest::choosingTheMainFileTwiceClearsIt()
{
    QFETCH(UINT, nID);
    QFETCH(QString, fileName);
    QFETCH(Picture, picture);
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    // The two further files give each command another candidate of its own kind in the list.
    f.OpenProjectFile({f.Path(fileName), f.Path(QStringLiteral("Other.java")),
                       f.Path(QStringLiteral("other.html"))},
                      QString(), QString());
    // Both branches name members of the same type, so this binds to the project's own string
    // without a copy. The comparisons below see its value at that moment, after each command.
    const QString& member =
        nID == ID_PROJECT_MAINCLASS ? f.Project()->m_strMainClass : f.Project()->m_strMainHTML;

    f.Select(fileName);
    f.app.Command(nID);
    QCOMPARE(member, fileName);
    QVERIFY(f.Project()->IsModified());
    QCOMPARE(PictureOf(f.Tree(), f.Item(fileName)), picture);
    // The rebuild starts from nothing: no item is selected any more.
    QVERIFY(!f.Tree()->GetSelectedItem());

    f.Project()->SetModifiedFlag(FALSE);
    // The rebuild has dropped the selection, so the file must be selected again or the second
    // command would have nothing to work on.
    f.Select(fileName);
    f.app.Command(nID);
    // Choosing the file that is already the main one works as a switch: the name becomes empty,
    // which is a change to save like any other.
    QCOMPARE(member, QString());
    QVERIFY(f.Project()->IsModified());
    QCOMPARE(PictureOf(f.Tree(), f.Item(fileName)), File);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::updateHandlers_data()
{
    QTest::addColumn<bool>("bOpen");
    QTest::addColumn<bool>("bBuilding");
    QTest::addColumn<QString>("selected"); // "" the root, "-" nothing
    QTest::addColumn<bool>("bAdd");
    QTest::addColumn<bool>("bDelete");
    QTest::addColumn<bool>("bMainClass");
    QTest::addColumn<bool>("bMainHTML");
    QTest::newRow("no project") << false << false << "-" << false << false << false << false;
    // Adding needs an open project but no selection. The other three commands work on a selected
    // file.
    QTest::newRow("nothing selected") << true << false << "-" << true << false << false << false;
    QTest::newRow("root") << true << false << "" << true << false << false << false;
    QTest::newRow(".java") << true << false << "Hello.java" << true << true << true << false;
    QTest::newRow(".JAVA") << true << false << "Caps.JAVA" << true << true << true << false;
    QTest::newRow(".jav") << true << false << "Short.jav" << true << true << false << false;
    // The whole ending is compared: .javax begins with .java and is still no class.
    QTest::newRow(".javax") << true << false << "Long.javax" << true << true << false << false;
    QTest::newRow(".html") << true << false << "index.html" << true << true << false << true;
    QTest::newRow(".HTML") << true << false << "CAPS.HTML" << true << true << false << true;
    // A .htm file cannot be chosen as the main page by command, although it gets the page's
    // picture when the project already names it.
    QTest::newRow(".htm") << true << false << "page.htm" << true << true << false << false;
    QTest::newRow("no extension") << true << false << "Makefile" << true << true << false << false;
    // A build blocks adding, deleting and choosing the main class.
    QTest::newRow("building, .java")
        << true << true << "Hello.java" << false << false << false << false;
    // Choosing the main page is the exception and stays available during a build.
    QTest::newRow("building, .html")
        << true << true << "index.html" << false << false << false << true;
    QTest::newRow("building, root") << true << true << "" << false << false << false << false;
}

void ProjectTreeTest::updateHandlers()
{
    QFETCH(bool, bOpen);
    QFETCH(bool, bBuilding);
    QFETCH(QString, selected);
    QFETCH(bool, bAdd);
    QFETCH(bool, bDelete);
    QFETCH(bool, bMainClass);
    QFETCH(bool, bMainHTML);
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    QStringList files;
    for (const char* name : {"Hello.java", "Caps.JAVA", "Short.jav", "Long.javax", "index.html",
                             "CAPS.HTML", "page.htm", "Makefile"})
        files << f.Path(QString::fromLatin1(name));
    // The project is opened in each row, also in the one that closes it again. That row therefore
    // tests a tree that had been filled.
    f.OpenProjectFile(files, QString(), QString());
    if (!bOpen)
        f.app.Command(ID_PROJECT_CLOSE);
    // Clearing the current item leaves the tree without a selection. An empty string goes to
    // Select and stands for the root, so the two cases need different marks in the table.
    if (selected == QLatin1String("-"))
        f.Tree()->setCurrentItem(nullptr);
    else
        f.Select(selected);
    // Created after the selection is made and alive to the end of the function, so the checks
    // below all run under it. With false it stands for no build.
    const BuildInProgress build(bBuilding);
    // Makes sure the row's starting point was reached before the commands are judged by it.
    QCOMPARE(f.Tree()->GetSelectedItem() != nullptr, selected != QLatin1String("-"));
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_ADDFILE), bAdd);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_DELETEFILE), bDelete);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_MAINCLASS), bMainClass);
    QCOMPARE(f.app.IsEnabled(ID_PROJECT_MAINHTML), bMainHTML);
    // The menus show the same.
    g_pMainFrame->UpdateCmdUI();
    // The actions keep the state of their last update. The call before this one refreshes them,
    // without which they could still show the state from before the selection.
    QCOMPARE(g_pMainFrame->GetCommandAction(ID_PROJECT_DELETEFILE)->isEnabled(), bDelete);
    QCOMPARE(g_pMainFrame->GetCommandAction(ID_PROJECT_MAINHTML)->isEnabled(), bMainHTML);
}

void ProjectTreeTest::commandsFollowTheActiveView()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString source = WriteFile(f.Path(QStringLiteral("Hello.java")), "class Hello {}\n");
    f.OpenProjectFile({source}, QString(), QString());
    f.Select(QStringLiteral("Hello.java"));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_DELETEFILE));

    // The output pane takes the role of the active view from the tree.
    g_pMainFrame->ShowOutput();
    g_pMainFrame->GetOutputWnd()->setFocus();
    ProcessEvents();
    QVERIFY(g_pMainFrame->GetActiveView() != f.Tree());
    // The project is open and no build runs, yet Add File is off. The command is handled by the
    // tree, and the routing reaches it through the active view.
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_ADDFILE));
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_DELETEFILE));

    // A right click into the tree gives it back (the menu is looked at, not run).
    int nMenus = 0;
    // The hook receives the menu in place of the user. A popup menu that is really run waits for
    // input, and the test would hang.
    const PopupHook hook([&nMenus](QMenu*) { ++nMenus; });
    const QTreeWidgetItem* pItem = f.Item(QStringLiteral("Hello.java"));
    QTest::mousePress(f.Tree()->viewport(), Qt::RightButton, {},
                      f.Tree()->visualItemRect(pItem).center());
    QTest::mouseRelease(f.Tree()->viewport(), Qt::RightButton, {},
                        f.Tree()->visualItemRect(pItem).center());
    ProcessEvents();
    // One menu for one press and release together.
    QCOMPARE(nMenus, 1);
    QVERIFY(g_pMainFrame->GetActiveView() == f.Tree());
    QVERIFY(f.app.IsEnabled(ID_PROJECT_DELETEFILE));

    // An editor does not take it: the tree's commands stay with the tree.
    QVERIFY(g_pApp->OpenDocumentFile(source));
    ProcessEvents();
    QVERIFY(g_pMainFrame->MDIGetActive());
    // The focus goes into the editor for real, so the next checks show that focus in a document
    // window does not change which pane the main window regards as active.
    g_pMainFrame->MDIGetActive()->GetActiveView()->GetWnd()->setFocus();
    ProcessEvents();
    QVERIFY(g_pMainFrame->GetActiveView() == f.Tree());
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFILE));
}

void ProjectTreeTest::doubleClick()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString source = WriteFile(f.Path(QStringLiteral("Hello.java")), "class Hello {}\n");
    f.OpenProjectFile({source, f.Path(QStringLiteral("Util.java"))}, QString(), QString());
    // The height leaves room below the root and its two files. The double click into empty space
    // further down depends on it.
    f.Tree()->resize(300, 300);
    f.Tree()->show();
    ProcessEvents();
    QTreeWidgetItem* pRoot = f.Tree()->GetRootItem();

    // The root: nothing opens, and the root is not collapsed.
    DoubleClick(f.Tree()->viewport(), f.Tree()->visualItemRect(pRoot).center());
    ProcessEvents();
    // The root stands for the project and not for a file, so there is no editor window to open.
    QVERIFY(g_pMainFrame->MDIChildren().empty());
    // A QTreeWidget normally folds an item with children on a double click. The tree has to
    // suppress that, or the files would disappear.
    QVERIFY(pRoot->isExpanded());

    // A file: it opens in an editor.
    DoubleClick(f.Tree()->viewport(),
                f.Tree()->visualItemRect(f.Item(QStringLiteral("Hello.java"))).center());
    ProcessEvents();
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(1));
    QCOMPARE(g_pMainFrame->MDIGetActive()->GetActiveDocument()->GetPathName(), source);

    // Empty space below the items: the selected file, which is already open.
    QCOMPARE(f.Tree()->GetSelectedItem()->text(0), QStringLiteral("Hello.java"));
    // Five pixels above the lower edge is below the last item, so the click hits none and the tree
    // falls back on the selected file.
    DoubleClick(f.Tree()->viewport(), QPoint(5, f.Tree()->viewport()->height() - 5));
    ProcessEvents();
    // Still one window: a file that is open already is not opened a second time.
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(1));
    // In Qt an item can be the current one without being selected, so the selected state is asked
    // for separately.
    QVERIFY(f.Tree()->GetSelectedItem()->isSelected());
    QVERIFY(pRoot->isExpanded());
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::doubleClickOnAProjectEntry()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    // A complete project file with a main class of its own, which is then listed as an ordinary
    // entry of another project.
    const QString other = WriteFile(
        f.Path(QStringLiteral("Other.vesk")),
        ProjectBytes({f.Path(QStringLiteral("Inner.java"))}, QStringLiteral("Inner.java"), {}));
    f.OpenProjectFile({other, f.Path(QStringLiteral("A.java"))}, QString(), QString());
    f.Tree()->resize(300, 300);
    f.Tree()->show();
    ProcessEvents();
    // Modified: the switch asks first.
    f.Select(QStringLiteral("A.java"));
    // Choosing a main class modifies the open project, which is what makes the switch ask.
    f.app.Command(ID_PROJECT_MAINCLASS);
    // Set up before the double click because the question appears while that is handled. With No
    // the changes are dropped and the switch goes on.
    f.app.Prompts().AnswerMessage(IDNO);
    DoubleClick(f.Tree()->viewport(),
                f.Tree()->visualItemRect(f.Item(QStringLiteral("Other.vesk"))).center());
    ProcessEvents();
    // The entry replaced the open project: path, main class, root text and items all come from the
    // file that was double-clicked.
    QCOMPARE(f.Project()->m_strPath, other);
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("Inner.java"));
    QCOMPARE(f.Tree()->GetRootItem()->text(0), QStringLiteral("Other"));
    QCOMPARE(f.ItemTexts(), QStringList{"Inner.java"});
    // A project entry is opened as a project and not as text in an editor.
    QVERIFY(g_pMainFrame->MDIChildren().empty());
    // Exactly one message, the question about the modified project.
    QCOMPARE(f.app.Prompts().MessageTexts().size(), 1);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::rightButtonPressSelectsAndShowsTheMenu()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    f.OpenProjectFile({f.Path(QStringLiteral("Hello.java")), f.Path(QStringLiteral("index.html"))},
                      QString(), QString());
    f.Tree()->resize(300, 300);
    f.Tree()->show();
    ProcessEvents();

    QStringList texts;
    QList<bool> enabled;
    int nMenus = 0;
    bool bChooseMainClass = false;
    const PopupHook hook([&](QMenu* pMenu) {
        ++nMenus;
        texts.clear();
        enabled.clear();
        for (QAction* pAction : pMenu->actions()) {
            texts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
            enabled << pAction->isEnabled();
        }
        if (bChooseMainClass)
            pMenu->actions().constFirst()->trigger();
    });

    // On the press, before the release; the item under the cursor becomes the selected.
    const QPoint onHello = f.Tree()->visualItemRect(f.Item(QStringLiteral("Hello.java"))).center();
    QTest::mousePress(f.Tree()->viewport(), Qt::RightButton, {}, onHello);
    QCOMPARE(nMenus, 1);
    QCOMPARE(f.Tree()->GetSelectedItem()->text(0), QStringLiteral("Hello.java"));
    QCOMPARE(texts, (QStringList{"&Main Class", "Main HTML", "-", "N&ew Class...", "&Add File...",
                                 "Add F&older...", "&Delete File", "Re&name...",
                                 "Mo&ve to Package...", "-", "By &Package"}));
    QCOMPARE(enabled,
             (QList<bool>{true, false, true, true, true, true, true, true, true, true, true}));
    QTest::mouseRelease(f.Tree()->viewport(), Qt::RightButton, {}, onHello);
    // The window system's context-menu event that follows the press opens no second one.
    QContextMenuEvent mouseMenu(QContextMenuEvent::Mouse, onHello,
                                f.Tree()->viewport()->mapToGlobal(onHello));
    QCoreApplication::sendEvent(f.Tree()->viewport(), &mouseMenu);
    ProcessEvents();
    QCOMPARE(nMenus, 1);

    // Empty space: the selection stays, the menu shows.
    QTest::mousePress(f.Tree()->viewport(), Qt::RightButton, {},
                      QPoint(5, f.Tree()->viewport()->height() - 5));
    QCOMPARE(nMenus, 2);
    QCOMPARE(f.Tree()->GetSelectedItem()->text(0), QStringLiteral("Hello.java"));
    QVERIFY(f.Tree()->GetSelectedItem()->isSelected());

    // The root.
    QTest::mousePress(f.Tree()->viewport(), Qt::RightButton, {},
                      f.Tree()->visualItemRect(f.Tree()->GetRootItem()).center());
    QCOMPARE(enabled,
             (QList<bool>{false, false, true, true, true, true, false, false, false, true, true}));

    // The chosen command goes through the routing to the tree.
    bChooseMainClass = true;
    QTest::mousePress(f.Tree()->viewport(), Qt::RightButton, {}, onHello);
    ProcessEvents();
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("Hello.java"));

    // The menu key.
    bChooseMainClass = false;
    f.Select(QStringLiteral("index.html"));
    QContextMenuEvent keyMenu(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              f.Tree()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(f.Tree(), &keyMenu);
    QCOMPARE(nMenus, 5);
    // Rename and Move are for Java sources.
    QCOMPARE(enabled,
             (QList<bool>{false, true, true, true, true, true, true, false, false, true, true}));
}

void ProjectTreeTest::closingEmptiesTheTree()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    f.OpenProjectFile({f.Path(QStringLiteral("Hello.java"))}, QString(), QString());
    QCOMPARE(f.Tree()->topLevelItemCount(), 1);
    f.app.Command(ID_PROJECT_CLOSE);
    // Closing takes the root away as well. Deleting the last file, in contrast, leaves the root
    // standing.
    QCOMPARE(f.Tree()->topLevelItemCount(), 0);
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::treeOfAProjectOfItsOwn()
{
    // No application: the tree shows the document it is a view of, and what the project
    // says has changed.
    RegisterResourceStrings();
    QTemporaryDir dir;
    const QString main = WriteFile(dir.filePath(QStringLiteral("a/Main.java")), "");
    const QString util = WriteFile(dir.filePath(QStringLiteral("b/Util.java")), "");
    const QString page = dir.filePath(QStringLiteral("page.html"));
    // The main names are written in another case than the files, main.java for Main.java and
    // PAGE.html for page.html, so the picture checks below also cover the comparison that ignores
    // case.
    const QString path = WriteFile(
        dir.filePath(QStringLiteral("Own.vesk")),
        ProjectBytes({util, main}, QStringLiteral("main.java"), QStringLiteral("PAGE.html")));
    CProject project;
    CProjectView tree;
    // The view is attached before the project is opened, so it hears of the opening and fills
    // itself. The test never tells the tree to update.
    project.AddView(&tree);
    QVERIFY(project.OpenProject(path, FALSE));
    QVERIFY(tree.GetRootItem());
    QCOMPARE(tree.GetRootItem()->text(0), QStringLiteral("Own"));
    QCOMPARE(TreeItemTexts(&tree), (QStringList{"Main.java", "Util.java"}));
    QCOMPARE(PictureOf(&tree, TreeItem(&tree, QStringLiteral("Main.java"))), MainClass);
    QVERIFY(tree.HasLines());

    // Called on the project and not through a command. The tree learns of the new entry from the
    // project's own notice.
    project.AddFile(page);
    QCOMPARE(TreeItemTexts(&tree), (QStringList{"Main.java", "page.html", "Util.java"}));
    QCOMPARE(PictureOf(&tree, TreeItem(&tree, QStringLiteral("page.html"))), MainHTML);

    // The tree's commands change its own project.
    tree.setCurrentItem(TreeItem(&tree, QStringLiteral("Util.java")));
    // The handlers are called directly, since there is no main window here to route a command.
    tree.OnMainClass();
    QCOMPARE(project.m_strMainClass, QStringLiteral("Util.java"));
    QCOMPARE(PictureOf(&tree, TreeItem(&tree, QStringLiteral("Util.java"))), MainClass);
    // The main class moved to Util.java, so the former one must fall back to the plain picture.
    QCOMPARE(PictureOf(&tree, TreeItem(&tree, QStringLiteral("Main.java"))), File);
    tree.setCurrentItem(TreeItem(&tree, QStringLiteral("page.html")));
    // Works on the current item, page.html. This also clears the main page, because PAGE.html
    // matches the deleted name when case is ignored.
    tree.OnDeleteFile();
    QCOMPARE(TreeItemTexts(&tree), (QStringList{"Main.java", "Util.java"}));
    // The remaining entries keep the order in which the project file listed them, while the tree
    // shows them sorted.
    QCOMPARE(ProjectEntries(project), (QStringList{util, main}));
    QVERIFY(project.m_strMainHTML.isEmpty());
    QVERIFY(project.IsModified());

    // With the flag cleared there is nothing to save, so closing has no reason to ask a question
    // that nobody here would answer.
    project.SetModifiedFlag(FALSE);
    QVERIFY(project.CloseProject());
    QCOMPARE(tree.topLevelItemCount(), 0);
    // The lines go with the files on closing too, not just when the last one is deleted.
    QVERIFY(!tree.HasLines());
}

namespace
{
// A key as the window system delivers it: to whatever has the keyboard now.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* pFocus = QApplication::focusWidget();
    QVERIFY(pFocus);
    QTest::keyClick(pFocus, key, modifiers);
    ProcessEvents();
}

bool HasFocus(const QWidget* pWidget)
{
    const QWidget* pFocus = QApplication::focusWidget();
    return pFocus && (pFocus == pWidget || pWidget->isAncestorOf(pFocus));
}
} // namespace

void ProjectTreeTest::keyboardReachesAndWorksTheTree()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    g_pMainFrame->show();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    const QString alpha = WriteFile(f.Path(QStringLiteral("Alpha.java")), "class Alpha {}\n");
    const QString beta = WriteFile(f.Path(QStringLiteral("Beta.java")), "class Beta {}\n");
    f.OpenProjectFile({alpha, beta}, QString(), QString());
    CDravoltView* pAlpha = f.app.OpenEditor(alpha);
    QVERIFY(pAlpha);
    pAlpha->setFocus();
    ProcessEvents();
    QTRY_VERIFY(HasFocus(pAlpha));
    g_pMainFrame->ShowOutput();
    ProcessEvents();
    QWidget* pOutput = g_pMainFrame->GetOutputWnd();

    // F6 from the editor to the tree, on to the output pane, and round to the editor;
    // Shift+F6 back the other way.
    PressKey(Qt::Key_F6);
    QVERIFY(HasFocus(f.Tree()));
    PressKey(Qt::Key_F6);
    QVERIFY(HasFocus(pOutput));
    PressKey(Qt::Key_F6);
    QVERIFY(HasFocus(pAlpha));
    PressKey(Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(HasFocus(pOutput));
    PressKey(Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(HasFocus(f.Tree()));

    // Down to a file and Enter: it opens, and the editor has the keyboard.
    f.Tree()->setCurrentItem(f.Tree()->GetRootItem());
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Down);
    QCOMPARE(f.Tree()->GetSelectedItem()->text(0), QStringLiteral("Beta.java"));
    PressKey(Qt::Key_Return);
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(2));
    QCOMPARE(g_pMainFrame->MDIGetActive()->GetActiveDocument()->GetPathName(), beta);
    QTRY_VERIFY(HasFocus(g_pMainFrame->MDIGetActive()->GetActiveView()->GetWnd()));
    // Enter on the root opens nothing.
    PressKey(Qt::Key_F6);
    QVERIFY(HasFocus(f.Tree()));
    f.Tree()->setCurrentItem(f.Tree()->GetRootItem());
    PressKey(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(2));

    // Delete takes the selected file out of the project; the file stays on disk.
    f.Tree()->setCurrentItem(f.Item(QStringLiteral("Alpha.java")));
    PressKey(Qt::Key_Delete);
    QCOMPARE(f.ItemTexts(), QStringList{"Beta.java"});
    QCOMPARE(ProjectEntries(*f.Project()), QStringList{beta});
    QVERIFY(QFileInfo::exists(alpha));
    // Not during a build, as Delete File is not.
    {
        const BuildInProgress building;
        f.Tree()->setCurrentItem(f.Item(QStringLiteral("Beta.java")));
        PressKey(Qt::Key_Delete);
        QCOMPARE(f.ItemTexts(), QStringList{"Beta.java"});
    }
    QVERIFY(f.app.Prompts().unexpected.empty());
}

void ProjectTreeTest::commandsFromAnEditor()
{
    ProjectFixture f;
    QVERIFY(f.Start());
    g_pMainFrame->show();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    // Right after New Project, nothing clicked yet: Add File works.
    f.NewProject(f.Path(QStringLiteral("Demo.vesk")));
    const QString hello = WriteFile(f.Path(QStringLiteral("Hello.java")), "class Hello {}\n");
    const QString page = WriteFile(f.Path(QStringLiteral("index.html")), "<html></html>\n");
    const QString outside = WriteFile(f.Path(QStringLiteral("Outside.java")), "class Outside {}\n");
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFILE));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFOLDER));
    f.AddFile(hello);
    f.AddFile(page);
    QCOMPARE(f.ItemTexts(), (QStringList{"Hello.java", "index.html"}));

    // The tree's selection is the root; with the editor of Hello.java active, Delete File
    // and Main Class are for Hello.java, Main HTML is not.
    f.FocusTree();
    f.Select(QString());
    CDravoltView* pHello = f.app.OpenEditor(hello);
    QVERIFY(pHello);
    pHello->setFocus();
    ProcessEvents();
    QTRY_VERIFY(HasFocus(pHello));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFILE));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_MAINCLASS));
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_MAINHTML));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_DELETEFILE));
    f.app.Command(ID_PROJECT_MAINCLASS);
    QCOMPARE(f.Project()->m_strMainClass, QStringLiteral("Hello.java"));
    QCOMPARE(PictureOf(f.Tree(), f.Item(QStringLiteral("Hello.java"))), MainClass);
    f.app.Command(ID_PROJECT_MAINCLASS);
    QCOMPARE(f.Project()->m_strMainClass, QString());
    {
        const BuildInProgress building;
        QVERIFY(!f.app.IsEnabled(ID_PROJECT_MAINCLASS));
        QVERIFY(!f.app.IsEnabled(ID_PROJECT_DELETEFILE));
        QVERIFY(!f.app.IsEnabled(ID_PROJECT_ADDFILE));
    }

    // The page's editor: Main HTML, also during a build.
    CDravoltView* pPage = f.app.OpenEditor(page);
    QVERIFY(pPage);
    pPage->setFocus();
    ProcessEvents();
    {
        const BuildInProgress building;
        QVERIFY(f.app.IsEnabled(ID_PROJECT_MAINHTML));
    }
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_MAINCLASS));
    f.app.Command(ID_PROJECT_MAINHTML);
    QCOMPARE(f.Project()->m_strMainHTML, QStringLiteral("index.html"));

    // A file not in the project: nothing to delete or choose.
    CDravoltView* pOutside = f.app.OpenEditor(outside);
    QVERIFY(pOutside);
    pOutside->setFocus();
    ProcessEvents();
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_DELETEFILE));
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_MAINCLASS));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_ADDFILE));

    // Delete File from Hello.java's editor takes it out; the editor stays open.
    pHello->setFocus();
    ProcessEvents();
    f.app.Command(ID_PROJECT_DELETEFILE);
    QCOMPARE(ProjectEntries(*f.Project()), QStringList{page});
    QCOMPARE(g_pMainFrame->MDIChildren().size(), size_t(3));

    // Back in the tree, its selection counts again.
    f.FocusTree();
    f.Select(QString());
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_DELETEFILE));
    f.Select(QStringLiteral("index.html"));
    QVERIFY(f.app.IsEnabled(ID_PROJECT_DELETEFILE));
    QVERIFY(f.app.Prompts().unexpected.empty());
}

namespace
{
// The tree below its root, one line an item, a file indented under its group.
QStringList Outline(const CProjectView* pTree)
{
    QStringList lines;
    const QTreeWidgetItem* pRoot = pTree->GetRootItem();
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i) {
        lines << pRoot->child(i)->text(0);
        for (int j = 0; j < pRoot->child(i)->childCount(); ++j)
            lines << QStringLiteral("  ") + pRoot->child(i)->child(j)->text(0);
    }
    return lines;
}

QTreeWidgetItem* FileItem(const CProjectView* pTree, const QString& text)
{
    for (QTreeWidgetItem* pItem : pTree->FileItems()) {
        if (pItem->text(0) == text)
            return pItem;
    }
    return nullptr;
}
} // namespace

void ProjectTreeTest::byPackage()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString main = WriteFile(f.Path(QStringLiteral("src/com/example/todo/Main.java")),
                                   "/* the app */\npackage com.example.todo;\nclass Main {}\n");
    const QString task = WriteFile(f.Path(QStringLiteral("src/com/example/todo/Task.java")),
                                   "package com.example.todo;\nclass Task {}\n");
    const QString strings = WriteFile(f.Path(QStringLiteral("src/com/example/util/Strings.java")),
                                      "package com.example.util;\nclass Strings {}\n");
    const QString hello = WriteFile(f.Path(QStringLiteral("src/Hello.java")), "class Hello {}\n");
    const QString page = WriteFile(f.Path(QStringLiteral("web/index.html")), "<html></html>\n");
    const QString alpha = WriteFile(f.Path(QStringLiteral("Alpha.java")), "class Alpha {}\n");
    const QStringList files{strings, page, main, hello, task, alpha};
    f.OpenProjectFile(files, QStringLiteral("Main.java"), QString());
    const QStringList flat{"Alpha.java", "Hello.java",   "index.html",
                           "Main.java",  "Strings.java", "Task.java"};
    QCOMPARE(f.ItemTexts(), flat);

    // Packages in name order, then the folders of the default package's sources and of
    // the pages, each with its files in order; the same file stays selected.
    QVERIFY(!f.app.IsChecked(ID_VIEW_BY_PACKAGE));
    f.Select(QStringLiteral("Task.java"));
    f.app.Command(ID_VIEW_BY_PACKAGE);
    QVERIFY(f.app.IsChecked(ID_VIEW_BY_PACKAGE));
    QCOMPARE(Outline(f.Tree()),
             (QStringList{"com.example.todo", "  Main.java", "  Task.java", "com.example.util",
                          "  Strings.java", "./", "  Alpha.java", "src/", "  Hello.java", "web/",
                          "  index.html"}));
    QCOMPARE(f.Tree()->GetSelectedItem()->text(0), QStringLiteral("Task.java"));
    QCOMPARE(PictureOf(f.Tree(), FileItem(f.Tree(), QStringLiteral("Main.java"))), MainClass);
    QCOMPARE(ProjectEntries(*f.Project()), files);

    // A package is no file: Delete File and Main Class are off for it; on a file they work.
    f.Tree()->setCurrentItem(f.Tree()->GetRootItem()->child(0));
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_DELETEFILE));
    QVERIFY(!f.app.IsEnabled(ID_PROJECT_MAINCLASS));
    f.Tree()->setCurrentItem(FileItem(f.Tree(), QStringLiteral("Strings.java")));
    f.app.Command(ID_PROJECT_DELETEFILE);
    // Its package goes with its last file; a file added goes into its package.
    QVERIFY(!Outline(f.Tree()).contains(QStringLiteral("com.example.util")));
    const QString list = WriteFile(f.Path(QStringLiteral("src/com/example/todo/List.java")),
                                   "package com.example.todo;\nclass List {}\n");
    f.AddFile(list);
    QCOMPARE(Outline(f.Tree()).mid(0, 4),
             (QStringList{"com.example.todo", "  List.java", "  Main.java", "  Task.java"}));

    // Saved by package, the file lists the entries in the project's order.
    QVERIFY(f.Project()->DoFileSave());
    const QStringList entries{list, page, main, hello, task, alpha};
    QCOMPARE(ReadFile(f.Path(QStringLiteral("Given.vesk"))),
             ProjectBytes(entries, QStringLiteral("Main.java")));
    // Remembered: the next start shows the tree by package again; the View menu's
    // choice goes back to the list.
    QVERIFY(f.app.Close());
    f.app.Exit();
    AppFixture again;
    again.Config().WriteProfile(f.app.Config().ReadProfile());
    QVERIFY(again.Start());
    g_pApp->OpenDocumentFile(f.Path(QStringLiteral("Given.vesk")));
    QVERIFY(again.IsChecked(ID_VIEW_BY_PACKAGE));
    QCOMPARE(Outline(g_pMainFrame->m_pProjectView).first(), QStringLiteral("com.example.todo"));
    again.Command(ID_VIEW_BY_PACKAGE);
    QCOMPARE(TreeItemTexts(g_pMainFrame->m_pProjectView),
             (QStringList{"Alpha.java", "Hello.java", "index.html", "List.java", "Main.java",
                          "Task.java"}));
    QVERIFY(again.Prompts().unexpected.empty());
}

// Creates the QApplication that widgets need, then runs the private slots. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ProjectTreeTest)
#include "tst_projecttree.moc"
