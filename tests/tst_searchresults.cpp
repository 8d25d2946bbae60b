// The search across files as the user meets it: the dialog's proposal and choices, the
// Search Results pane (files with their counts, "path:line: text", the current hit
// opened with Enter, F4 and Shift+F4 walking the hits), Replace in Files with its ticks
// (an open editor changed as one undo step, a closed file written with its mode kept,
// a file changed on disk since the search left alone and named), and Go to File.

#include "SmallDisk.h"
#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "resources/Resource.h"
#include "search/CFindInFilesDlg.h"
#include "search/CGotoFileDlg.h"
#include "search/CSearchCommands.h"
#include "search/CSearchEngine.h"
#include "search/CSearchResultsModel.h"
#include "search/CSearchResultsWnd.h"
#include "search/FuzzyName.h"
#include "search/ISearchHost.h"

#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/CPaneArea.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

namespace
{
// The main window as the search sees it, over the application started for real.
class TestHost : public ISearchHost
{
public:
    explicit TestHost(AppFixture& app) : m_app(app) {}
    bool HasProject() override { return bProject; }
    QString ProjectFolder() override { return strFolder; }
    QStringList ProjectFiles() override { return files; }
    std::vector<CDravoltView*> Editors() override { return m_app.Frame()->Editors(); }
    CDravoltView* ActiveEditor() override { return pActive; }
    CDravoltView* OpenEditor(const QString& path) override
    {
        opened << path;
        return m_app.OpenEditor(path);
    }
    void ShowEditor(CDravoltView* pView) override { pView->setFocus(); }
    void ShowResults() override { ++nShown; }
    QWidget* DialogParent() override { return m_app.Frame(); }

    bool bProject = true;
    QString strFolder;
    QStringList files;
    CDravoltView* pActive = nullptr;
    QStringList opened;
    int nShown = 0;

private:
    AppFixture& m_app;
};

QString Sel(CDravoltView* pView)
{
    return pView->selectedText();
}

// The rows of the pane as they read: each file's, then its hits'.
QStringList PaneRows(const CSearchResultsModel& model)
{
    QStringList rows;
    for (int f = 0; f < model.rowCount(); ++f) {
        const QModelIndex file = model.index(f, 0);
        rows << file.data().toString();
        for (int h = 0; h < model.rowCount(file); ++h)
            rows << model.index(h, 0, file).data().toString();
    }
    return rows;
}

struct Setup {
    Setup()
    {
        QVERIFY(app.Start());
        host.strFolder = dir.path();
        pane = std::make_unique<CSearchResultsWnd>();
        commands = std::make_unique<CSearchCommands>(host, *pane);
    }
    QString Add(const QString& name, const QByteArray& bytes)
    {
        const QString path = WriteFile(dir.filePath(name), bytes);
        host.files << path;
        return path;
    }
    bool Run(const CSearchQuery& query)
    {
        QSignalSpy finished(&commands->Engine(), &CSearchEngine::Finished);
        return commands->Search(query) && finished.wait(60000);
    }
    QTemporaryDir dir;
    AppFixture app;
    TestHost host{app};
    std::unique_ptr<CSearchResultsWnd> pane;
    std::unique_ptr<CSearchCommands> commands;
};

CSearchQuery Find(const QString& what, bool bCase = true)
{
    CSearchQuery query;
    query.strFind = what;
    query.options.bCase = bCase;
    return query;
}
} // namespace

class TestSearchResults : public QObject
{
    Q_OBJECT
private slots:
    void paneGroupsHitsByFileAndCounts();
    void enterAndF4OpenTheHits();
    void dialogProposesTheWordAndKeepsChoices();
    void replaceInOpenClosedAndChangedFiles();
    void replaceSkipsUntickedHitsAndFailedSaves();
    void fuzzyNames_data();
    void fuzzyNames();
    void gotoFileOpensTheChosenSource();
    void commandsOfTheMainWindow();
};

