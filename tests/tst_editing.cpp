// Typing in the editor: the indentation rules, Enter and a closing brace as typed, the
// tab settings of the Options menu, and the brace that matches the one at the caret.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CTabsDlg.h"
#include "editor/Indentation.h"
#include "resources/Resource.h"

#include "framework/CMDIChildWnd.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace
{
using Sci = QsciScintillaBase;

const IndentStyle kSpaces4{4, false};
const IndentStyle kTabs4{4, true};

CDravoltView* NewEditor(AppFixture& app)
{
    app.Command(ID_FILE_NEW);
    ProcessEvents();
    CMDIChildWnd* pFrame = app.Frame()->MDIGetActive();
    auto* pView = pFrame ? dynamic_cast<CDravoltView*>(pFrame->GetActiveView()) : nullptr;
    if (!pView)
        return nullptr;
    app.Frame()->activateWindow();
    if (!QTest::qWaitForWindowActive(app.Frame()))
        return nullptr;
    pView->setFocus();
    ProcessEvents();
    return pView;
}

// Types text as keys; "\n" is Enter.
void Type(CDravoltView* pView, const QByteArray& keys)
{
    for (const char ch : keys) {
        if (ch == '\n')
            QTest::keyClick(pView, Qt::Key_Return);
        else
            QTest::keyClicks(pView, QString(QLatin1Char(ch)));
    }
}

// Presses a button of a dialog that the prompts run; returns how the dialog ended.
int Press(QDialog& dialog, int nID)
{
    auto* pButton = qobject_cast<QPushButton*>(dynamic_cast<CDialog&>(dialog).GetDlgItem(nID));
    if (!pButton)
        return -1;
    pButton->click();
    return dialog.result();
}

void SetCaret(CDravoltView* pView, long nPos)
{
    pView->SendScintilla(Sci::SCI_GOTOPOS, static_cast<uintptr_t>(nPos));
    ProcessEvents();
}
} // namespace

class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    void newLineIndent_data();
    void newLineIndent();
    void oneLevelLess_data();
    void oneLevelLess();
    void typedIndentation_data();
    void typedIndentation();
    void enterIsOneUndoStep();
    void tabsDialog();
    void tabsFromProfile_data();
    void tabsFromProfile();
    void braceMatch_data();
    void braceMatch();
};

void TestEditing::newLineIndent_data()
{
    QTest::addColumn<QByteArray>("above");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<bool>("useTabs");
    QTest::addColumn<QByteArray>("indent");

    QTest::newRow("no indentation")
        << QByteArray("int x;") << QByteArray() << false << QByteArray();
    QTest::newRow("kept") << QByteArray("    int x;") << QByteArray() << false
                          << QByteArray("    ");
    QTest::newRow("tabs kept as they are")
        << QByteArray("\t  x();") << QByteArray() << false << QByteArray("\t  ");
    QTest::newRow("blank line keeps its blanks")
        << QByteArray("      ") << QByteArray() << false << QByteArray("      ");
    QTest::newRow("after a brace, spaces")
        << QByteArray("class A {") << QByteArray() << false << QByteArray("    ");
    QTest::newRow("after a brace, a tab")
        << QByteArray("    if (a) {") << QByteArray() << true << QByteArray("    \t");
    QTest::newRow("spaces to the next level stop")
        << QByteArray("  {") << QByteArray() << false << QByteArray("    ");
    QTest::newRow("brace then blanks and a comment")
        << QByteArray("if (a) {   // the case") << QByteArray() << false << QByteArray("    ");
    QTest::newRow("brace then a closed block comment")
        << QByteArray("if (a) { /* x */ ") << QByteArray() << false << QByteArray("    ");
    QTest::newRow("brace inside a line comment")
        << QByteArray("x(); // {") << QByteArray() << false << QByteArray();
    QTest::newRow("brace in an open block comment")
        << QByteArray("x(); /* {") << QByteArray() << false << QByteArray();
    QTest::newRow("brace in a string")
        << QByteArray("s = \"{\";") << QByteArray() << false << QByteArray();
    QTest::newRow("brace ending a string")
        << QByteArray("s = \"a\\\"{") << QByteArray() << false << QByteArray();
    QTest::newRow("brace in a character")
        << QByteArray("c = '{'") << QByteArray() << false << QByteArray();
    QTest::newRow("brace after a string")
        << QByteArray("if (s.equals(\"}\")) {") << QByteArray() << false << QByteArray("    ");
    QTest::newRow("closed block") << QByteArray("    { x(); }") << QByteArray() << false
                                  << QByteArray("    ");
    QTest::newRow("between braces")
        << QByteArray("    void f() {") << QByteArray("}") << false << QByteArray("    ");
    QTest::newRow("closing brace moves down")
        << QByteArray("        x();") << QByteArray("}") << false << QByteArray("    ");
    QTest::newRow("closing brace at the margin")
        << QByteArray("x();") << QByteArray("}") << false << QByteArray();
    QTest::newRow("other text moves down")
        << QByteArray("    a") << QByteArray("b }") << false << QByteArray("    ");
}

