// The editor area: the main window's caption with the editor frames, the area's colour
// and its minimized editors, New Window, and the save question when editors close.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CMDIClientWnd.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qscilexerjava.h>

namespace
{
using Sci = QsciScintillaBase;

// The cast yields null when the view's parent frame is not a CMDIChildWnd. Most callers use the
// result without a check, so pass only a view that sits in an editor frame.
CMDIChildWnd* FrameOf(CDravoltView* pView)
{
    return dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame());
}

// Puts text in at the view's own caret, as bytes with an explicit length, without going through
// key events. The tests rely on the caret standing at the start of a newly opened file: typing "1"
// into "a\r\n" gives "1a\r\n". To append, move the caret first.
void Type(CDravoltView* pView, const char* text)
{
    pView->SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(qstrlen(text)), text);
}
} // namespace

class TestEditorArea : public QObject
{
    Q_OBJECT
private slots:
    void captionFollowsMaximizeAndRestore();
    void emptyAreaInWindowColour();
    void minimizedEditorsFollowTheBottom();
    void framesStayInsideAShrinkingArea();
    void newFramesFitTheArea();
    void newWindowSharesTheText();
    void windowNumbersFollowTheWindowsLeft();
    void closingTheActiveEditorFrontsThePreviousOne();
    void closingEditorsCancelled();
    void closingEditorsYesAndNo();
    void closeBoxCancelKeepsTheEditor();
};

void TestEditorArea::captionFollowsMaximizeAndRestore()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    QVERIFY(app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n")));
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    QVERIFY(pView);
    CMDIChildWnd* pFrame = FrameOf(pView);
    // Both editors are open but not maximized, so the caption names just the active one, without
    // brackets.
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - B.java"));

    // Maximized, the editor's name stands in brackets, once.
    pFrame->showMaximized();
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - [B.java]"));
    pFrame->showNormal();
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - B.java"));
    // Maximizing a second time, after a restore, shows that brackets are neither left behind nor
    // doubled.
    pFrame->showMaximized();
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - [B.java]"));
    // Another editor comes to the front maximized too.
    FrameOf(dynamic_cast<CDravoltView*>(
                g_pApp->OpenDocumentFile(dir.filePath(QStringLiteral("A.java")))->GetFirstView()))
        ->ActivateFrame();
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - [A.java]"));
    // The frame is asked for again because A.java is now the active editor; pFrame still belongs
    // to B.java.
    app.Frame()->MDIGetActive()->showNormal();
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - A.java"));
    pFrame->showMinimized();
    ProcessEvents();
    // Which editor is named after minimizing B.java is left open. Only the program's prefix and
    // the absence of brackets are required.
    QVERIFY(app.Frame()->windowTitle().startsWith(QStringLiteral("Vesk - ")));
    QVERIFY(!app.Frame()->windowTitle().contains(QLatin1Char('[')));
}

void TestEditorArea::emptyAreaInWindowColour()
{
    AppFixture app;
    QVERIFY(app.Start());
    app.Frame()->resize(640, 480);
    ProcessEvents();
    QMdiArea* pArea = app.Frame()->MDIClient();
    // Checks that the main window uses its own area class and not a plain QMdiArea, whose default
    // background is the palette's Dark colour.
    QVERIFY(qobject_cast<CMDIClientWnd*>(pArea));
    const QColor window = QApplication::palette().color(QPalette::Base);
    // Not the darker colour an editor area usually has.
    QVERIFY(window != QApplication::palette().color(QPalette::Dark));
    const QImage image = pArea->viewport()->grab().toImage();
    // The sample points below lie up to three pixels in from the edges, so a null or tiny image
    // would make them meaningless.
    QVERIFY(!image.isNull() && image.width() > 10 && image.height() > 10);
    // The points are taken from the image's size, not the widget's, since a grab can have more
    // pixels than the widget has units on a scaled display. In an image 300 wide the last point is
    // at x = 297, two pixels short of the edge.
    for (const QPoint point :
         {QPoint(2, 2), image.rect().center(), QPoint(image.width() - 3, image.height() - 3)})
        QCOMPARE(image.pixelColor(point), window);
}

