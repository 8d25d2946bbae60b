// Completion in the editor against the real javac: the list after a '.' and a pause, and
// after Ctrl+Space on a half-typed word; typing narrows it (a prefix, camel-case humps);
// Enter inserts up to the caret, Tab over the whole word, a method with its parentheses
// and the caret between them when it takes arguments; a type's import added with it, one
// undo step for both; Escape closes. The order the list narrows to, and the first
// sentences of javadoc pages beside the entries (a javadoc folder made by javadoc). F1 on
// the symbol itself: a member's page at its anchor, a variable's type, the word rule for a
// selection or a help file that is no javadoc folder.

#include "TestSupport.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CCompletion.h"
#include "analysis/CCompletionPopup.h"
#include "analysis/CJavadocSentences.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/CSymbolHelp.h"
#include "analysis/CompletionList.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "help/CHelpTopicView.h"
#include "help/CHelpViewer.h"
#include "help/HelpEngine.h"
#include "help/JavadocSummary.h"
#include "resources/Resource.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{
constexpr int kReplyMs = 120000;

const char kTool[] = R"(package app;

/** Tools for the tests. They are small. */
public class Tool {
    /** A tool of a name. */
    public Tool(String name) { }
    /** Makes the tool sharp. Then it cuts
     * better than before. */
    public void sharpen(int times) { }
    /** How sharp it is. */
    public int edge;
    public int undocumented() { return 0; }
    /** A part of a tool. */
    public static class Part { }
}
)";

// The javadoc of Tool in folder api under dir; empty when javadoc failed.
QString MakeJavadoc(const QString& dir)
{
    const QString javadoc = QStandardPaths::findExecutable(QStringLiteral("javadoc"));
    if (javadoc.isEmpty())
        return {};
    const QString api = dir + QStringLiteral("/api");
    QProcess run;
    run.start(javadoc, {QStringLiteral("-quiet"), QStringLiteral("-d"), api,
                        dir + QStringLiteral("/app/Tool.java")});
    if (!run.waitForFinished(180000) || run.exitCode() != 0)
        return {};
    return api;
}

QString LineText(CDravoltView* pView, int nLine)
{
    return pView->text(nLine).remove(u'\r').remove(u'\n');
}

// Replaces line nLine's text after its indentation, the caret at nCaret of the new text
// (-1: its end).
void SetLine(CDravoltView* pView, int nLine, const QString& text, int nCaret = -1)
{
    const QString indent = QStringLiteral("        ");
    pView->setSelection(nLine, 0, nLine, int(LineText(pView, nLine).size()));
    pView->replaceSelectedText(indent + text);
    pView->setCursorPosition(nLine, int(indent.size() + (nCaret < 0 ? text.size() : nCaret)));
}

int CaretColumn(CDravoltView* pView)
{
    int nLine = 0;
    int nIndex = 0;
    pView->getCursorPosition(&nLine, &nIndex);
    return nIndex;
}

CompletionCandidate Candidate(const QString& kind, const QString& name)
{
    CompletionCandidate c;
    c.kind = kind;
    c.name = name;
    c.label = name;
    return c;
}
} // namespace

class TestCompletion : public QObject
{
    Q_OBJECT
private slots:
    void narrowing_data();
    void narrowing();
    void javadocSentences();
    void inTheEditor();
    void helpOnTheSymbol();
};

void TestCompletion::narrowing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing typed: locals, members by name, types, keywords")
        << "" << QStringList{"gsv", "getSelectedValue", "getSize", "Graphics", "GSV", "goto"};
    QTest::newRow("a prefix in the same case before one in another case")
        << "g" << QStringList{"gsv", "getSelectedValue", "getSize", "goto", "Graphics", "GSV"};
    QTest::newRow("camel-case humps after the prefixes")
        << "gSV" << QStringList{"gsv", "getSelectedValue", "GSV"};
    QTest::newRow("no match") << "x" << QStringList{};
}