void TestEditing::newLineIndent()
{
    QFETCH(QByteArray, above);
    QFETCH(QByteArray, rest);
    QFETCH(bool, useTabs);
    QFETCH(QByteArray, indent);
    QCOMPARE(IndentForNewLine(above, rest, useTabs ? kTabs4 : kSpaces4), indent);
}

void TestEditing::oneLevelLess_data()
{
    QTest::addColumn<QByteArray>("blanks");
    QTest::addColumn<QByteArray>("less");

    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("under one level") << QByteArray("  ") << QByteArray();
    QTest::newRow("one level") << QByteArray("    ") << QByteArray();
    QTest::newRow("two levels") << QByteArray("        ") << QByteArray("    ");
    QTest::newRow("between stops") << QByteArray("      ") << QByteArray("    ");
    QTest::newRow("tabs") << QByteArray("\t\t") << QByteArray("\t");
    QTest::newRow("tab and spaces") << QByteArray("\t  ") << QByteArray("\t");
    QTest::newRow("spaces and a tab") << QByteArray("  \t\t") << QByteArray("  \t");
    QTest::newRow("a tab cut in two") << QByteArray("      \t") << QByteArray("    ");
}

void TestEditing::oneLevelLess()
{
    QFETCH(QByteArray, blanks);
    QFETCH(QByteArray, less);
    QCOMPARE(IndentOneLevelLess(blanks, kSpaces4), less);
    QCOMPARE(BlankWidth(IndentOneLevelMore(less, kSpaces4), 4), BlankWidth(less, 4) + 4);
}

void TestEditing::typedIndentation_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("a class, spaces")
        << QByteArray() << QByteArray("class A {\nint x;\nvoid f() {\nx = 1;\n}\n}")
        << QByteArray("class A {\r\n    int x;\r\n    void f() {\r\n"
                      "        x = 1;\r\n    }\r\n}");
    QTest::newRow("a class, tabs of 8")
        << QByteArray("[Editor]\nTabWidth=8\nUseTabs=1\n") << QByteArray("class A {\nint x;\n}")
        << QByteArray("class A {\r\n\tint x;\r\n}");
    QTest::newRow("a closing brace after text stays")
        << QByteArray() << QByteArray("class A {\nint[] a = {1};")
        << QByteArray("class A {\r\n    int[] a = {1};");
    QTest::newRow("Tab key writes spaces")
        << QByteArray("[Editor]\nTabWidth=3\n") << QByteArray("\tx") << QByteArray("   x");
}

void TestEditing::typedIndentation()
{
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, text);
    AppFixture app;
    if (!profile.isEmpty())
        app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    for (const char ch : keys) {
        if (ch == '\t')
            QTest::keyClick(pView, Qt::Key_Tab);
        else
            Type(pView, QByteArray(1, ch));
    }
    QCOMPARE(pView->GetBytes(), text);
}