void TestEditorArea::minimizedEditorsFollowTheBottom()
{
    AppFixture app;
    QVERIFY(app.Start());
    app.Frame()->resize(800, 600);
    ProcessEvents();
    QTemporaryDir dir;
    CDravoltView* pFirst = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    CDravoltView* pSecond =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    QVERIFY(pFirst && pSecond);
    FrameOf(pFirst)->showMinimized();
    FrameOf(pSecond)->showMinimized();
    ProcessEvents();
    QMdiArea* pArea = app.Frame()->MDIClient();
    // Taken before the pane appears, so the next check can prove that the area really shrank.
    const int nOldHeight = pArea->viewport()->height();
    // The output pane takes part of the area's height.
    app.Command(ID_VIEW_OUTPUT);
    // Nothing processes events between the command and this check, so the new layout has to be in
    // place when Command returns.
    QVERIFY(pArea->viewport()->height() < nOldHeight);
    for (CDravoltView* pView : {pFirst, pSecond}) {
        const QRect frame = FrameOf(pView)->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A frame at y = 370
        // with height 30 has bottom 399 and fits an area 400 high.
        QCOMPARE(frame.bottom() + 1, pArea->viewport()->height());
    }
    // Both frames touch the bottom edge, so they must stand side by side and not on top of each
    // other.
    QVERIFY(!FrameOf(pFirst)->geometry().intersects(FrameOf(pSecond)->geometry()));
}

