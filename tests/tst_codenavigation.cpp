// Moving about the code with javac's model, in the main window against the real javac:
// Go to Definition into the project (F12 and a click with Ctrl held) and into the JDK's
// own source, read-only, or its javadoc page when that source is not there; Back and
// Forward over the places, across editors, also once an editor has closed; Find Usages
// across packages in the Usages pane; the Outline of the active editor, following its
// caret and its edits; Go to Symbol by name and by humps.

#include "TestSupport.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CCodeNavigation.h"
#include "analysis/CGotoSymbolDlg.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/CNavigationHistory.h"
#include "analysis/COutlineView.h"
#include "analysis/CUsagesWnd.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CPaneArea.h"
#include "framework/WinHelp.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace
{
constexpr int kReplyMs = 120000;

// $XDG_CACHE_HOME in a folder of the test's own while it lives.
class ScopedCacheHome
{
public:
    ScopedCacheHome() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path())); }
    ~ScopedCacheHome() { qunsetenv("XDG_CACHE_HOME"); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

QString PathOf(CDravoltView* pView)
{
    return pView && pView->GetDocument() ? pView->GetDocument()->GetPathName() : QString();
}

// The caret's place of the active editor as "File.java:line:column" (1-based).
QString ActivePlace(CMainFrame* pFrame)
{
    CDravoltView* pView = pFrame->Navigation().ActiveEditor();
    if (!pView)
        return QString();
    const NavigationPlace place = CCodeNavigation::CaretPlace(pView);
    return QFileInfo(place.path).fileName() + u':' + QString::number(place.nLine + 1) + u':' +
           QString::number(place.nColumn + 1);
}

long PositionOf(CDravoltView* pView, const QByteArray& text, int nAfter = 0)
{
    return pView->GetBytes().indexOf(text) + nAfter;
}

// A place "F:line:column" for the history's table, on F's path.
NavigationPlace P(const char* text)
{
    const QStringList parts = QString::fromLatin1(text).split(u':');
    return {parts[0], parts[1].toLong(), parts[2].toInt()};
}

QString JavaHome()
{
    return QFileInfo(QFileInfo(CAnalysisService::DefaultSetup().java).canonicalFilePath())
               .absolutePath() +
           "/..";
}
} // namespace

class TestCodeNavigation : public QObject
{
    Q_OBJECT
private slots:
    void history();
    void definitionInTheSameFile();
    void definitionInProjectAndBack();
    void definitionInJdk();
    void jdkDefinitionWithoutSources();
    void definitionInALibrary();
    void usagesAcrossPackages();
    void outlineFollowsCaret();
    void gotoSymbol();
};

void TestCodeNavigation::history()
{
    CNavigationHistory h;
    QVERIFY(!h.Back(P("A:0:0")).has_value());
    h.Jumped(P("A:1:0"), P("B:5:2"));
    h.Jumped(P("B:6:0"), P("C:9:1")); // the caret moved in B before the second jump
    QCOMPARE(h.Places(), (QList<NavigationPlace>{P("A:1:0"), P("B:6:0"), P("C:9:1")}));
    // Back from where the caret is now; Forward comes back there, not to the jump's end.
    QCOMPARE(h.Back(P("C:12:0")), P("B:6:0"));
    QCOMPARE(h.Back(P("B:6:0")), P("A:1:0"));
    QVERIFY(!h.Back(P("A:1:0")).has_value());
    QVERIFY(h.CanGoForward());
    QCOMPARE(h.Forward(P("A:1:0")), P("B:6:0"));
    QCOMPARE(h.Forward(P("B:6:0")), P("C:12:0"));
    QVERIFY(!h.Forward(P("C:12:0")).has_value());
    // A jump from the middle drops the places ahead of it.
    h.Back(P("C:12:0"));
    h.Jumped(P("B:7:0"), P("D:0:0"));
    QCOMPARE(h.Places(), (QList<NavigationPlace>{P("A:1:0"), P("B:7:0"), P("D:0:0")}));
    QVERIFY(!h.CanGoForward());
    // A jump to where the caret is already is one place, and the list is bounded.
    CNavigationHistory same;
    same.Jumped(P("A:1:0"), P("A:1:0"));
    QCOMPARE(same.Places().size(), 1);
    CNavigationHistory many;
    for (int i = 0; i < CNavigationHistory::kMaxPlaces + 10; ++i)
        many.Jumped({QStringLiteral("A"), i, 0}, {QStringLiteral("A"), i + 1, 0});
    QCOMPARE(many.Places().size(), CNavigationHistory::kMaxPlaces);
    QCOMPARE(many.Places().last().nLine, long(CNavigationHistory::kMaxPlaces + 10));
    QCOMPARE(many.Current(), qsizetype(CNavigationHistory::kMaxPlaces - 1));
}