void TestEditing::enterIsOneUndoStep()
{
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    Type(pView, "    f() {");
    // Enter in the middle of a line: the rest moves down without its own blanks.
    Type(pView, "  x();");
    SetCaret(pView, 9);
    Type(pView, "\n");
    QCOMPARE(pView->GetBytes(), QByteArray("    f() {\r\n        x();"));
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), 19L);
    pView->undo();
    QCOMPARE(pView->GetBytes(), QByteArray("    f() {  x();"));
}

void TestEditing::tabsDialog()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    QVERIFY(pView);
    QCOMPARE(pView->tabWidth(), 4);
    QVERIFY(!pView->indentationsUseTabs());

    // The dialog shows the settings; OK keeps what was chosen, for every editor.
    int nShownWidth = 0;
    bool bShownTabs = true;
    app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& tabs = dynamic_cast<CTabsDlg&>(dialog);
        nShownWidth = tabs.m_spinTabWidth->value();
        bShownTabs = tabs.m_radioTabs->isChecked();
        tabs.m_spinTabWidth->setValue(2);
        tabs.m_radioTabs->setChecked(true);
        return Press(dialog, IDOK);
    });
    app.Command(ID_OPTIONS_TABS);
    QCOMPARE(nShownWidth, 4);
    QVERIFY(!bShownTabs);
    QCOMPARE(pView->tabWidth(), 2);
    QVERIFY(pView->indentationsUseTabs());
    QSettings profile(app.Config().ProfilePath(), QSettings::IniFormat);
    QCOMPARE(profile.value(QStringLiteral("Editor/TabWidth")).toInt(), 2);
    QCOMPARE(profile.value(QStringLiteral("Editor/UseTabs")).toInt(), 1);

    // Cancel changes nothing, even what was changed in the dialog.
    app.Prompts().AnswerDialog([](QDialog& dialog) {
        dynamic_cast<CTabsDlg&>(dialog).m_spinTabWidth->setValue(8);
        return Press(dialog, IDCANCEL);
    });
    app.Command(ID_OPTIONS_TABS);
    QCOMPARE(pView->tabWidth(), 2);
    QCOMPARE(app.App().m_nTabWidth, 2);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestEditing::tabsFromProfile_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<bool>("useTabs");

    QTest::newRow("none") << QByteArray() << 4 << false;
    QTest::newRow("set") << QByteArray("[Editor]\nTabWidth=8\nUseTabs=1\n") << 8 << true;
    QTest::newRow("zero") << QByteArray("[Editor]\nTabWidth=0\n") << 4 << false;
    QTest::newRow("too wide") << QByteArray("[Editor]\nTabWidth=400\n") << 4 << false;
    QTest::newRow("not a number") << QByteArray("[Editor]\nTabWidth=wide\n") << 4 << false;
}

void TestEditing::tabsFromProfile()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, tabWidth);
    QFETCH(bool, useTabs);
    AppFixture app;
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    QCOMPARE(pView->tabWidth(), tabWidth);
    QCOMPARE(pView->indentationsUseTabs(), useTabs);
}

void TestEditing::braceMatch_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("brace");
    QTest::addColumn<int>("match");

    // 0         1         2
    // 0123456789012345678901234
    // f(a[1]) { s = "}"; }  {
    QTest::newRow("after an opening parenthesis") << 2 << 1 << 6;
    QTest::newRow("before an opening parenthesis") << 1 << 1 << 6;
    QTest::newRow("after a closing bracket") << 6 << 5 << 3;
    QTest::newRow("braces around a string") << 9 << 8 << 19;
    QTest::newRow("brace in a string is the string's") << 16 << 15 << -1;
    QTest::newRow("unmatched") << 23 << 22 << -1;
    QTest::newRow("no brace") << 12 << -1 << -1;
}

void TestEditing::braceMatch()
{
    QFETCH(int, caret);
    QFETCH(int, brace);
    QFETCH(int, match);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(
        WriteFile(dir.filePath(QStringLiteral("A.java")), "f(a[1]) { s = \"}\"; }  {"));
    QVERIFY(pView);
    pView->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    SetCaret(pView, caret);
    QCOMPARE(pView->BraceAtCaret(), long(brace));
    QCOMPARE(pView->MatchingBrace(), long(match));
}

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
