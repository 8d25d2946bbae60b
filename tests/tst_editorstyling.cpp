// The Java colouring of large texts: the lines shown are styled before they are painted,
// the rest while idle, and the result is the colouring of the whole text from its start.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CEditorStyler.h"
#include "editor/CPieceLexer.h"
#include "framework/CDocument.h"
#include "framework/FrameworkIds.h"

#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qscilexerjava.h>

namespace
{
using Sci = QsciScintillaBase;

// A Java source of many short lines: the idle styling takes many pieces.
QByteArray BigSource(const QByteArray& head, int nLines = 100000)
{
    QByteArray bytes = head + "public class Big {\r\n";
    for (int i = 0; i < nLines; ++i)
        bytes += "    int v" + QByteArray::number(i) + " = " + QByteArray::number(i) + "; // n\r\n";
    return bytes + "}\r\n";
}

int StyleAt(const CDravoltView* pView, long nPos)
{
    return static_cast<int>(
        pView->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<uintptr_t>(nPos)));
}

// The styles of the whole text.
QByteArray Styles(QsciScintillaBase* pEditor)
{
    const long nLen = pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    QByteArray styled(2 * nLen + 2, '\0');
    pEditor->SendScintilla(Sci::SCI_GETSTYLEDTEXT, 0L, nLen, styled.data());
    QByteArray styles(nLen, '\0');
    for (qsizetype i = 0; i < styles.size(); ++i)
        styles[i] = styled.at(2 * i + 1);
    return styles;
}

// The styles a lexer gives the text going through it from the start (with the editor's
// settings: no folding, no preprocessor).
QByteArray StylesFromTheStart(const QByteArray& text)
{
    QsciScintilla reference;
    reference.setUtf8(true);
    reference.setLexer(new QsciLexerJava(&reference));
    reference.SendScintilla(Sci::SCI_SETPROPERTY, "fold", "0");
    reference.SendScintilla(Sci::SCI_SETPROPERTY, "lexer.cpp.track.preprocessor", "0");
    reference.SendScintilla(Sci::SCI_SETPROPERTY, "lexer.cpp.update.preprocessor", "0");
    reference.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()),
                            text.constData());
    reference.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    return Styles(&reference);
}

// Java with what carries from line to line: comments, doc comments, strings left open or
// continued, a line comment continued, a '/' after an operator and a comment (a regular
// expression to the lexer), letters beyond ASCII, '#' lines, one continued.
QByteArray TrickySource(const QByteArray& lineEnd)
{
    QByteArray text = "/* A block comment\n"
                      " * over lines */\n"
                      "package big;\n"
                      "#if 0\n"
                      "import java.util.List;\n"
                      "#endif\n"
                      "#define TWO_LINES \\\n"
                      "    continued\n"
                      "/**\n"
                      " * Doc comment with @param value and @unknownTag here.\n"
                      " */\n"
                      "public class Tricky {\n"
                      "    String s = \"text with \\\"quotes\\\" and \\\\ backslash\";\n"
                      "    String open = \"never closed\n"
                      "    char c = '\\'';\n"
                      "    String cont = \"line \\\n"
                      "continued\";\n"
                      "    // line comment \\\n"
                      "    still the comment\n"
                      "    int a = b +\n"
                      "        /* between */\n"
                      "\n"
                      "        / 2;\n"
                      "    int r = (\n"
                      "        /x+/.length);\n"
                      "    int d = x++\n"
                      "        / y;\n"
                      "    String u = \"\xc3\xbc"
                      "n\xc3\xaf"
                      "c\xc3\xb6"
                      "d\xc3\xa9\"; int \xc3\xbc = 1;\n"
                      "    long h = 0x1FL + 1e-3 + 07;\n"
                      "    String t = \"\"\"\n"
                      "        text block\n"
                      "        \"\"\";\n"
                      "}\n";
    return text.replace("\n", lineEnd);
}

QsciScintillaBase* MakeEditor(QObject* pParent, const QByteArray& text)
{
    auto* pEditor = new QsciScintillaBase;
    QObject::connect(pParent, &QObject::destroyed, pEditor, &QObject::deleteLater);
    pEditor->SendScintilla(Sci::SCI_SETCODEPAGE, static_cast<unsigned long>(Sci::SC_CP_UTF8));
    pEditor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    pEditor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()),
                           text.constData());
    return pEditor;
}

// The position of the first occurrence of what on the editor's last lines.
long PositionNearTheEnd(const CDravoltView* pView, const QByteArray& what)
{
    const QByteArray text = pView->GetBytes();
    return static_cast<long>(text.lastIndexOf(what));
}

