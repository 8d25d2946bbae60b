// Typing in the editor: the indentation rules, Enter and a closing brace as typed, the
// tab settings of the Options menu, and the brace that matches the one at the caret.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CGotoLineDlg.h"
#include "editor/CTabsDlg.h"
#include "editor/Indentation.h"
#include "resources/Resource.h"

#include "framework/CMDIChildWnd.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace
{
using Sci = QsciScintillaBase;

// The expected blanks in the tables below count on a level of 4 columns. The second field is what
// newLineIndent() switches with its useTabs column.
const IndentStyle kSpaces4{4, false};
const IndentStyle kTabs4{4, true};

// Gives null when one of its steps fails, so each caller checks the result before using it. The
// main window must be active and the view focused before keys are sent, because Qt matches
// shortcuts such as Ctrl+Q against the active window.
CDravoltView* NewEditor(AppFixture& app)
{
    app.Command(ID_FILE_NEW);
    ProcessEvents();
    CMDIChildWnd* pFrame = app.Frame()->MDIGetActive();
    // The cast also gives null when the active child shows some other kind of view.
    auto* pView = pFrame ? dynamic_cast<CDravoltView*>(pFrame->GetActiveView()) : nullptr;
    if (!pView)
        return nullptr;
    app.Frame()->activateWindow();
    // Window activation is asynchronous: asking for it is not enough, and the wait gives up with
    // false after its timeout.
    if (!QTest::qWaitForWindowActive(app.Frame()))
        return nullptr;
    pView->setFocus();
    ProcessEvents();
    return pView;
}

// Types text as keys; "\n" is Enter.
void Type(CDravoltView* pView, const QByteArray& keys)
{
    // Each byte is turned into one character through Latin-1, so the keys have to be ASCII: a
    // two-byte UTF-8 letter would arrive as two characters. Enter is sent as a key, not as text,
    // so that the editor's own handling of it runs.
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
    // The cast to a reference throws if the dialog is not a CDialog. A missing button gives -1 and
    // leaves the dialog open.
    auto* pButton = qobject_cast<QPushButton*>(dynamic_cast<CDialog&>(dialog).GetDlgItem(nID));
    if (!pButton)
        return -1;
    // click() runs the connected slots before it returns, so the result is already set when it is
    // read.
    pButton->click();
    return dialog.result();
}

// nPos counts bytes, not characters. Moving the caret this way also drops the selection, and the
// events are run so that whatever follows the caret is up to date before a test checks it.
void SetCaret(CDravoltView* pView, long nPos)
{
    pView->SendScintilla(Sci::SCI_GOTOPOS, static_cast<uintptr_t>(nPos));
    ProcessEvents();
}
} // namespace

// Qt Test runs each slot here as a test, once for each row that the slot of the same name ending
// in _data has set up. newLineIndent() and oneLevelLess() call the indentation functions directly;
// the others start an application through AppFixture and mostly send it keys and commands. A
// failed check returns from the slot at once, so later steps may rely on earlier ones.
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
    void enterInIndentation_data();
    void enterInIndentation();
    void tabsDialog();
    void tabsFromProfile_data();
    void tabsFromProfile();
    void braceMatch_data();
    void braceMatch();
    void undoRedoSelectAllKeys();
    void goToLine();
    void labelKeysReachTheirFields_data();
    void labelKeysReachTheirFields();
    void windowKeys();
    void exitKey();
};