void TestSearchResults::paneGroupsHitsByFileAndCounts()
{
    Setup s;
    s.Add("Alpha.java", "class Alpha {\n    Beta beta;\n}\n");
    s.Add("sub/Beta.java", "class Beta {\n  // Beta and Beta\n}\n");
    s.Add("Gamma.java", "class Gamma {}\n");
    QVERIFY(s.Run(Find("Beta")));
    QCOMPARE(PaneRows(*s.pane->Model()),
             QStringList({"Alpha.java (1)", "Alpha.java:2:     Beta beta;", "sub/Beta.java (3)",
                          "sub/Beta.java:1: class Beta {", "sub/Beta.java:2:   // Beta and Beta",
                          "sub/Beta.java:2:   // Beta and Beta"}));
    QCOMPARE(s.pane->StatusLabel()->text(),
             QStringLiteral("\"Beta\": 4 hits in 2 files, 3 files searched."));
    QCOMPARE(s.host.nShown, 1);
    // A screen reader reads the hidden header as nothing, not as the column's number.
    QCOMPARE(s.pane->Model()->headerData(0, Qt::Horizontal).toString(), QString());
    // The match is where the row marks it: the second "Beta" of the line.
    const QModelIndex second = s.pane->Model()->HitIndex(1, 2);
    const QString line = second.data(CSearchResultsModel::LineRole).toString();
    QCOMPARE(second.data(CSearchResultsModel::MatchStartRole).toInt(), line.lastIndexOf("Beta"));
    QCOMPARE(second.data(CSearchResultsModel::MatchLengthRole).toInt(), 4);
    QVERIFY(!s.pane->ApplyButton()->isVisibleTo(s.pane.get()));

    // Past the bound: the hits kept, and how many more there were.
    CSearchQuery bounded = Find("Beta");
    bounded.nMaxHits = 2;
    QVERIFY(s.Run(bounded));
    QCOMPARE(PaneRows(*s.pane->Model()).size() - s.pane->Model()->FileCount(), 2);
    QVERIFY2(s.pane->StatusLabel()->text().contains("Only the first 2 hits are shown, and 2 more."),
             qPrintable(s.pane->StatusLabel()->text()));

    // Nothing found, an expression in error, no project.
    QVERIFY(s.Run(Find("Delta")));
    QCOMPARE(s.pane->Model()->FileCount(), 0);
    QCOMPARE(s.pane->StatusLabel()->text(),
             QStringLiteral("\"Delta\": not found, 3 files searched."));
    CSearchQuery bad = Find("(");
    bad.options.bRegex = true;
    QVERIFY(!s.commands->Search(bad));
    QVERIFY(s.pane->StatusLabel()->text().startsWith("The expression failed:"));
    s.host.bProject = false;
    QVERIFY(!s.commands->Search(Find("Beta")));
    QCOMPARE(s.pane->StatusLabel()->text(),
             QStringLiteral("No project is open: choose a folder to search."));
}

void TestSearchResults::enterAndF4OpenTheHits()
{
    Setup s;
    const QString a = s.Add("A.java", "class A {\n  int count;\n  void f() { count++; }\n}\n");
    const QString b = s.Add("B.java", "class B { int count; }\n");
    QVERIFY(s.Run(Find("count")));
    s.pane->show();
    // The first hit is the current row: Enter opens it with the match selected.
    QTreeView* pTree = s.pane->Tree();
    pTree->setFocus();
    QTest::keyClick(pTree, Qt::Key_Return);
    QCOMPARE(s.host.opened, QStringList({a}));
    CDravoltView* pA = s.app.Frame()->Editors().at(0);
    QCOMPARE(Sel(pA), QStringLiteral("count"));
    int nLine = 0;
    int nIndex = 0;
    pA->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 1);

    // F4 goes to the next hits, across files; Shift+F4 back; past the end nothing.
    QVERIFY(s.pane->OnCmdMsg(ID_BUILD_NEXTERROR, nullptr));
    pA->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 2);
    QCOMPARE(Sel(pA), QStringLiteral("count"));
    s.pane->OnCmdMsg(ID_BUILD_NEXTERROR, nullptr);
    QCOMPARE(s.host.opened.last(), b);
    CDravoltView* pB = nullptr;
    for (CDravoltView* pView : s.app.Frame()->Editors())
        if (pView->GetDocument()->GetPathName() == b)
            pB = pView;
    QVERIFY(pB);
    QCOMPARE(pB->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 14L);
    const int nOpened = s.host.opened.size();
    s.pane->OnCmdMsg(ID_BUILD_NEXTERROR, nullptr);
    QCOMPARE(s.host.opened.size(), nOpened);
    s.pane->OnCmdMsg(ID_BUILD_PREVERROR, nullptr);
    QCOMPARE(s.host.opened.last(), a);
    pA->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 2);
    // A double click on a hit opens it too.
    const QModelIndex first = s.pane->Model()->HitIndex(0, 0);
    const QRect rect = pTree->visualRect(first);
    QVERIFY(rect.isValid());
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(pTree->viewport(), Qt::LeftButton, {}, rect.center());
    pA->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 1);
}