void JumpToTheEnd(CDravoltView* pView)
{
    pView->SendScintilla(Sci::SCI_DOCUMENTEND);
    pView->viewport()->repaint();
}
} // namespace

class TestEditorStyling : public QObject
{
    Q_OBJECT
private slots:
    void jumpStylesTheLinesShown();
    void commentOpenedFarAbove();
    void editBeforeTheShownLines();
    void twoWindowsOnOneText();
    void pieceGoesOnAsTheWholeText_data();
    void pieceGoesOnAsTheWholeText();
    void largeRangesInPieces();
    void controlAsksForStyles();
};

void TestEditorStyling::jumpStylesTheLinesShown()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray bytes = BigSource("");
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Big.java")), bytes));
    QVERIFY(pView);
    CEditorStyler* pStyler = pView->Styler();
    QVERIFY(pStyler->IsActive());
    const long nLen = pView->SendScintilla(Sci::SCI_GETLENGTH);

    // The last lines are coloured when they are first painted, long before the text
    // above them is.
    JumpToTheEnd(pView);
    const long nKeyword = PositionNearTheEnd(pView, "int v");
    QCOMPARE(StyleAt(pView, nKeyword), int(QsciLexerJava::Keyword));
    QCOMPARE(StyleAt(pView, PositionNearTheEnd(pView, "// n")), int(QsciLexerJava::CommentLine));
    QVERIFY(pStyler->StyledTo() < nLen / 2);
    QVERIFY(pStyler->IsStylingPending());

    // What is typed there is coloured at the next paint.
    pView->SendScintilla(Sci::SCI_ADDTEXT, 7UL, "return ");
    pView->viewport()->repaint();
    QCOMPARE(StyleAt(pView, nLen + 3), int(QsciLexerJava::Keyword));

    // While idle the rest is styled, to the end: as a lexer from the start styles it.
    QTRY_COMPARE_WITH_TIMEOUT(pStyler->StyledTo(), nLen + 7, 60000);
    QVERIFY(!pStyler->IsStylingPending());
    QCOMPARE(Styles(pView), StylesFromTheStart(pView->GetBytes()));
}

void TestEditorStyling::commentOpenedFarAbove()
{
    // The last lines lie inside a comment opened on the first line: styled plain when
    // first shown, they become a comment once the idle styling reaches them.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(
        WriteFile(dir.filePath(QStringLiteral("Big.java")), BigSource("/* never closed\r\n")));
    QVERIFY(pView);
    JumpToTheEnd(pView);
    const long nKeyword = PositionNearTheEnd(pView, "int v");
    const long nLen = pView->SendScintilla(Sci::SCI_GETLENGTH);
    QTRY_COMPARE_WITH_TIMEOUT(pView->Styler()->StyledTo(), nLen, 60000);
    QCOMPARE(StyleAt(pView, nKeyword), int(QsciLexerJava::Comment));
    QCOMPARE(Styles(pView), StylesFromTheStart(pView->GetBytes()));
}

void TestEditorStyling::editBeforeTheShownLines()
{
    // A comment opened at the start turns the whole text into a comment, and undoing it
    // turns it back, line by line to the end.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray bytes = BigSource("", 20000);
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Big.java")), bytes));
    QVERIFY(pView);
    CEditorStyler* pStyler = pView->Styler();
    const long nLen = pView->SendScintilla(Sci::SCI_GETLENGTH);
    QTRY_COMPARE_WITH_TIMEOUT(pStyler->StyledTo(), nLen, 60000);
    const QByteArray original = Styles(pView);

    pView->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "/*");
    QTRY_COMPARE_WITH_TIMEOUT(pStyler->StyledTo(), nLen + 2, 60000);
    QCOMPARE(StyleAt(pView, nLen), int(QsciLexerJava::Comment));
    QCOMPARE(Styles(pView), StylesFromTheStart(pView->GetBytes()));

    pView->undo();
    QTRY_COMPARE_WITH_TIMEOUT(pStyler->StyledTo(), nLen, 60000);
    QCOMPARE(Styles(pView), original);
}