void TestCodeNavigation::definitionInTheSameFile()
{
    // Only the body the name is in is attributed: a local, a parameter and a method of the
    // same source are still found, at their places, with the other bodies left out.
    QTemporaryDir dir;
    const QString text = "class Same {\n    int a() { return 1; }\n"
                         "    int b(int param) {\n        int local = param;\n"
                         "        return local + a() + c();\n    }\n"
                         "    int c() { int local = 3; return local; }\n}\n";
    const QString path = WriteFile(dir.path() + "/Same.java", text.toUtf8());
    CAnalysisService service;
    const QStringList fields = QStringList{path} + CLiveAnalysis::CompileFields(path);
    const QString use = "return local + a() + c();";
    const struct {
        qsizetype nOffset;
        const char* place;
    } cases[] = {
        {text.indexOf(use) + 8, "4:13"},                // local, not c's local
        {text.indexOf(use) + 15, "2:9"},                // a()
        {text.indexOf(use) + 21, "7:9"},                // c()
        {text.indexOf("= param") + 3, "3:15"},          // param
        {text.lastIndexOf("return local") + 9, "7:19"}, // c's own local
    };
    for (const auto& c : cases) {
        std::optional<AnalysisReply> reply;
        service.Request("define", QStringList(fields) << QString::number(c.nOffset),
                        [&reply](const AnalysisReply& r) { reply = r; });
        QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), kReplyMs);
        const QStringList source = reply->records.value(0);
        QCOMPARE(source.value(0), QStringLiteral("source"));
        QCOMPARE(source.value(2) + u':' + source.value(3), QString::fromLatin1(c.place));
    }
}