void TestSearchResults::dialogProposesTheWordAndKeepsChoices()
{
    Setup s;
    const QString a = s.Add("A.java", "class Apple { int pear; }\n");
    CDravoltView* pView = s.app.OpenEditor(a);
    QVERIFY(pView);
    s.host.pActive = pView;
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 20L);
    s.commands->OnFindInFiles();
    CFindInFilesDlg* pDlg = s.commands->Dialog();
    QVERIFY(pDlg);
    QCOMPARE(pDlg->FindEdit()->text(), QStringLiteral("pear"));
    QVERIFY(pDlg->ProjectButton()->isChecked());
    QVERIFY(!pDlg->ReplaceEdit()->isVisible());
    QCOMPARE(pDlg->PatternsEdit()->text(), QStringLiteral("*.java;*.html"));
    // A folder search of a folder with other patterns.
    pDlg->FolderButton()->setChecked(true);
    pDlg->FolderEdit()->setText(s.dir.path());
    pDlg->PatternsEdit()->setText("*.java");
    pDlg->MatchCaseBox()->setChecked(true);
    QSignalSpy finished(&s.commands->Engine(), &CSearchEngine::Finished);
    QTest::mouseClick(pDlg->FindButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QCOMPARE(s.commands->Engine().Query().strFolder, s.dir.path());
    QCOMPARE(PaneRows(*s.pane->Model()).value(1),
             QStringLiteral("A.java:1: class Apple { int pear; }"));
    // The next opening keeps the choices; a selection on one line is proposed.
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, 6UL, 11L);
    s.commands->OnReplaceInFiles();
    QTRY_VERIFY(s.commands->Dialog() && s.commands->Dialog() != pDlg);
    pDlg = s.commands->Dialog();
    QCOMPARE(pDlg->FindEdit()->text(), QStringLiteral("Apple"));
    QVERIFY(pDlg->IsReplace() && pDlg->ReplaceEdit()->isVisible());
    QVERIFY(pDlg->FolderButton()->isChecked());
    QVERIFY(pDlg->MatchCaseBox()->isChecked());
    QCOMPARE(pDlg->PatternsEdit()->text(), QStringLiteral("*.java"));
    // No text: nothing to search for.
    pDlg->FindEdit()->clear();
    QVERIFY(!pDlg->FindButton()->isEnabled());
    pDlg->close();
}