void TestEditorArea::framesStayInsideAShrinkingArea()
{
    AppFixture app;
    QVERIFY(app.Start());
    app.Frame()->resize(800, 600);
    ProcessEvents();
    QTemporaryDir dir;
    CDravoltView* pPlaced =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    CDravoltView* pSmall = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    QVERIFY(pPlaced && pSmall);
    QMdiArea* pArea = app.Frame()->MDIClient();
    // A copy of the size before shrinking; the placements and the later expectations are all
    // worked out from it.
    const QSize area = pArea->viewport()->size();
    // One frame placed as new frames are (three quarters of the area, from the top
    // left), one small frame put in the lower right corner.
    FrameOf(pPlaced)->setGeometry(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
    // The frame touches the right and bottom edges exactly. In an area of 780 by 520 it starts at
    // 580,370, so any loss of height would leave part of it outside.
    FrameOf(pSmall)->setGeometry(area.width() - 200, area.height() - 150, 200, 150);
    ProcessEvents();

    // Showing the output pane takes a third of the height.
    app.Command(ID_VIEW_OUTPUT);
    ProcessEvents();
    const QRect shrunk = pArea->viewport()->rect();
    // Makes sure the case is a real one: the large frame is three quarters of the old height, so
    // it no longer fits. With an old height of 520 it is 390 high, and the area must now be lower
    // than that.
    QVERIFY(shrunk.height() < area.height() * 3 / 4);
    for (CDravoltView* pView : {pPlaced, pSmall}) {
        const QRect frame = FrameOf(pView)->geometry();
        // contains() accepts a frame that touches the edges. The message gives the frame's
        // position and size when the check fails.
        QVERIFY2(shrunk.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
    }
    // The small frame kept its size, moved up to the new bottom edge.
    QCOMPARE(FrameOf(pSmall)->size(), QSize(200, 150));
    // Both values are last rows inside their rectangles, so they compare directly, without the + 1
    // needed against a height.
    QCOMPARE(FrameOf(pSmall)->geometry().bottom(), shrunk.bottom());
    // The large one kept its width and its place, and lost only height.
    QCOMPARE(FrameOf(pPlaced)->geometry().topLeft(), QPoint(0, 0));
    // The same integer expression as in the placement, so both round the same way.
    QCOMPARE(FrameOf(pPlaced)->width(), area.width() * 3 / 4);
}

void TestEditorArea::newFramesFitTheArea()
{
    // However small the editor area (a large scale on a small screen), a new editor
    // window opens inside it, also a cascade of them.
    QTemporaryDir dir;
    for (const QSize window : {QSize(800, 600), QSize(420, 360), QSize(300, 260)}) {
        AppFixture app;
        QVERIFY(app.Start());
        app.Frame()->resize(window);
        ProcessEvents();
        QMdiArea* pArea = app.Frame()->MDIClient();
        for (int i = 0; i < 4; ++i) {
            CDravoltView* pView = app.OpenEditor(
                WriteFile(dir.filePath(QStringLiteral("F%1.java").arg(i)), "class F {}\n"));
            QVERIFY(pView);
            ProcessEvents();
            const QRect area = pArea->viewport()->rect();
            const QRect frame = FrameOf(pView)->geometry();
            QVERIFY2(area.contains(frame),
                     qPrintable(QStringLiteral("window %1x%2, editor %3: %4,%5 %6x%7 in %8x%9")
                                    .arg(window.width())
                                    .arg(window.height())
                                    .arg(i)
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())
                                    .arg(area.width())
                                    .arg(area.height())));
        }
    }
}

void TestEditorArea::newWindowSharesTheText()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\nb\n");
    CDravoltView* pFirst = app.OpenEditor(path);
    QVERIFY(pFirst);
    CDocument* pDoc = pFirst->GetDocument();
    app.Command(ID_WINDOW_NEW);
    QCOMPARE(pDoc->GetViews().size(), size_t(2));
    // The new window's view is appended, so the first view stays at index 0.
    auto* pSecond = dynamic_cast<CDravoltView*>(pDoc->GetViews()[1]);
    QVERIFY(pSecond && pSecond != pFirst);
    QCOMPARE(app.Frame()->MDIGetActive(), FrameOf(pSecond));
    QCOMPARE(FrameOf(pFirst)->windowTitle(), QStringLiteral("A.java:1"));
    QCOMPARE(FrameOf(pSecond)->windowTitle(), QStringLiteral("A.java:2"));
    // The editor holds CRLF line ends although the file has LF. The file's own format is kept
    // apart from the text, in the flag checked next, and is applied when saving.
    QCOMPARE(pSecond->GetBytes(), QByteArray("a\r\nb\r\n"));
    QVERIFY(pSecond->m_bUnixFormat);
    QVERIFY(!pDoc->IsModified());
    QVERIFY(qobject_cast<QsciLexerJava*>(pSecond->lexer()));

    // One text: typed in one window, it is in the other.
    pSecond->SendScintilla(Sci::SCI_DOCUMENTEND);
    // The caret was moved to the end first, so "c" lands after the last line break and not in
    // front of "a".
    Type(pSecond, "c");
    QCOMPARE(pFirst->GetBytes(), QByteArray("a\r\nb\r\nc"));
    QVERIFY(pDoc->IsModified());

    // Save As in the second window: the format chosen is the document's, whichever
    // window saves it later.
    app.Prompts().AnswerFile(path, false);
    app.Command(ID_FILE_SAVE_AS);
    // With the Unix choice off, the CRLF text reaches the file as it stands.
    QCOMPARE(ReadFile(path), QByteArray("a\r\nb\r\nc"));
    // The choice was made in the second window, yet the first view's flag has changed too.
    QVERIFY(!pFirst->m_bUnixFormat && !pSecond->m_bUnixFormat);
    // Back to the Unix format, so that the save at the end has line ends to convert.
    app.Prompts().AnswerFile(path, true);
    app.Command(ID_FILE_SAVE_AS);
    // Leaves the document modified, so closing the first window would have a reason to ask if it
    // did not look for other windows on the same text.
    Type(pSecond, "d");

    // Closing the first window asks nothing; the second one keeps the text and saves
    // it in the file's format.
    FrameOf(pFirst)->close();
    ProcessEvents();
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(0));
    QCOMPARE(pDoc->GetViews().size(), size_t(1));
    QCOMPARE(pSecond->GetBytes(), QByteArray("a\r\nb\r\ncd"));
    app.Command(ID_FILE_SAVE);
    // Each CRLF is written as LF: "a\r\nb\r\ncd" in the editor becomes "a\nb\ncd" in the file.
    QCOMPARE(ReadFile(path), QByteArray("a\nb\ncd"));
    QVERIFY(!pDoc->IsModified());
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
}