void TestCodeNavigation::definitionInProjectAndBack()
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir.path() + "/p/A.java",
                                "package p;\npublic class A {\n\tpublic static int twice(int x) {"
                                " return 2 * x; }\n}\n");
    const QString uses =
        WriteFile(dir.path() + "/q/Uses.java",
                  "package q;\nclass Uses {\n    int f() {\n        return p.A.twice(2);\n"
                  "    }\n}\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pUses = app.OpenEditor(uses);
    QVERIFY(pUses);
    CCodeNavigation& navigation = app.Frame()->Navigation();
    QSignalSpy done(&navigation, &CCodeNavigation::DefinitionDone);
    pUses->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pUses, "twice", 2));
    QVERIFY(app.IsEnabled(ID_ANALYSIS_GOTO_DEFINITION));
    QVERIFY(!app.IsEnabled(ID_NAVIGATE_BACK));
    // F12: the declaration's name, at its column in characters (the line is indented with
    // a tab, which javac's line map counts as eight).
    pUses->setFocus();
    QTest::keyClick(pUses, Qt::Key_F12);
    QTRY_COMPARE_WITH_TIMEOUT(ActivePlace(app.Frame()), QStringLiteral("A.java:3:20"), kReplyMs);
    QVERIFY(app.IsEnabled(ID_NAVIGATE_BACK));
    // Alt+Left and Alt+Right between the two editors.
    CDravoltView* pA = navigation.ActiveEditor();
    QTest::keyClick(pA, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("Uses.java:4:22"));
    QTest::keyClick(pUses, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("A.java:3:20"));
    // A's editor closed: Back and Forward open it again.
    app.Command(ID_NAVIGATE_BACK);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("Uses.java:4:22"));
    dynamic_cast<CMDIChildWnd*>(pA->GetParentFrame())->close();
    QTRY_VERIFY(!CEditorPlaces::FindEditor(a));
    app.Command(ID_NAVIGATE_FORWARD);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("A.java:3:20"));
    QVERIFY(!app.IsEnabled(ID_NAVIGATE_FORWARD));

    // A click with Ctrl held on the class's name in Uses: the class's declaration.
    app.Command(ID_NAVIGATE_BACK);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("Uses.java:4:22"));
    const long nClass = PositionOf(pUses, "A.twice");
    const QPoint point(
        int(pUses->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, nClass)) + 2,
        int(pUses->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, nClass)) + 4);
    const int nDone = int(done.count());
    QTest::mouseClick(pUses->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > nDone, kReplyMs);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("A.java:2:14"));
    // Back returns to where the caret was before the click.
    app.Command(ID_NAVIGATE_BACK);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("Uses.java:4:22"));

    // A name javac knows no declaration of says so, and stays where it is.
    pUses->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pUses, "return", 2));
    app.Command(ID_ANALYSIS_GOTO_DEFINITION);
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > nDone + 1, kReplyMs);
    QCOMPARE(app.Frame()->GetMessageText(),
             QStringLiteral("No declaration of return is known to javac here"));
    QCOMPARE(ActivePlace(app.Frame()), QStringLiteral("Uses.java:4:11"));
}

void TestCodeNavigation::definitionInJdk()
{
    if (!QFileInfo(JavaHome() + "/lib/src.zip").isFile())
        QSKIP("the JDK's sources (openjdk-17-source) are not installed");
    ScopedCacheHome cache;
    QTemporaryDir dir;
    const QString uses =
        WriteFile(dir.path() + "/Hello.java",
                  "class Hello {\n    void f() { System.out.println(\"x\"); }\n}\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pUses = app.OpenEditor(uses);
    QVERIFY(pUses);
    pUses->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pUses, "println", 3));
    app.Command(ID_ANALYSIS_GOTO_DEFINITION);
    CCodeNavigation& navigation = app.Frame()->Navigation();
    QTRY_VERIFY_WITH_TIMEOUT(PathOf(navigation.ActiveEditor()).endsWith("/PrintStream.java"),
                             kReplyMs);
    CDravoltView* pJdk = navigation.ActiveEditor();
    // The JDK's own file, read-only in the editor and on disk, at println(String).
    QVERIFY(PathOf(pJdk).startsWith(cache.Path() + "/vesk/jdk-sources/"));
    QVERIFY(PathOf(pJdk).endsWith("/java.base/java/io/PrintStream.java"));
    QVERIFY(pJdk->isReadOnly());
    QVERIFY(!(QFileInfo(PathOf(pJdk)).permissions() & QFile::WriteOwner));
    const NavigationPlace place = CCodeNavigation::CaretPlace(pJdk);
    QVERIFY2(pJdk->text(int(place.nLine)).contains("void println(String"),
             qPrintable(pJdk->text(int(place.nLine))));
    // Typing changes nothing there.
    pJdk->setFocus();
    QTest::keyClicks(pJdk, "xyz");
    QVERIFY(!pJdk->isModified());
    app.Command(ID_NAVIGATE_BACK);
    QTRY_COMPARE(PathOf(navigation.ActiveEditor()), uses);
}

