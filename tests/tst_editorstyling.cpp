// The Java colouring of large texts: the lines shown are styled before they are painted,
// the rest while idle, and the result is the colouring of the whole text from its start.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CEditorStyler.h"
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

// The styles a lexer gives the text going through it from the start.
QByteArray StylesFromTheStart(const QByteArray& text)
{
    QsciScintilla reference;
    reference.setUtf8(true);
    reference.setLexer(new QsciLexerJava(&reference));
    reference.SendScintilla(Sci::SCI_SETPROPERTY, "fold", "0");
    reference.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
    reference.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    return Styles(&reference);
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

QTEST_MAIN(TestEditorStyling)
#include "tst_editorstyling.moc"