void TestCompletion::narrowing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const QList<CompletionCandidate> candidates = {
        Candidate("keyword", "goto"),           Candidate("type", "Graphics"),
        Candidate("method", "getSize"),         Candidate("type", "GSV"),
        Candidate("field", "getSelectedValue"), Candidate("local", "gsv")};
    QStringList names;
    for (int i : NarrowCompletion(candidates, typed))
        names << candidates[i].name;
    QCOMPARE(names, expected);
}

void TestCompletion::javadocSentences()
{
    QTemporaryDir dir;
    WriteFile(dir.path() + "/app/Tool.java", kTool);
    const QString api = MakeJavadoc(dir.path());
    QVERIFY2(!api.isEmpty(), "javadoc made no folder");
    QFile page(api + "/app/Tool.html");
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QHash<QString, QString> sentences = JavadocSummary::FirstSentences(page.readAll());
    QCOMPARE(sentences.value(QString()), QStringLiteral("Tools for the tests."));
    QCOMPARE(sentences.value("sharpen(int)"), QStringLiteral("Makes the tool sharp."));
    QCOMPARE(sentences.value("edge"), QStringLiteral("How sharp it is."));
    QCOMPARE(sentences.value("<init>(java.lang.String)"), QStringLiteral("A tool of a name."));
    // A member without documentation takes no other's sentence.
    QVERIFY(!sentences.contains("undocumented()"));
    // By the binary name, from the folder or a page in it; a nested type's own page.
    CJavadocSentences lookup;
    QCOMPARE(lookup.Sentence(api, "app.Tool", "sharpen(int)"),
             QStringLiteral("Makes the tool sharp."));
    QCOMPARE(lookup.Sentence(api + "/index.html", "app.Tool$Part", QString()),
             QStringLiteral("A part of a tool."));
    QVERIFY(lookup.Sentence(api, "app.Missing", QString()).isEmpty());
    // A help file that is not a javadoc folder documents nothing.
    QVERIFY(lookup.Sentence(dir.path() + "/app/Tool.java", "app.Tool", QString()).isEmpty());
}