void TestCodeNavigation::jdkDefinitionWithoutSources()
{
    // The reply of a JDK whose sources are not installed names the class and the member:
    // its javadoc page opens in the help viewer when a help file is chosen, and the status
    // bar says what to install when none is.
    AppFixture app;
    QVERIFY(app.Start());
    QStringList helpCalls;
    const WinHelpEngine old = SetWinHelpEngine(
        [&helpCalls](QWidget*, const QString& path, UINT command, const QString& data) {
            helpCalls << QStringLiteral("%1 %2 %3").arg(path).arg(command).arg(data);
            return TRUE;
        });
    const QList<QStringList> println{{"class", "java.io.PrintStream", "java.base",
                                      "println(java.lang.String)", "java.io.PrintStream"}};
    const QList<QStringList> type{
        {"class", "java.util.Map$Entry", "java.base", "", "java.util.Map.Entry"}};
    CCodeNavigation& navigation = app.Frame()->Navigation();
    navigation.ShowDefinition({}, "println", println);
    QVERIFY(helpCalls.isEmpty());
    QVERIFY(app.Frame()->GetMessageText().contains("openjdk-17-source"));
    app.App().m_szHelpPath = "/doc/api/index.html";
    navigation.ShowDefinition({}, "println", println);
    navigation.ShowDefinition({}, "Entry", type);
    SetWinHelpEngine(old);
    QCOMPARE(helpCalls,
             (QStringList{
                 QStringLiteral("/doc/api/index.html %1 java.io.PrintStream.println").arg(HELP_KEY),
                 QStringLiteral("/doc/api/index.html %1 java.util.Map.Entry").arg(HELP_KEY)}));
}

void TestCodeNavigation::definitionInALibrary()
{
    // A class of one of the project's libraries, a jar without sources: F12 names it, where
    // without the libraries javac would know no declaration at all.
    QTemporaryDir dir;
    WriteFile(dir.path() + "/lib/lib/Tool.java",
              "package lib;\npublic class Tool {\n    public static int go() { return 1; }\n}\n");
    const QString bin = JavaHome() + "/bin/";
    QProcess javac;
    javac.start(bin + "javac", {"-d", dir.path() + "/classes", dir.path() + "/lib/lib/Tool.java"});
    QVERIFY(javac.waitForFinished(kReplyMs) && javac.exitCode() == 0);
    const QString jarPath = dir.path() + "/tool.jar";
    QProcess jar;
    jar.start(bin + "jar", {"cf", jarPath, "-C", dir.path() + "/classes", "."});
    QVERIFY(jar.waitForFinished(kReplyMs) && jar.exitCode() == 0);
    const QString uses = WriteFile(dir.path() + "/src/Uses.java",
                                   "class Uses {\n    int f() { return lib.Tool.go(); }\n}\n");
    AppFixture app;
    QVERIFY(app.Start());
    app.Frame()->Analysis().SetLibrariesSource([jarPath] { return QStringList{jarPath}; });
    CDravoltView* pUses = app.OpenEditor(uses);
    QVERIFY(pUses);
    QSignalSpy done(&app.Frame()->Navigation(), &CCodeNavigation::DefinitionDone);
    for (const char* name : {"go()", "Tool"}) {
        pUses->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pUses, name, 1));
        const int nDone = int(done.count());
        app.Command(ID_ANALYSIS_GOTO_DEFINITION);
        QTRY_VERIFY_WITH_TIMEOUT(done.count() > nDone, kReplyMs);
        QCOMPARE(app.Frame()->GetMessageText(),
                 QStringLiteral("lib.Tool is in one of the project's libraries, which has no "
                                "sources here"));
        QCOMPARE(PathOf(app.Frame()->Navigation().ActiveEditor()), uses);
    }
}