// Enter splits a line at the caret: above is the part before it, rest the part after it, and
// indent the blanks the new line should get.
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
    // The style asks for spaces, yet the tab stays: blanks taken over from the line above are
    // copied, not rewritten.
    QTest::newRow("tabs kept as they are")
        << QByteArray("\t  x();") << QByteArray() << false << QByteArray("\t  ");
    QTest::newRow("blank line keeps its blanks")
        << QByteArray("      ") << QByteArray() << false << QByteArray("      ");
    QTest::newRow("after a brace, spaces")
        << QByteArray("class A {") << QByteArray() << false << QByteArray("    ");
    // The four spaces are kept and only the added level is a tab, which takes the width from 4 to
    // 8.
    QTest::newRow("after a brace, a tab")
        << QByteArray("    if (a) {") << QByteArray() << true << QByteArray("    \t");
    // The new level ends at the next multiple of 4, so a width of 2 grows to 4 and not to 6.
    QTest::newRow("spaces to the next level stop")
        << QByteArray("  {") << QByteArray() << false << QByteArray("    ");
    // A comment behind the brace is skipped when the last piece of code on the line is looked for.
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
    // The text is s = "a\"{ with an escaped quote. That quote does not end the string, so the
    // brace is still inside it and adds no level.
    QTest::newRow("brace ending a string")
        << QByteArray("s = \"a\\\"{") << QByteArray() << false << QByteArray();
    QTest::newRow("brace in a character")
        << QByteArray("c = '{'") << QByteArray() << false << QByteArray();
    // The closing brace in the string does not count against the opening one at the end of the
    // line.
    QTest::newRow("brace after a string")
        << QByteArray("if (s.equals(\"}\")) {") << QByteArray() << false << QByteArray("    ");
    // The last code on the line is the closing brace, so the width of 4 is kept and no level is
    // added.
    QTest::newRow("closed block") << QByteArray("    { x(); }") << QByteArray() << false
                                  << QByteArray("    ");
    // The opening brace before the caret and the closing one after it cancel out: 4 + 4 - 4 = 4.
    QTest::newRow("between braces")
        << QByteArray("    void f() {") << QByteArray("}") << false << QByteArray("    ");
    // With no opening brace above, the closing brace goes one level out, from 8 to 4.
    QTest::newRow("closing brace moves down")
        << QByteArray("        x();") << QByteArray("}") << false << QByteArray("    ");
    // The width is 0 already and cannot go lower.
    QTest::newRow("closing brace at the margin")
        << QByteArray("x();") << QByteArray("}") << false << QByteArray();
    // Only a closing brace that comes first in the rest takes a level away; here b stands before
    // it.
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

// The result ends at the nearest level stop below the old width, so widths 4 and 6 give 0 and 4,
// and a width under one level gives nothing.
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
    // The tab reaches column 4 and the spaces column 6. Going back to 4 takes the two spaces and
    // leaves the tab.
    QTest::newRow("tab and spaces") << QByteArray("\t  ") << QByteArray("\t");
    // The first tab fills only columns 2 and 3, up to the stop at 4, and the second reaches 8.
    // Taking the second away leaves a width of 4.
    QTest::newRow("spaces and a tab") << QByteArray("  \t\t") << QByteArray("  \t");
    // Six spaces and a tab make a width of 8. The stop at 4 lies within the spaces, so the tab and
    // two of the spaces go.
    QTest::newRow("a tab cut in two") << QByteArray("      \t") << QByteArray("    ");
}

void TestEditing::oneLevelLess()
{
    QFETCH(QByteArray, blanks);
    QFETCH(QByteArray, less);
    QCOMPARE(IndentOneLevelLess(blanks, kSpaces4), less);
    // The way back is checked by width and not by bytes, since a tab may come back as spaces. Each
    // less value ends on a stop, at 0 or 4, so one level more is exactly 4 columns wider.
    QCOMPARE(BlankWidth(IndentOneLevelMore(less, kSpaces4), 4), BlankWidth(less, 4) + 4);
}

void TestEditing::typedIndentation_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("text");

    // The keys hold no blanks at the start of a line, so the indentation in the result is the
    // editor's: 4 after the class brace, 8 inside f(). Each closing brace typed on a blank line
    // then moves out one level, to 4 and to 0.
    QTest::newRow("a class, spaces")
        << QByteArray() << QByteArray("class A {\nint x;\nvoid f() {\nx = 1;\n}\n}")
        << QByteArray("class A {\r\n    int x;\r\n    void f() {\r\n"
                      "        x = 1;\r\n    }\r\n}");
    QTest::newRow("a class, tabs of 8")
        << QByteArray("[Editor]\nTabWidth=8\nUseTabs=1\n") << QByteArray("class A {\nint x;\n}")
        << QByteArray("class A {\r\n\tint x;\r\n}");
    // The brace of {1} follows other text on its line, so typing it must not move the line out
    // from column 4.
    QTest::newRow("a closing brace after text stays")
        << QByteArray() << QByteArray("class A {\nint[] a = {1};")
        << QByteArray("class A {\r\n    int[] a = {1};");
    QTest::newRow("Tab key writes spaces")
        << QByteArray("[Editor]\nTabWidth=3\n") << QByteArray("\tx") << QByteArray("   x");
}