void TestCompletion::inTheEditor()
{
    QTemporaryDir dir;
    WriteFile(dir.path() + "/app/Tool.java", kTool);
    const QString api = MakeJavadoc(dir.path());
    QVERIFY2(!api.isEmpty(), "javadoc made no folder");
    const QByteArray source = "package app;\n"
                              "\n"
                              "public class Main {\n"
                              "    static class Sel { Object getSelectedValue() { return null; }"
                              " int getSize() { return 0; } }\n"
                              "    void f(Sel sel, String s) {\n"
                              "        \n"
                              "    }\n"
                              "}\n";
    const QString path = WriteFile(dir.path() + "/app/Main.java", source);
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = api;
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    app.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    pView->setFocus();
    QTRY_VERIFY(pView->hasFocus());
    CCompletion& completion = app.Frame()->Completion();
    const int nLine = 5;
    // docs/completion.png: VESK_COMPLETION_SCREENSHOT names where it goes.
    const QString shot = qEnvironmentVariable("VESK_COMPLETION_SCREENSHOT");
    if (!shot.isEmpty()) {
        app.Frame()->resize(900, 560);
        if (QMdiSubWindow* pWindow = app.Frame()->MDIClient()->activeSubWindow())
            pWindow->showMaximized();
        ProcessEvents();
    }

    // A '.' and a pause: the members of the expression's type; typing narrows them;
    // Enter inserts a method without arguments with the caret after its parentheses.
    SetLine(pView, nLine, QString());
    QTest::keyClicks(pView, "\"abc\".");
    QTRY_VERIFY_WITH_TIMEOUT(completion.IsShown(), kReplyMs);
    QVERIFY(completion.ShownLabels().contains("length() : int"));
    QVERIFY(completion.ShownLabels().contains("isEmpty() : boolean"));
    QTest::keyClicks(pView, "len");
    QTRY_COMPARE(completion.ShownLabels(), QStringList{"length() : int"});
    QCOMPARE(completion.Popup()->Entries(), QStringList{"length() : int"});
    QTest::keyClick(pView, Qt::Key_Return);
    QVERIFY(!completion.IsShown());
    QCOMPARE(LineText(pView, nLine), QStringLiteral("        \"abc\".length()"));
    QCOMPARE(CaretColumn(pView), int(LineText(pView, nLine).size()));

    // Ctrl+Space on a half-typed word: humps narrow; Escape closes and changes nothing.
    SetLine(pView, nLine, "sel.gSV");
    QVERIFY(app.IsEnabled(ID_EDIT_COMPLETE_WORD));
    app.Command(ID_EDIT_COMPLETE_WORD);
    QTRY_VERIFY_WITH_TIMEOUT(completion.IsShown(), kReplyMs);
    QCOMPARE(completion.ShownLabels(), QStringList{"getSelectedValue() : Object"});
    QTest::keyClick(pView, Qt::Key_Escape);
    QVERIFY(!completion.IsShown());
    QCOMPARE(LineText(pView, nLine), QStringLiteral("        sel.gSV"));

    // Tab replaces the whole word; a method with arguments leaves the caret between
    // its parentheses. Down chose the second entry.
    SetLine(pView, nLine, "s.substring", 4);
    app.Command(ID_EDIT_COMPLETE_WORD);
    QTRY_VERIFY_WITH_TIMEOUT(completion.IsShown(), kReplyMs);
    const QStringList su = completion.ShownLabels();
    QVERIFY2(su.size() >= 3 && su[0] == "subSequence(int, int) : CharSequence" &&
                 su[1].startsWith("substring("),
             qPrintable(su.join(u'|')));
    QTest::keyClick(pView, Qt::Key_Down);
    QCOMPARE(completion.Popup()->CurrentRow(), 1);
    QTest::keyClick(pView, Qt::Key_Tab);
    QCOMPARE(LineText(pView, nLine), QStringLiteral("        s.substring()"));
    QCOMPARE(CaretColumn(pView), int(LineText(pView, nLine).size()) - 1);

    // The first sentence of the chosen entry's javadoc beside the list.
    SetLine(pView, nLine, "new Tool(\"a\")");
    QTest::keyClicks(pView, ".");
    QTRY_VERIFY_WITH_TIMEOUT(completion.IsShown(), kReplyMs);
    const int nSharpen = int(completion.ShownLabels().indexOf("sharpen(int) : void"));
    QVERIFY2(nSharpen >= 0, qPrintable(completion.ShownLabels().join(u'|')));
    completion.Popup()->SetCurrentRow(nSharpen);
    QCOMPARE(completion.Popup()->Documentation(), QStringLiteral("Makes the tool sharp."));
    if (!shot.isEmpty())
        QVERIFY(app.Frame()->grab().save(shot));
    const int nHash = int(completion.ShownLabels().indexOf("hashCode() : int"));
    QVERIFY(nHash >= 0);
    completion.Popup()->SetCurrentRow(nHash);
    QVERIFY(completion.Popup()->Documentation().isEmpty());
    QTest::keyClick(pView, Qt::Key_Escape);

    // A type that needs an import: the import after the package clause, in the same
    // step to undo as the name.
    const QString before = pView->text();
    SetLine(pView, nLine, "ArrayL");
    const QString typed = pView->text();
    app.Command(ID_EDIT_COMPLETE_WORD);
    QTRY_VERIFY_WITH_TIMEOUT(completion.IsShown(), kReplyMs);
    const int nArrayList = int(completion.ShownLabels().indexOf("ArrayList - java.util"));
    QVERIFY2(nArrayList >= 0, qPrintable(completion.ShownLabels().join(u'|')));
    completion.Popup()->SetCurrentRow(nArrayList);
    QTest::keyClick(pView, Qt::Key_Return);
    QVERIFY(pView->text().startsWith("package app;\r\n\r\nimport java.util.ArrayList;\r\n\r\n"
                                     "public class Main {\r\n"));
    QCOMPARE(LineText(pView, nLine + 2), QStringLiteral("        ArrayList"));
    QCOMPARE(CaretColumn(pView), int(LineText(pView, nLine + 2).size()));
    pView->undo();
    QCOMPARE(pView->text(), typed);
    QVERIFY(typed != before);
}