void TestEditorStyling::twoWindowsOnOneText()
{
    // One window at the end, the other at the start: the lines styled ahead for the
    // first do not count as styled in the second, and the whole text gets its styles.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pFirst = app.OpenEditor(
        WriteFile(dir.filePath(QStringLiteral("Big.java")), BigSource("/* never closed\r\n")));
    QVERIFY(pFirst);
    app.Command(ID_WINDOW_NEW);
    QCOMPARE(pFirst->GetDocument()->GetViews().size(), size_t(2));
    auto* pSecond = dynamic_cast<CDravoltView*>(pFirst->GetDocument()->GetViews()[1]);
    QVERIFY(pSecond && pSecond != pFirst);
    QCOMPARE(pSecond->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER),
             pFirst->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER));
    JumpToTheEnd(pSecond);
    pFirst->SendScintilla(Sci::SCI_DOCUMENTSTART);
    pFirst->viewport()->repaint();
    const long nLen = pFirst->SendScintilla(Sci::SCI_GETLENGTH);
    QTRY_COMPARE_WITH_TIMEOUT(pFirst->Styler()->StyledTo(), nLen, 60000);
    QCOMPARE(pSecond->Styler()->StyledTo(), nLen);
    QCOMPARE(Styles(pFirst), StylesFromTheStart(pFirst->GetBytes()));
}

void TestEditorStyling::pieceGoesOnAsTheWholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("CR LF") << TrickySource("\r\n");
    QTest::newRow("LF") << TrickySource("\n");
    QTest::newRow("CR") << TrickySource("\r");
    QTest::newRow("no line end at the end") << TrickySource("\r\n") + "int last = a +";
}

void TestEditorStyling::pieceGoesOnAsTheWholeText()
{
    // From every line start, going on from the styles of the text before it, a piece
    // gets the styles the lexer gives the whole text.
    QFETCH(QByteArray, text);
    const QByteArray reference = StylesFromTheStart(text);
    QObject owner;
    QsciScintillaBase* pEditor = MakeEditor(&owner, text);
    QsciLexerJava lexer;
    CPieceLexer pieces;
    pieces.Configure(&lexer);
    const long nLen = pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    const long nLines = pEditor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long nLine = 0; nLine < nLines; ++nLine) {
        const long nFrom =
            pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine));
        pEditor->SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0xffL);
        pEditor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(nFrom),
                               reference.constData());
        pEditor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(nLen - nFrom),
                               QByteArray(nLen - nFrom, '\x1f').constData());
        pieces.Style(pEditor, nFrom, nLen, false);
        QVERIFY2(Styles(pEditor) == reference, qPrintable(QStringLiteral("line %1").arg(nLine)));
        QCOMPARE(pEditor->SendScintilla(Sci::SCI_GETENDSTYLED), nLen);
    }
}

void TestEditorStyling::largeRangesInPieces()
{
    // A range larger than a piece is styled piece after piece, a line longer than a
    // piece in parts cut after blanks: the styles are those of the whole text.
    QByteArray text;
    while (text.size() < (1 << 20))
        text += TrickySource("\r\n");
    QByteArray longLine = "    int[] v = {";
    while (longLine.size() < (600 << 10))
        longLine += "12, /* c */ name, 'x', \"s t\", 0x1F, ";
    text += longLine + "};\r\n/* a long\r\n";
    while (text.size() < (2 << 20))
        text += " * comment over lines\r\n";
    text += " */ int after;\r\n" + TrickySource("\r\n");
    const QByteArray reference = StylesFromTheStart(text);
    QObject owner;
    QsciScintillaBase* pEditor = MakeEditor(&owner, text);
    QsciLexerJava lexer;
    CPieceLexer pieces;
    pieces.Configure(&lexer);
    const long nLen = pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    pieces.Style(pEditor, 0, nLen, false);
    QVERIFY(Styles(pEditor) == reference);

    // An edit near the start leaves the buffer's gap there: the text on both sides of it
    // is read where it lies.
    pEditor->SendScintilla(Sci::SCI_INSERTTEXT, 5UL, "x");
    pEditor->SendScintilla(Sci::SCI_DELETERANGE, 5UL, 1L);
    QCOMPARE(pEditor->SendScintilla(Sci::SCI_GETGAPPOSITION), 5L);
    pEditor->SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0xffL);
    pEditor->SendScintilla(Sci::SCI_SETSTYLING, static_cast<uintptr_t>(nLen), 0L);
    pieces.Style(pEditor, 0, nLen, false);
    QVERIFY(Styles(pEditor) == reference);
    QCOMPARE(pEditor->SendScintilla(Sci::SCI_GETGAPPOSITION), 5L);
}

void TestEditorStyling::controlAsksForStyles()
{
    // Whatever asks the control itself to colour the text gets the lexer's styles.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(
        WriteFile(dir.filePath(QStringLiteral("Tricky.java")), TrickySource("\r\n")));
    QVERIFY(pView);
    pView->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    QCOMPARE(Styles(pView), StylesFromTheStart(pView->GetBytes()));
    pView->SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "/*");
    pView->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    QCOMPARE(Styles(pView), StylesFromTheStart(pView->GetBytes()));
}

QTEST_MAIN(TestEditorStyling)
#include "tst_editorstyling.moc"