// The profile is written before Start(), so that the settings are in place when the application
// comes up. A row without a profile runs with the defaults.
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
    // The Tab key is sent from here, because Type() gives only Enter a key of its own and would
    // pass a tab on as text.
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
    // These two calls leave one line, "    f() {  x();", whose brace ends at byte 9.
    Type(pView, "    f() {");
    // Enter in the middle of a line: the rest moves down without its own blanks.
    Type(pView, "  x();");
    // Byte 9 is right behind the brace: 4 blanks and the 5 characters of "f() {".
    SetCaret(pView, 9);
    Type(pView, "\n");
    QCOMPARE(pView->GetBytes(), QByteArray("    f() {\r\n        x();"));
    // The caret stands behind the new indentation: 9 for the first line, 2 for CR LF and 8 blanks
    // make 19.
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), 19L);
    // One undo has to take back the line break and the indentation and also return the two blanks
    // that Enter removed.
    pView->undo();
    QCOMPARE(pView->GetBytes(), QByteArray("    f() {  x();"));
}

void TestEditing::enterInIndentation_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("caretAfter");

    // Enter before a line's code opens a line above it; the code keeps its column.
    QTest::newRow("at the margin of an indented line")
        << QByteArray("    x();") << 0 << QByteArray("\r\n    x();") << 2;
    // The four blanks before the caret stay on the upper line and the code still gets all 8. The
    // caret keeps its column: 4 + 2 + 4 = 10.
    QTest::newRow("inside the blanks")
        << QByteArray("        x();") << 4 << QByteArray("    \r\n        x();") << 10;
    // "f() {" and CR LF take 7 bytes, so the caret is at the start of the second line. The brace
    // above adds no level here, as the code already has its own blanks.
    QTest::newRow("at the margin after a brace")
        << QByteArray("f() {\r\n    x();") << 7 << QByteArray("f() {\r\n\r\n    x();") << 9;
    // The closing brace keeps its column too: it does not move out as it does when Enter is
    // pressed right before it.
    QTest::newRow("at the margin of a closing brace")
        << QByteArray("    }") << 0 << QByteArray("\r\n    }") << 2;
}

void TestEditing::enterInIndentation()
{
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(QByteArray, result);
    QFETCH(int, caretAfter);
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    // Setting the text directly skips the typing rules, so the blanks of the row reach the editor
    // unchanged.
    pView->SendScintilla(Sci::SCI_SETTEXT, uintptr_t(0), text.constData());
    SetCaret(pView, caret);
    Type(pView, "\n");
    QCOMPARE(pView->GetBytes(), result);
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), long(caretAfter));
}

// The editor is opened before the dialog is used, so the checks after OK show that the new
// settings reach editors that are already open, the application and the profile.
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
    // The answer is set up before the command, because the dialog runs while the command does.
    // What it shows is copied to locals and compared later: QCOMPARE returns without a value on
    // failure, which a lambda returning int does not allow.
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
    // A separate QSettings reads the profile from disk, so this checks what was written and not
    // only what the application holds in memory.
    QSettings profile(app.Config().ProfilePath(), QSettings::IniFormat);
    QCOMPARE(profile.value(QStringLiteral("Editor/TabWidth")).toInt(), 2);
    QCOMPARE(profile.value(QStringLiteral("Editor/UseTabs")).toInt(), 1);

    // Cancel changes nothing, even what was changed in the dialog.
    app.Prompts().AnswerDialog([](QDialog& dialog) {
        // The spin box holds 8 when Cancel is pressed; both the view and the application must
        // still say 2 afterwards.
        dynamic_cast<CTabsDlg&>(dialog).m_spinTabWidth->setValue(8);
        return Press(dialog, IDCANCEL);
    });
    app.Command(ID_OPTIONS_TABS);
    QCOMPARE(pView->tabWidth(), 2);
    QCOMPARE(app.App().m_nTabWidth, 2);
    QVERIFY(app.Prompts().unexpected.empty());
}