void TestCodeNavigation::usagesAcrossPackages()
{
    ProjectFixture project;
    QVERIFY(project.Start());
    const QString aText =
        "package p;\npublic class A {\n    public static int twice(int x) { return 2 * x; }\n"
        "    int four() { return twice(2); }\n    int twice() { return 0; }\n}\n";
    const QString a = WriteFile(project.Path("src/p/A.java"), aText.toUtf8());
    const QString b = WriteFile(project.Path("src/q/B.java"),
                                "package q;\nimport p.A;\nclass B {\n    int f() {\n"
                                "        return A.twice(3) + A.twice(A.twice(1));\n    }\n}\n");
    const QString c =
        WriteFile(project.Path("src/q/C.java"), "package q;\nclass C { int twice = 2; }\n");
    project.OpenProjectFile({a, b, c}, a, QString());
    CDravoltView* pA = project.app.OpenEditor(a);
    QVERIFY(pA);
    CCodeNavigation& navigation = project.app.Frame()->Navigation();
    QSignalSpy done(&navigation, &CCodeNavigation::UsagesDone);
    pA->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pA, "twice(2)", 1));
    pA->setFocus();
    QTest::keyClick(pA, Qt::Key_F12, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kReplyMs);
    // The pane in front, the declaration and the calls grouped by file with their lines;
    // not the other method of that name, nor the field in C.
    CUsagesWnd& pane = navigation.UsagesPane();
    QCOMPARE(project.app.Frame()->PaneArea()->CurrentPane(), static_cast<QWidget*>(&pane));
    QCOMPARE(pane.Summary(), QStringLiteral("Usages of twice: 5 in 2 files"));
    QStringList rows;
    for (int i = 0; i < pane.topLevelItemCount(); ++i) {
        rows << pane.topLevelItem(i)->text(0).section(u' ', 0, 0) + u' ' +
                    pane.topLevelItem(i)->text(0).section(u' ', -2);
        for (int j = 0; j < pane.topLevelItem(i)->childCount(); ++j)
            rows << pane.topLevelItem(i)->child(j)->text(0);
    }
    QCOMPARE(rows,
             (QStringList{"A.java 2 usages", "3: public static int twice(int x) { return 2 * x; }",
                          "4: int four() { return twice(2); }", "B.java 3 usages",
                          "5: return A.twice(3) + A.twice(A.twice(1));",
                          "5: return A.twice(3) + A.twice(A.twice(1));",
                          "5: return A.twice(3) + A.twice(A.twice(1));"}));
    // Enter on B's second usage opens B at its column.
    pane.setFocus();
    pane.setCurrentItem(pane.topLevelItem(1)->child(1));
    QTest::keyClick(&pane, Qt::Key_Return);
    QTRY_COMPARE(ActivePlace(project.app.Frame()), QStringLiteral("B.java:5:31"));
    // A double click on A's first: the declaration; Back goes to B's usage.
    QTreeWidgetItem* pFirst = pane.topLevelItem(0)->child(0);
    pane.scrollToItem(pFirst);
    const QPoint point = pane.visualItemRect(pFirst).center();
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, point);
    QTRY_COMPARE(ActivePlace(project.app.Frame()), QStringLiteral("A.java:3:23"));
    project.app.Command(ID_NAVIGATE_BACK);
    QTRY_COMPARE(ActivePlace(project.app.Frame()), QStringLiteral("B.java:5:31"));
}