void TestSearchResults::replaceInOpenClosedAndChangedFiles()
{
    Setup s;
    const QString open = s.Add("Open.java", "int oldName = 1;\nint y = oldName;\n");
    const QString closed = s.Add("Closed.java", "// oldName\nclass Closed { int oldName; }\n");
    const QString moved = s.Add("Moved.java", "int oldName;\n");
    ::chmod(QFile::encodeName(closed).constData(), 0640);
    CDravoltView* pOpen = s.app.OpenEditor(open);
    QVERIFY(pOpen);
    // The editor's text, not saved, is what is searched and replaced.
    pOpen->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "// oldName too\r\n");
    const QByteArray openBefore = pOpen->GetBytes();

    CSearchQuery query = Find("old(Name)");
    query.options.bRegex = true;
    query.bReplace = true;
    query.strReplace = "new\\1";
    QVERIFY(s.Run(query));
    QVERIFY(s.pane->ApplyButton()->isVisibleTo(s.pane.get()));
    QVERIFY(s.pane->StatusLabel()->text().startsWith(
        "Replace \"old(Name)\" with \"new\\1\": 6 hits in 3 files."));
    // The preview shows each change, with a tick.
    const QModelIndex hit = s.pane->Model()->HitIndex(0, 0);
    QCOMPARE(hit.data(CSearchResultsModel::ReplacementRole).toString(), QStringLiteral("newName"));
    QCOMPARE(hit.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Another program changes one file between the search and the replace.
    WriteFile(moved, "int oldName; // changed\n");
    QTest::mouseClick(s.pane->ApplyButton(), Qt::LeftButton);
    QCOMPARE(s.pane->StatusLabel()->text(),
             QStringLiteral(
                 "Replaced 5 hits in 2 files. Left alone, changed since the search: Moved.java."));
    QCOMPARE(ReadFile(moved), QByteArray("int oldName; // changed\n"));
    QCOMPARE(ReadFile(closed), QByteArray("// newName\nclass Closed { int newName; }\n"));
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(closed).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(pOpen->GetBytes(),
             QByteArray("// newName too\r\nint newName = 1;\r\nint y = newName;\r\n"));
    // The open editor's changes are one step to undo, and its file is not written.
    QCOMPARE(ReadFile(open), QByteArray("int oldName = 1;\nint y = oldName;\n"));
    pOpen->SendScintilla(QsciScintillaBase::SCI_UNDO);
    QCOMPARE(pOpen->GetBytes(), openBefore);
    QVERIFY(!s.pane->ApplyButton()->isVisibleTo(s.pane.get()));
}