// A width of 0, one of 400 and one that is no number all give the default of 4. The value is
// replaced, not moved to the nearest one allowed: 400 does not become some greatest width.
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
    // The row named none still writes a profile here, an empty one, whereas typedIndentation()
    // writes none at all in that case.
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    QCOMPARE(pView->tabWidth(), tabWidth);
    QCOMPARE(pView->indentationsUseTabs(), useTabs);
}

// caret is a byte position, brace the position of the brace taken for it, and match that of its
// partner. -1 stands for none in both.
void TestEditing::braceMatch_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("brace");
    QTest::addColumn<int>("match");

    // 0         1         2
    // 0123456789012345678901234
    // f(a[1]) { s = "}"; }  {
    QTest::newRow("after an opening parenthesis") << 2 << 1 << 6;
    // The character before the caret is f, so the brace after the caret is taken.
    QTest::newRow("before an opening parenthesis") << 1 << 1 << 6;
    // The caret stands between the bracket at 5 and the parenthesis at 6; the one before the caret
    // wins.
    QTest::newRow("after a closing bracket") << 6 << 5 << 3;
    // The match for 8 is 19: the brace at 15 belongs to the string and is passed over.
    QTest::newRow("braces around a string") << 9 << 8 << 19;
    // The brace at 15 is still reported as the one at the caret, but it has no partner.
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
    // Styles the whole text at once, which Scintilla otherwise does as it is needed. Its brace
    // matching pairs only braces of the same style, so on unstyled text the brace in the string
    // could be taken as the match for 8.
    pView->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    SetCaret(pView, caret);
    QCOMPARE(pView->BraceAtCaret(), long(brace));
    QCOMPARE(pView->MatchingBrace(), long(match));
}

void TestEditing::undoRedoSelectAllKeys()
{
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    Type(pView, "int a;");
    QTest::keyClick(pView, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pView->selectedText(), QStringLiteral("int a;"));
    // Typing replaces the selected text. A single Ctrl+Z must bring all of it back, so removal and
    // insertion have to be one undo step.
    Type(pView, "x");
    QCOMPARE(pView->GetBytes(), QByteArray("x"));
    QVERIFY(!app.IsEnabled(ID_EDIT_REDO));
    QTest::keyClick(pView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pView->GetBytes(), QByteArray("int a;"));
    QVERIFY(app.IsEnabled(ID_EDIT_REDO));
    QTest::keyClick(pView, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(pView->GetBytes(), QByteArray("x"));
    // Undoes again so that Ctrl+Shift+Z, the second key for redo, has something to bring back.
    // Afterwards nothing is left to redo.
    QTest::keyClick(pView, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(pView, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pView->GetBytes(), QByteArray("x"));
    QVERIFY(!app.IsEnabled(ID_EDIT_REDO));
}

void TestEditing::goToLine()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")),
                                                   "class A {\n    int a;\n    int b;\n}\n"));
    QVERIFY(pView);
    app.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    pView->setFocus();
    // Scintilla counts lines from 0, so this is the second line, which the dialog shows as 2.
    SetCaret(pView, pView->SendScintilla(Sci::SCI_POSITIONFROMLINE, 1L));
    // The dialog offers the text's lines and starts on the caret's; the caret goes to
    // the start of the line chosen, and the status bar says so.
    QString label;
    int nShown = 0;
    int nMaximum = 0;
    app.Prompts().AnswerDialog([&](QDialog& dialog) {
        auto& goTo = dynamic_cast<CGotoLineDlg&>(dialog);
        label = dialog.findChild<QLabel*>()->text();
        nShown = goTo.m_spinLine->value();
        nMaximum = goTo.m_spinLine->maximum();
        goTo.m_spinLine->setValue(3);
        return Press(dialog, IDOK);
    });
    // The first run opens the dialog by its key, the second one further down by the menu command.
    QTest::keyClick(pView, Qt::Key_G, Qt::ControlModifier);
    ProcessEvents();
    QCOMPARE(label, QStringLiteral("&Line number (1 - 5):"));
    QCOMPARE(nShown, 2);
    // The text has four line ends, and the empty line after the last one counts as well.
    QCOMPARE(nMaximum, 5);
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS),
             pView->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2L));
    const int nPane = app.Frame()->GetStatusPaneIndex(ID_INDICATOR_LINECOL);
    QCOMPARE(app.Frame()->GetStatusPane(nPane)->text(), QStringLiteral("Ln 3 Col 1"));

    // Cancel leaves the caret where it is.
    app.Prompts().AnswerDialog([](QDialog& dialog) {
        dynamic_cast<CGotoLineDlg&>(dialog).m_spinLine->setValue(1);
        return Press(dialog, IDCANCEL);
    });
    app.Command(ID_EDIT_GOTO_LINE);
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS),
             pView->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2L));
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestEditing::labelKeysReachTheirFields_data()
{
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<int>("key");
    QTest::newRow("Tabs: Alt+T") << true << int(Qt::Key_T);
    QTest::newRow("Go to Line: Alt+L") << false << int(Qt::Key_L);
}