void TestEditorArea::windowNumbersFollowTheWindowsLeft()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pFirst = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    QVERIFY(pFirst);
    CDocument* pDoc = pFirst->GetDocument();
    app.Command(ID_WINDOW_NEW);
    app.Command(ID_WINDOW_NEW);
    QCOMPARE(pDoc->GetViews().size(), size_t(3));
    // The views are fetched before any window closes, because closing one shifts the positions of
    // those after it.
    CView* pSecond = pDoc->GetViews()[1];
    CView* pThird = pDoc->GetViews()[2];
    // Takes any CView, which FrameOf does not, and reaches the title by a cast from the frame to
    // QWidget.
    const auto title = [](CView* pView) {
        return dynamic_cast<QWidget*>(pView->GetParentFrame())->windowTitle();
    };
    QCOMPARE(title(pThird), QStringLiteral("A.java:3"));
    // Another file's editor is in front while the windows of the first one close.
    CDravoltView* pOther = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    QVERIFY(pOther);

    dynamic_cast<QWidget*>(pSecond->GetParentFrame())->close();
    ProcessEvents();
    QCOMPARE(title(pFirst), QStringLiteral("A.java:1"));
    // The numbers close up: with the second window gone, the third one goes from 3 to 2 and the
    // first keeps 1.
    QCOMPARE(title(pThird), QStringLiteral("A.java:2"));
    // One window left: no number.
    dynamic_cast<QWidget*>(pFirst->GetParentFrame())->close();
    ProcessEvents();
    QCOMPARE(title(pThird), QStringLiteral("A.java"));
    // Closing windows in the background must not take the front place from B.java.
    QCOMPARE(app.Frame()->MDIGetActive(), pOther->GetParentFrame());
}

void TestEditorArea::closingTheActiveEditorFrontsThePreviousOne()
{
    AppFixture app;
    QVERIFY(app.Start());
    app.Frame()->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so the focus
    // check further down depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(app.Frame()));
    QTemporaryDir dir;
    CDravoltView* pA = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    CDravoltView* pB = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    CDravoltView* pC = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("C.java")), "c\n"));
    QVERIFY(pA && pB && pC);
    // Used last: C, then A. Closing A brings back C, the editor in use before it, and
    // the keys go there; then B.
    FrameOf(pA)->ActivateFrame();
    ProcessEvents();
    QCOMPARE(app.Frame()->MDIGetActive(), FrameOf(pA));
    app.Command(ID_MDI_CLOSE);
    ProcessEvents();
    // In the order of opening, B.java is A.java's neighbour. Getting C.java shows that the order
    // of use decides.
    QCOMPARE(app.Frame()->MDIGetActive(), FrameOf(pC));
    // The focus may arrive a little later than the activation, so this check is retried until it
    // holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pC));
    app.Command(ID_MDI_CLOSE);
    ProcessEvents();
    QCOMPARE(app.Frame()->MDIGetActive(), FrameOf(pB));
}