void TestSearchResults::replaceSkipsUntickedHitsAndFailedSaves()
{
    Setup s;
    const QString a = s.Add("A.java", "x x x\n");
    const QString b = s.Add("B.java", "x\n");
    const QString c = s.Add("C.java", "x\n");
    CSearchQuery query = Find("x");
    query.bReplace = true;
    query.strReplace = "y";
    QVERIFY(s.Run(query));
    CSearchResultsModel& model = *s.pane->Model();
    // The second hit of A unticked; all of B unticked through its file's tick; C's
    // editor opened and changed after the search.
    QVERIFY(model.setData(model.HitIndex(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.FileIndex(0).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QVERIFY(model.setData(model.FileIndex(1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.HitIndex(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    CDravoltView* pC = s.app.OpenEditor(c);
    QVERIFY(pC);
    pC->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "z");
    s.commands->ApplyReplacements();
    QCOMPARE(ReadFile(a), QByteArray("y x y\n"));
    QCOMPARE(ReadFile(b), QByteArray("x\n"));
    QCOMPARE(pC->GetBytes(), QByteArray("zx\r\n"));
    QCOMPARE(s.pane->StatusLabel()->text(),
             QStringLiteral(
                 "Replaced 2 hits in 1 files. Left alone, changed since the search: C.java."));
    // Applied once only.
    s.commands->ApplyReplacements();
    QCOMPARE(ReadFile(a), QByteArray("y x y\n"));

    // An editor opened after the search on an unchanged file takes the replacements by
    // line, its line ends now CR LF.
    const QString d = s.Add("D.java", "a\nb x\n");
    QVERIFY(s.Run(query));
    CDravoltView* pD = s.app.OpenEditor(d);
    QVERIFY(pD);
    s.commands->ApplyReplacements();
    QCOMPARE(pD->GetBytes(), QByteArray("a\r\nb y\r\n"));
    QCOMPARE(ReadFile(d), QByteArray("a\nb x\n"));

    // A file that cannot be written is named with the reason, and stays as it was: on a
    // full disk (root), or in a folder and a file without write permission.
    SmallDisk disk(256 * 1024);
    const bool bDisk = !disk.Path().isEmpty();
    const QString folder = bDisk ? disk.Path() : s.dir.filePath("ro");
    const QString e = WriteFile(folder + "/E.java", "x\n");
    s.host.files = {e};
    if (bDisk) {
        QVERIFY(disk.Fill());
    } else {
        ::chmod(QFile::encodeName(e).constData(), 0400);
        ::chmod(QFile::encodeName(folder).constData(), 0500);
    }
    query.strReplace = QString(64 * 1024, QLatin1Char('y'));
    QVERIFY(s.Run(query));
    s.commands->ApplyReplacements();
    if (!bDisk)
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    QCOMPARE(ReadFile(e), QByteArray("x\n"));
    QVERIFY2(s.pane->StatusLabel()->text().startsWith(
                 "Replaced 0 hits in 0 files. Not written: E.java ("),
             qPrintable(s.pane->StatusLabel()->text()));
}

void TestSearchResults::fuzzyNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    const QStringList names = {"Other.java", "Strut.java", "MyStrUtil.java", "StringUtils.java"};
    QTest::newRow("parts of words")
        << "StrUt" << QStringList({"Other.java", "StringUtils.java", "Strings.java"})
        << QStringList({"StringUtils.java"});
    // A name that begins with the text first, then runs and starts of words.
    QTest::newRow("begins with it, then runs")
        << "StrUt" << names << QStringList({"Strut.java", "MyStrUtil.java", "StringUtils.java"});
    QTest::newRow("case not counted")
        << "strut" << names << QStringList({"Strut.java", "MyStrUtil.java", "StringUtils.java"});
    QTest::newRow("out of order") << "UtStr" << names << QStringList();
    QTest::newRow("extension") << "o.j" << names << QStringList({"Other.java"});
    QTest::newRow("nothing typed, shortest first")
        << "" << QStringList({"Bb.java", "A.java", "Ccc.java"})
        << QStringList({"A.java", "Bb.java", "Ccc.java"});
    QTest::newRow("longer than any name") << "StringUtilsAndMore.java" << names << QStringList();
}

void TestSearchResults::fuzzyNames()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QStringList paths;
    for (const QString& name : names)
        paths << "/p/src/" + name;
    QStringList got;
    for (const QString& path : FuzzyNameMatches(typed, paths))
        got << QFileInfo(path).fileName();
    QCOMPARE(got, expected);
}

void TestSearchResults::gotoFileOpensTheChosenSource()
{
    Setup s;
    s.Add("util/StringUtils.java", "class StringUtils {}\n");
    const QString strut = s.Add("Strut.java", "class Strut {}\n");
    s.Add("Main.java", "class Main {}\n");
    s.commands->OnGotoFile();
    CGotoFileDlg* pDlg = s.commands->GotoFileDialog();
    QVERIFY(pDlg);
    QCOMPARE(pDlg->Listed().size(), 3);
    QTest::keyClicks(pDlg->NameEdit(), "StrUt");
    const QString utils = s.dir.filePath("util/StringUtils.java");
    QCOMPARE(pDlg->Listed(), QStringList({strut, utils}));
    QCOMPARE(pDlg->List()->item(1)->text(), QStringLiteral("StringUtils.java  (util)"));
    // Down moves in the list while typing; Enter opens the chosen one.
    QTest::keyClick(pDlg->NameEdit(), Qt::Key_Down);
    QTest::keyClick(pDlg->NameEdit(), Qt::Key_Return);
    QCOMPARE(s.host.opened, QStringList({utils}));
    QTRY_VERIFY(!s.commands->GotoFileDialog());
    QCOMPARE(s.app.Frame()->Editors().size(), size_t(1));
    // No project: the command is not offered.
    s.host.bProject = false;
    CCmdUI ui(ID_SEARCH_GOTO_FILE);
    QVERIFY(s.commands->OnCmdMsg(ID_SEARCH_GOTO_FILE, &ui));
    QVERIFY(!ui.IsEnabled());
}

// The commands in the menus and keys, the pane in the panes area, F4 routed to it while
// it is the frame's active view.
void TestSearchResults::commandsOfTheMainWindow()
{
    ProjectFixture project;
    QVERIFY(project.StartWithNewProject());
    const QString a = WriteFile(project.Path("src/Alpha.java"), "class Alpha {\n  Beta b;\n}\n");
    const QString b = WriteFile(project.Path("src/Beta.java"), "class Beta {}\n");
    project.AddFile(a);
    project.AddFile(b);
    CMainFrame* pFrame = project.app.Frame();
    // The menus with no editor: Find in Files and Go to File in the Project menu.
    const auto itemsOf = [&](const QString& title) {
        QStringList items;
        for (QAction* pMenu : pFrame->menuBar()->actions())
            if (pMenu->text() == title && pMenu->menu())
                for (QAction* pItem : pMenu->menu()->actions())
                    items << pItem->text();
        return items;
    };
    QVERIFY(itemsOf("&Project").contains("F&ind in Files..."));
    QVERIFY(itemsOf("&Project").contains("Go to Fi&le..."));
    QCOMPARE(pFrame->GetCommandAction(ID_SEARCH_FIND_IN_FILES)->shortcut(),
             QKeySequence("Ctrl+Shift+F"));
    QCOMPARE(pFrame->GetCommandAction(ID_SEARCH_GOTO_FILE)->shortcut(),
             QKeySequence("Ctrl+Shift+R"));
    QVERIFY(project.app.IsEnabled(ID_SEARCH_GOTO_FILE));

    // The pane joins the panes area with the first search.
    QVERIFY(!pFrame->findChild<CSearchResultsWnd*>());
    // The dialog's choices of the tests before are forgotten.
    CFindInFilesDlg::LastChoices() = {};
    project.app.Command(ID_SEARCH_FIND_IN_FILES);
    auto* pDlg = pFrame->findChild<CFindInFilesDlg*>();
    QVERIFY(pDlg);
    QVERIFY(pDlg->ProjectButton()->isChecked());
    pDlg->FindEdit()->setText("Beta");
    pDlg->MatchCaseBox()->setChecked(true);
    QTest::mouseClick(pDlg->FindButton(), Qt::LeftButton);
    auto* pPane = pFrame->findChild<CSearchResultsWnd*>();
    QVERIFY(pPane);
    QCOMPARE(pFrame->PaneArea()->IndexOf(pPane), 1);
    QTRY_VERIFY(pPane->StatusLabel()->text().endsWith("files searched."));
    QCOMPARE(pFrame->PaneArea()->CurrentPane(), pPane);
    // In the order of the project's list, which puts the file added last first.
    QCOMPARE(ProjectEntries(*project.Project()), QStringList({b, a}));
    QCOMPARE(PaneRows(*pPane->Model()),
             QStringList({"src/Beta.java (1)", "src/Beta.java:1: class Beta {}",
                          "src/Alpha.java (1)", "src/Alpha.java:2:   Beta b;"}));
    // With the pane the active view, F4 walks its hits, not the compiler's messages.
    pFrame->SetActiveView(pPane);
    project.app.Command(ID_BUILD_NEXTERROR);
    CDravoltView* pAlpha = nullptr;
    for (CDravoltView* pView : pFrame->Editors())
        if (pView->GetDocument()->GetPathName() == a)
            pAlpha = pView;
    QVERIFY(pAlpha);
    QCOMPARE(pAlpha->selectedText(), QStringLiteral("Beta"));
    // Line 2 after the first line and its line end, CR LF in the editor.
    QCOMPARE(pAlpha->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 17L);
    // In the Edit menu too once an editor is active.
    pFrame->UpdateCmdUI();
    QVERIFY(itemsOf("&Edit").contains("F&ind in Files..."));
}

QTEST_MAIN(TestSearchResults)
#include "tst_searchresults.moc"