void TestEditing::labelKeysReachTheirFields()
{
    QFETCH(bool, tabs);
    QFETCH(int, key);
    AppFixture app;
    QVERIFY(app.Start());
    // The underlined letter of a field's label takes the keyboard to the field.
    CTabsDlg tabsDlg(app.Frame());
    CGotoLineDlg goToDlg(1, 10, app.Frame());
    // Both dialogs are built but only the chosen one is shown. The casts give the two branches a
    // common type.
    CDialog& dialog = tabs ? static_cast<CDialog&>(tabsDlg) : goToDlg;
    QWidget* pField = tabs ? static_cast<QWidget*>(tabsDlg.m_spinTabWidth) : goToDlg.m_spinLine;
    // show() returns at once, whereas a modal run would hold the test here.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* pOK = dialog.GetDlgItem(IDOK);
    QVERIFY(pOK);
    // The focus is put on OK first. Otherwise the field might have it from the start, and the last
    // check would pass without the key doing anything.
    pOK->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), pOK);
    QTest::keyClick(&dialog, Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), pField);
}

void TestEditing::windowKeys()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    QList<CDravoltView*> views;
    for (const char* name : {"A.java", "B.java", "C.java"})
        views << app.OpenEditor(WriteFile(dir.filePath(QLatin1String(name)), "x\n"));
    QVERIFY(!views.contains(nullptr));
    app.Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    const auto active = [&app] {
        CMDIChildWnd* pFrame = app.Frame()->MDIGetActive();
        return pFrame ? dynamic_cast<CDravoltView*>(pFrame->GetActiveView()) : nullptr;
    };
    // The key goes to whatever has the focus, not to a fixed view, so each press also relies on
    // the focus having followed the one before.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        ProcessEvents();
    };
    views[2]->setFocus();
    QCOMPARE(active(), views[2]);
    // Ctrl+Tab and Ctrl+F6 go round the editors, with Shift backwards; the focus goes along.
    press(Qt::Key_Tab, Qt::ControlModifier);
    // C.java, the last one opened, was active, so going forward wraps round to the first.
    QCOMPARE(active(), views[0]);
    QTRY_COMPARE(QApplication::focusWidget(), views[0]);
    press(Qt::Key_F6, Qt::ControlModifier);
    QCOMPARE(active(), views[1]);
    press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(active(), views[0]);
    // Qt reports Tab with Shift as a key of its own, Backtab. From the first editor it wraps back
    // to the last.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(active(), views[2]);

    // Ctrl+W and Ctrl+F4 close the active editor; a modified one asks first.
    Type(views[2], "y");
    // Cancel keeps the modified editor, so there are still three. The No given next closes it
    // without saving and leaves two.
    app.Prompts().AnswerMessage(IDCANCEL);
    press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    QCOMPARE(app.Frame()->Editors().size(), size_t(3));
    app.Prompts().AnswerMessage(IDNO);
    press(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(app.Frame()->Editors().size(), size_t(2));
    // Another editor has to take over when the active one closes. It is unmodified, so the next
    // Ctrl+W closes it without a question.
    QVERIFY(active());
    press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestEditing::exitKey()
{
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pView = NewEditor(app);
    QVERIFY(pView);
    // A QPointer turns null when its object is destroyed, so the last check tells a window that is
    // gone from one that is merely hidden. The view must not be used after the key.
    QPointer<CMainFrame> frame = app.Frame();
    QTest::keyClick(pView, Qt::Key_Q, Qt::ControlModifier);
    ProcessEvents();
    QVERIFY(frame.isNull());
}

// The class is declared in a source file, so the moc output has to be included below it for its
// slots to be found.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