void TestEditorArea::closingEditorsCancelled()
{
    // Cancel keeps that editor open with its changes.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pFirst =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\r\n"));
    CDravoltView* pSecond =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\r\n"));
    QVERIFY(pFirst && pSecond);
    Type(pFirst, "1");
    Type(pSecond, "2");
    // One answer for each modified editor. Both questions are expected, so a Cancel for one editor
    // does not stop the round from reaching the other.
    app.Prompts().AnswerMessage(IDCANCEL);
    app.Prompts().AnswerMessage(IDCANCEL);
    app.Frame()->CloseAllEditors();
    ProcessEvents();
    QStringList questions = app.Prompts().MessageTexts();
    // Sorted because the order in which the editors are asked is not part of what is tested.
    questions.sort();
    QCOMPARE(questions, (QStringList{QStringLiteral("Save changes to A.java?"),
                                     QStringLiteral("Save changes to B.java?")}));
    QCOMPARE(app.Frame()->Editors().size(), size_t(2));
    QCOMPARE(pFirst->GetBytes(), QByteArray("1a\r\n"));
    QCOMPARE(pSecond->GetBytes(), QByteArray("2b\r\n"));
    QVERIFY(pFirst->GetDocument()->IsModified());
    QCOMPARE(ReadFile(dir.filePath(QStringLiteral("A.java"))), QByteArray("a\r\n"));
}

void TestEditorArea::closingEditorsYesAndNo()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n");
    const QString pathB = WriteFile(dir.filePath(QStringLiteral("B.java")), "b\r\n");
    const QString pathC = WriteFile(dir.filePath(QStringLiteral("C.java")), "c\r\n");
    CDravoltView* pA = app.OpenEditor(pathA);
    CDravoltView* pB = app.OpenEditor(pathB);
    QVERIFY(pA && pB && app.OpenEditor(pathC));
    Type(pA, "1");
    Type(pB, "2");
    // The first question gets Yes and the second No, whichever editor each belongs to.
    app.Prompts().AnswerMessage(IDYES);
    app.Prompts().AnswerMessage(IDNO);
    app.Frame()->CloseAllEditors();
    ProcessEvents();
    // The unmodified editor closes without a question; all three are gone.
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(2));
    QVERIFY(app.Frame()->Editors().empty());
    QVERIFY(app.Frame()->MDIChildren().empty());
    // The expected files depend on who was asked first. If it was A.java, it is saved as "1a\n",
    // still with LF, and B.java keeps "b\r\n"; otherwise B.java becomes "2b\r\n" and A.java keeps
    // "a\n".
    const bool bAFirst = app.Prompts().MessageTexts().front().contains(QStringLiteral("A.java"));
    QCOMPARE(ReadFile(pathA), bAFirst ? QByteArray("1a\n") : QByteArray("a\n"));
    QCOMPARE(ReadFile(pathB), bAFirst ? QByteArray("b\r\n") : QByteArray("2b\r\n"));
    QCOMPARE(ReadFile(pathC), QByteArray("c\r\n"));
}

void TestEditorArea::closeBoxCancelKeepsTheEditor()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), "a\r\n");
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    Type(pView, "x");
    app.Prompts().AnswerMessage(IDCANCEL);
    FrameOf(pView)->close();
    ProcessEvents();
    // Comparing the whole list also proves that the question came only once.
    QCOMPARE(app.Prompts().MessageTexts(), QStringList{QStringLiteral("Save changes to A.java?")});
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QCOMPARE(pView->GetBytes(), QByteArray("xa\r\n"));

    // Closing the main window: Cancel keeps it and the editor.
    app.Prompts().AnswerMessage(IDCANCEL);
    // Close() reports false when the main window stays open. It needs its own queued answer, as
    // the earlier Cancel was used up by the frame.
    QVERIFY(!app.Close());
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QVERIFY(pView->GetDocument()->IsModified());

    app.Prompts().AnswerMessage(IDNO);
    FrameOf(pView)->close();
    ProcessEvents();
    QVERIFY(app.Frame()->Editors().empty());
    // No drops the typed "x", and the file still has its first content after three attempts to
    // close.
    QCOMPARE(ReadFile(path), QByteArray("a\r\n"));
}

// Supplies main() with one QApplication and runs the private slots in the order they are declared.
// The moc file is included after it because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestEditorArea)
#include "tst_editorarea.moc"