void TestCodeNavigation::outlineFollowsCaret()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path() + "/Shapes.java",
                                   "import java.util.List;\npublic class Shapes {\n"
                                   "    private List<String> names;\n    Shapes(int n) { }\n"
                                   "    static <T> T first(List<T> list, int... rest) {\n"
                                   "        return null;\n    }\n    enum Kind { ROUND }\n}\n"
                                   "interface Drawable { void draw(); }\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    COutlineView& outline = app.Frame()->Navigation().Outline();
    QCOMPARE(outline.Editor(), pView);
    QTRY_COMPARE_WITH_TIMEOUT(outline.Entries(),
                              (QStringList{"Shapes", "  names : List<String>", "  Shapes(int)",
                                           "  first(List<T>, int...) : T", "  Kind",
                                           "    ROUND : Kind", "Drawable", "  draw() : void"}),
                              kReplyMs);
    // The caret in a method's body: that method is the current entry.
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pView, "return null"));
    QTRY_VERIFY(outline.currentItem());
    QTRY_COMPARE(outline.currentItem()->text(0), QStringLiteral("first(List<T>, int...) : T"));
    // A method typed in: there after the pause.
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, PositionOf(pView, "    enum"));
    pView->insert(QStringLiteral("    void added() { }\n"));
    QTRY_VERIFY_WITH_TIMEOUT(outline.Entries().contains("  added() : void"), kReplyMs);
    // Enter on an entry opens its place in the editor.
    outline.setFocus();
    QTreeWidgetItem* pDraw = outline.topLevelItem(1)->child(0);
    QCOMPARE(pDraw->text(0), QStringLiteral("draw() : void"));
    outline.setCurrentItem(pDraw);
    QTest::keyClick(&outline, Qt::Key_Return);
    QTRY_COMPARE(ActivePlace(app.Frame()), QStringLiteral("Shapes.java:11:27"));
    QVERIFY(pView->hasFocus());
    // docs/outline.png: VESK_OUTLINE_SCREENSHOT names where it goes.
    if (const QByteArray shot = qgetenv("VESK_OUTLINE_SCREENSHOT"); !shot.isEmpty()) {
        auto* pTabs = app.Frame()->findChild<QTabWidget*>(QStringLiteral("leftTabs"));
        QVERIFY(pTabs);
        pTabs->setCurrentWidget(&outline);
        if (auto* pSplit = app.Frame()->findChild<QSplitter*>(QStringLiteral("ideSplit")))
            pSplit->setSizes({300, 700});
        dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame())->showMaximized();
        app.Frame()->resize(1000, 640);
        app.Frame()->show();
        ProcessEvents();
        QVERIFY(app.Frame()->grab().save(QFile::decodeName(shot)));
        pTabs->setCurrentIndex(0);
    }
    // No editor: an empty outline.
    pView->GetDocument()->SetModifiedFlag(FALSE);
    dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame())->close();
    QTRY_VERIFY(outline.Entries().isEmpty());
}

void TestCodeNavigation::gotoSymbol()
{
    ProjectFixture project;
    QVERIFY(project.Start());
    const QString a = WriteFile(project.Path("src/p/A.java"),
                                "package p;\npublic class A {\n    static int twice(int x) {"
                                " return 2 * x; }\n    int twice() { return 0; }\n}\n");
    const QString b = WriteFile(project.Path("src/q/B.java"),
                                "package q;\nclass B {\n    String value;\n"
                                "    String getSelectedValue() { return value; }\n}\n");
    project.OpenProjectFile({a, b}, a, QString());
    project.app.Command(ID_ANALYSIS_GOTO_SYMBOL);
    CCodeNavigation& navigation = project.app.Frame()->Navigation();
    CGotoSymbolDlg* pDialog = navigation.GotoSymbolDialog();
    QVERIFY(pDialog);
    QTest::keyClicks(pDialog->NameEdit(), "tw");
    QTRY_COMPARE_WITH_TIMEOUT(
        pDialog->Listed(),
        (QStringList{"twice(int) : int  (p.A, A.java)", "twice() : int  (p.A, A.java)"}), kReplyMs);
    // By its humps, and a type in another case.
    pDialog->NameEdit()->setText("gSV");
    QCOMPARE(pDialog->Listed(), (QStringList{"getSelectedValue() : String  (q.B, B.java)"}));
    pDialog->NameEdit()->setText("b");
    QCOMPARE(pDialog->Listed(), (QStringList{"B  (q, B.java)"}));
    // Enter opens the declaration and closes the box.
    pDialog->NameEdit()->setText("getSel");
    QTest::keyClick(pDialog->NameEdit(), Qt::Key_Return);
    QTRY_COMPARE(ActivePlace(project.app.Frame()), QStringLiteral("B.java:4:12"));
    QTRY_VERIFY(!navigation.GotoSymbolDialog());
}

QTEST_MAIN(TestCodeNavigation)
#include "tst_codenavigation.moc"