void TestCompletion::helpOnTheSymbol()
{
    QTemporaryDir dir;
    WriteFile(dir.path() + "/app/Tool.java", kTool);
    const QString api = MakeJavadoc(dir.path());
    QVERIFY2(!api.isEmpty(), "javadoc made no folder");
    const QString path =
        WriteFile(dir.path() + "/app/Main.java", "package app;\n"
                                                 "\n"
                                                 "public class Main {\n"
                                                 "    void f(String x) {\n"
                                                 "        Tool.Part part = new Tool.Part();\n"
                                                 "        new Tool(\"a\").sharpen(2);\n"
                                                 "        System.out.println(x);\n"
                                                 "        int n = part.hashCode();\n"
                                                 "    }\n"
                                                 "}\n");
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_szHelpPath = api;
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    app.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    pView->setFocus();
    QTRY_VERIFY(pView->hasFocus());
    CSymbolHelp& help = app.Frame()->SymbolHelp();
    // The service started and javac's classes loaded first: F1 gives it a few seconds.
    CAnalysisService& service = app.Frame()->Analysis().Service();
    bool bWarm = false;
    service.Request("symbol",
                    QStringList{path} + CLiveAnalysis::CompileFields(path) << QStringLiteral("0"),
                    [&bWarm](const AnalysisReply&) { bWarm = true; });
    QTRY_VERIFY_WITH_TIMEOUT(bWarm, kReplyMs);
    QSignalSpy answered(&help, &CSymbolHelp::Answered);
    const QString text = pView->text();
    // F1 reaches the editor while the main window is the active one (not the viewer).
    auto helpAt = [&](const char* word, int nInto) {
        app.Frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
        pView->setFocus();
        const long nPos = long(text.indexOf(QLatin1String(word)) + nInto);
        pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, nPos, nPos);
        QTest::keyClick(pView, Qt::Key_F1);
    };

    // A member of the project's class: its page at its anchor.
    helpAt("sharpen", 3);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, kReplyMs);
    QCOMPARE(answered[0][0].toString(), QStringLiteral("app.Tool#sharpen(int)"));
    QTRY_VERIFY(HelpViewer() && HelpViewer()->isVisible());
    const QUrl page = HelpViewer()->TopicView()->source();
    QCOMPARE(page.adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(api + "/app/Tool.html"));
    QCOMPARE(page.fragment(), QStringLiteral("sharpen(int)"));

    // The JDK's println of a String, by the type that declares it.
    helpAt("println", 2);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, kReplyMs);
    QCOMPARE(answered[1][0].toString(),
             QStringLiteral("java.io.PrintStream#println(java.lang.String)"));

    // A variable: the page of its declared type, a nested one.
    helpAt("part.hashCode", 1);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 3, kReplyMs);
    QCOMPARE(answered[2][0].toString(), QStringLiteral("app.Tool.Part"));
    QTRY_COMPARE(HelpViewer()->TopicView()->source().adjusted(QUrl::RemoveFragment),
                 QUrl::fromLocalFile(api + "/app/Tool.Part.html"));

    // A selection is looked up as it is, at once; so is everything with a help file
    // that is not a javadoc folder.
    const long nFrom = long(text.indexOf("sharpen"));
    app.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, nFrom, nFrom + 5);
    QTest::keyClick(pView, Qt::Key_F1);
    QCOMPARE(HelpViewer()->FilterEdit()->text(), QStringLiteral("sharp"));
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, nFrom + 2, nFrom + 2);
    app.App().m_szHelpPath = dir.path() + "/app/Tool.java";
    QVERIFY(!help.Request(pView, [] {}));
    QCOMPARE(answered.size(), 3);
}

QTEST_MAIN(TestCompletion)
#include "tst_completion.moc"
