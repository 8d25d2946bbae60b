// The output pane: appends, what keys do to it, its commands and context menu, the text
// block message, and error navigation from a double click.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/COutputWnd.h"
#include "build/OutputTextBlock.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/PostedMessage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace
{
// Drives the output pane of a running application with simulated keys, mouse clicks, commands and
// posted messages, then compares its text, selection and command states. The init step starts the
// application, makes a temporary folder and empties the pane before each test, and cleanup undoes
// this. The helpers reach the windows through g_pMainFrame and g_pApp, so they work only while the
// application is started. The double-click tests write Java sources, append a compiler-style line
// to the pane, click it and check which editor comes forward and which line it selects.
COutputWnd* Pane()
{
    return g_pMainFrame->GetOutputWnd();
}

// Gives null both when the document failed to open and when its first view is of another class, so
// a single QVERIFY in the caller covers both.
CDravoltView* EditorOf(CDocument* pDoc)
{
    return pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
}

const QByteArray kFiveLines =
    "class Hello {\r\n    int a;\r\n    int b = x;\r\n    int c;\r\n}\r\n";
} // namespace

class TestOutputPane : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineEnds_data();
    void lineEnds();
    void appendKeepsAllAtTheEnd();
    void burstOfAppendsIsPainted();
    void showsTheOutputFont();
    void typingIsIgnored_data();
    void typingIsIgnored();
    void deleteRemovesText();
    void keysUpdateLineColumn();
    void copyAndSelectAll();
    void pasteFollowsTheClipboard();
    void emptyingIsNeverUndone();
    void contextMenu();
    void outputTextMessage();
    void doubleClickSelectsLine_data();
    void doubleClickSelectsLine();
    void doubleClickOpensProjectFile();
    void doubleClickIgnoresOtherLines_data();
    void doubleClickIgnoresOtherLines();

private:
    // Cleanup resets both members by hand, application first. Left to the destructor they would go
    // in reverse order, and the folder would vanish while the application still existed.
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOutputPane::init()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
    m_dir = std::make_unique<QTemporaryDir>();
    g_pMainFrame->ShowOutput();
    // Many tests compare the pane's whole text, so it has to start empty.
    Pane()->clear();
}

void TestOutputPane::cleanup()
{
    // The hook set by contextMenu captures that test's local variables by reference, so it must
    // not outlive the test.
    CCommandBars::s_popupHook = nullptr;
    QVERIFY(m_app->Close());
    m_app.reset();
    m_dir.reset();
}

void TestOutputPane::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("LF between words") << "one\ntwo"
                                      << "one\r\ntwo";
    QTest::newRow("CR LF kept as one break") << "one\r\ntwo"
                                             << "one\r\ntwo";
    QTest::newRow("leading LF") << "\nx"
                                << "\r\nx";
    QTest::newRow("two LFs") << "\n\n"
                             << "\r\n\r\n";
    // Only the bare LF gains a CR; the break that is already CR LF stays as it is. Text that has
    // been converted once can therefore be converted again without doubling its CRs.
    QTest::newRow("mixed") << "a\r\nb\nc"
                           << "a\r\nb\r\nc";
    QTest::newRow("no line end") << "abc"
                                 << "abc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOutputPane::lineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ToPaneLineEnds(text), shown);
}

void TestOutputPane::appendKeepsAllAtTheEnd()
{
    const QString longLine(5000, QLatin1Char('x'));
    Pane()->AppendText(QStringLiteral("first\n"));
    // Whatever the user selected, appends go to the end.
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 2L);
    // The second text ends without a line break, and the comparison below shows that the pane adds
    // none of its own.
    Pane()->AppendText(longLine + QStringLiteral("\nlast"));
    QCOMPARE(Pane()->text(), QStringLiteral("first\r\n") + longLine + QStringLiteral("\r\nlast"));
    QCOMPARE(Pane()->lines(), 3);
    // The caret must follow the output to the end. Here that is position 5013: 7 for "first" and
    // its CR LF, 5002 for the long line and its break, 4 for "last".
    QCOMPARE(Pane()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
             Pane()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Appended output leaves no undo step, so Undo cannot take program output away.
    QVERIFY(!Pane()->isUndoAvailable());
}

void TestOutputPane::burstOfAppendsIsPainted()
{
    // A Rebuild All appends a few lines every millisecond: the pane holds every one of
    // them at once, and the last of them is painted soon after.
    struct PaintCounter : QObject {
        int nPaints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++nPaints;
            return false;
        }
    } counter;
    Pane()->viewport()->installEventFilter(&counter);
    ProcessEvents();
    QString expected;
    for (int i = 0; i < 200; ++i) {
        const QString line = QStringLiteral("line %1\n").arg(i);
        Pane()->AppendText(line);
        expected += ToPaneLineEnds(line);
        QCOMPARE(Pane()->text(), expected);
    }
    counter.nPaints = 0;
    QTRY_VERIFY(Pane()->updatesEnabled());
    QTRY_VERIFY(counter.nPaints > 0);
    Pane()->viewport()->removeEventFilter(&counter);
}

void TestOutputPane::showsTheOutputFont()
{
    // The output font is given by its pixel height; the pane's lines must be as tall as
    // the font's, not the few pixels a pixel size read as points gives.
    const QFont* pFont = g_pApp->m_fontOutput.GetSafeHandle();
    // Stops here if the font was never created, since the pointer is dereferenced below.
    QVERIFY(pFont);
    Pane()->AppendText(QStringLiteral("Hello.java:3: error: ';' expected\n"));
    const int lineHeight = Pane()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    const int fontHeight = QFontMetrics(*pFont).height();
    // Two pixels of slack absorb rounding between the two ways of measuring: for a font 16 pixels
    // high, a line of 14 to 18 passes.
    QVERIFY2(qAbs(lineHeight - fontHeight) <= 2,
             qPrintable(QStringLiteral("line %1 px, font %2 px").arg(lineHeight).arg(fontHeight)));
}

void TestOutputPane::typingIsIgnored_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier);
    QTest::newRow("capital") << int(Qt::Key_A) << int(Qt::ShiftModifier);
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    // From here on the rows are editing commands that Scintilla binds to keys by default. They
    // change text without typing a character, so a pane that refused only typed characters would
    // fail them.
    QTest::newRow("duplicate line") << int(Qt::Key_D) << int(Qt::ControlModifier);
    QTest::newRow("lower case") << int(Qt::Key_U) << int(Qt::ControlModifier);
    QTest::newRow("cut line") << int(Qt::Key_L) << int(Qt::ControlModifier);
    QTest::newRow("transpose lines") << int(Qt::Key_T) << int(Qt::ControlModifier);
    QTest::newRow("delete word") << int(Qt::Key_Delete) << int(Qt::ControlModifier);
}

void TestOutputPane::typingIsIgnored()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Pane()->AppendText(QStringLiteral("Hello\nWorld"));
    Pane()->setFocus();
    // Selects "el", so a Backspace or letter that got through would remove those two characters
    // and show up in the comparison.
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1L, 3L);
    // Read back from the pane because the append has turned the LF into CR LF.
    const QString before = Pane()->text();
    QTest::keyClick(Pane(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(Pane(), QStringLiteral("typed"));
    ProcessEvents();
    QCOMPARE(Pane()->text(), before);
}

void TestOutputPane::deleteRemovesText()
{
    Pane()->AppendText(QStringLiteral("Hello\nWorld"));
    Pane()->setFocus();
    // Covers "Hello" but not the break after it, so the CR LF remains. Plain Delete does edit the
    // pane, unlike the Ctrl+Delete tried in typingIsIgnored.
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 5L);
    QTest::keyClick(Pane(), Qt::Key_Delete);
    QCOMPARE(Pane()->text(), QStringLiteral("\r\nWorld"));
    // Without a selection, the line end after the caret goes.
    Pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    // One key press takes both characters of the CR LF; no lone LF is left in front of "World".
    QTest::keyClick(Pane(), Qt::Key_Delete);
    QCOMPARE(Pane()->text(), QStringLiteral("World"));
}

void TestOutputPane::keysUpdateLineColumn()
{
    Pane()->AppendText(QStringLiteral("Hello\nWorld\n"));
    Pane()->setFocus();
    Pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    QTest::keyClick(Pane(), Qt::Key_Down);
    QTest::keyClick(Pane(), Qt::Key_Right);
    QTest::keyClick(Pane(), Qt::Key_Right);
    QLabel* pLineCol =
        g_pMainFrame->GetStatusPane(g_pMainFrame->GetStatusPaneIndex(ID_INDICATOR_LINECOL));
    QVERIFY(pLineCol);
    QCOMPARE(pLineCol->text(), QStringLiteral("Ln 2 Col 3"));
    // A compiler's message quotes the source: a letter beyond ASCII is one column, as
    // in the editor, not the two to four bytes it takes.
    Pane()->AppendText(QStringLiteral("Gr\u00fc\u00dfe \U0001F600!\n"));
    QTest::keyClick(Pane(), Qt::Key_Up);
    QTest::keyClick(Pane(), Qt::Key_End);
    QCOMPARE(pLineCol->text(), QStringLiteral("Ln 3 Col 9"));
    // While the pane is the frame's active view it keeps the pane enabled.
    g_pMainFrame->SetActiveView(Pane());
    QVERIFY(m_app->IsEnabled(ID_INDICATOR_LINECOL));
}

void TestOutputPane::copyAndSelectAll()
{
    Pane()->AppendText(QStringLiteral("Hello\nWorld"));
    // With the pane as the active view, the commands below are directed at it and their enabled
    // state reflects its selection.
    g_pMainFrame->SetActiveView(Pane());
    // Appending leaves nothing selected, so there is nothing to copy yet, but there is text to
    // select.
    QVERIFY(!m_app->IsEnabled(ID_OUTPUT_COPY));
    QVERIFY(m_app->IsEnabled(ID_OUTPUT_SELECTALL));
    m_app->Command(ID_OUTPUT_SELECTALL);
    QVERIFY(m_app->IsEnabled(ID_OUTPUT_COPY));
    // Emptied first so that text left from before cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    m_app->Command(ID_OUTPUT_COPY);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Hello\r\nWorld"));
    // The edit view's own Copy reaches the pane as well when no editor is active.
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 7L, 12L);
    // Positions count CR and LF separately: "Hello" takes 0 to 4, the break 5 and 6, so "World"
    // runs from 7 to 12.
    m_app->Command(ID_EDIT_COPY);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("World"));
}

void TestOutputPane::pasteFollowsTheClipboard()
{
    g_pMainFrame->SetActiveView(Pane());
    QApplication::clipboard()->setText(QStringLiteral("text"));
    // A clipboard change may be noticed only once events run, so QTRY_VERIFY keeps checking for a
    // while instead of looking once.
    QTRY_VERIFY(m_app->IsEnabled(ID_EDIT_PASTE));
    QApplication::clipboard()->clear();
    QTRY_VERIFY(!m_app->IsEnabled(ID_EDIT_PASTE));
    QApplication::clipboard()->setText(QStringLiteral("again"));
    // Filling the clipboard a second time shows that the state keeps following it and does not
    // stick after the first change.
    QTRY_VERIFY(m_app->IsEnabled(ID_EDIT_PASTE));
}

void TestOutputPane::emptyingIsNeverUndone()
{
    Pane()->AppendText(QStringLiteral("earlier output"));
    g_pMainFrame->SetActiveView(Pane());
    // Selects "earlier " with its space. Deleting it creates a real undo step, without which the
    // later check that Undo is disabled would prove little.
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 8L);
    m_app->Command(ID_EDIT_CLEAR);
    QVERIFY(m_app->IsEnabled(ID_EDIT_UNDO)); // the user's deletion can be undone
    // Emptied as a compile does, by whichever name the editor widget is asked.
    static_cast<QsciScintilla*>(Pane())->clear();
    QCOMPARE(Pane()->text(), QString());
    // Emptying must discard the user's earlier deletion from the undo history and add no step of
    // its own.
    QVERIFY(!m_app->IsEnabled(ID_EDIT_UNDO));
    QVERIFY(!m_app->IsEnabled(ID_EDIT_SELECT_ALL));
}

void TestOutputPane::contextMenu()
{
    Pane()->AppendText(QStringLiteral("Hello"));
    QStringList items;
    QList<bool> enabled;
    CCommandBars::s_popupHook = [&](QMenu* pMenu) {
        for (QAction* pAction : pMenu->actions()) {
            // The item's text, and the keys it shows beside it.
            items << (pAction->isSeparator() ? QStringLiteral("-")
                      : pAction->shortcut().isEmpty()
                          ? pAction->text()
                          : pAction->text() + QLatin1Char('\t') + pAction->shortcut().toString());
            enabled << pAction->isEnabled();
        }
        pMenu->actions().last()->trigger(); // Select All
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            Pane()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Pane()->viewport(), &event);
    ProcessEvents();
    QCOMPARE(items, (QStringList{QStringLiteral("&Stop Build\tCtrl+Pause"), QStringLiteral("-"),
                                 QStringLiteral("&Copy\tCtrl+C"), QStringLiteral("&Select All")}));
    QCOMPARE(enabled, (QList<bool>{false, true, false, true}));
    QCOMPARE(Pane()->selectedText(), QStringLiteral("Hello"));
}

void TestOutputPane::outputTextMessage()
{
    const char text[] = "ab\ncd";
    // The length of 5 counts a, b, LF, c and d, without the terminating zero.
    OutputTextBlock block{0, 5, text};
    AfxPostMessage(g_pMainFrame, WM_OUTPUT_TEXT, 0, reinterpret_cast<LPARAM>(&block));
    // This block points at real text but has length 0, so it must add nothing; the length decides,
    // not the terminator.
    OutputTextBlock empty{0, 0, text};
    AfxPostMessage(g_pMainFrame, WM_OUTPUT_TEXT, 0, reinterpret_cast<LPARAM>(&empty));
    // The messages carry addresses of locals, so they have to be handled before this function
    // returns.
    ProcessEvents();
    QCOMPARE(Pane()->text(), QStringLiteral("ab\r\ncd"));
}

void TestOutputPane::doubleClickSelectsLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("selected");
    QTest::newRow("line 3") << "Hello.java:3: error: cannot find symbol"
                            << "    int b = x;";
    QTest::newRow("first line") << "Hello.java:1: x"
                                << "class Hello {";
    // The directory is not the one the open file lies in, yet the line still leads to it: an open
    // file is matched by name alone.
    QTest::newRow("with directory") << "/elsewhere/Hello.java:4: x"
                                    << "    int c;";
    // Line 0 or no number: the line that holds the caret (the second, below).
    QTest::newRow("line 0") << "Hello.java:0: x"
                            << "    int a;";
    QTest::newRow("no number") << "Hello.java:abc: x"
                               << "    int a;";
    QTest::newRow("beyond the last line") << "Hello.java:99: x"
                                          << "";
}

void TestOutputPane::doubleClickSelectsLine()
{
    QFETCH(QString, message);
    QFETCH(QString, selected);
    const QString path = WriteFile(m_dir->filePath(QStringLiteral("Hello.java")), kFiveLines);
    CDravoltView* pEditor = EditorOf(g_pApp->OpenDocumentFile(path));
    QVERIFY(pEditor);
    pEditor->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 1L);
    // Another editor in front, so that bringing the right one forward shows.
    const QString other =
        WriteFile(m_dir->filePath(QStringLiteral("Other.java")), "class Other {}\n");
    QVERIFY(EditorOf(g_pApp->OpenDocumentFile(other)));

    Pane()->AppendText(QStringLiteral("File Compiled...\n") + message + QStringLiteral("\n"));
    // The message is the pane's second line, below "File Compiled...".
    DoubleClickLine(1);
    QCOMPARE(pEditor->selectedText(), selected);
    QCOMPARE(g_pMainFrame->MDIGetActive(), pEditor->GetParentFrame());
    // Focus may move only after further events, so this waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), pEditor);
}

void TestOutputPane::doubleClickOpensProjectFile()
{
    // Two entries of one name: the first in list order wins.
    const QString first = WriteFile(m_dir->filePath(QStringLiteral("a/Util.java")), kFiveLines);
    const QString second =
        WriteFile(m_dir->filePath(QStringLiteral("b/Util.java")), "class B {}\n");
    CProject* pProject = g_pApp->m_pProject;
    // The project is set up in memory, without a project file: the open flag and the file list are
    // what the search needs here.
    pProject->m_bOpen = TRUE;
    pProject->m_fileList.AddTail(first);
    pProject->m_fileList.AddTail(second);

    Pane()->AppendText(QStringLiteral("Util.java:5: x\n"));
    DoubleClickLine(0);
    CMDIChildWnd* pFrame = g_pMainFrame->MDIGetActive();
    QVERIFY(pFrame);
    auto* pEditor = dynamic_cast<CDravoltView*>(pFrame->GetActiveView());
    QVERIFY(pEditor);
    // No editor was open, so the file can only have come from the project's list.
    QCOMPARE(pEditor->GetDocument()->GetPathName(), first);
    QCOMPARE(pEditor->selectedText(), QStringLiteral("}"));

    // The first entry gone from the disk ends the search: the second is not opened.
    pFrame->DestroyWindow();
    ProcessEvents();
    QVERIFY(QFile::remove(first));
    // The editor is closed, so the name is looked up in the list again. The file in folder b still
    // exists, which makes the empty editor list below meaningful.
    DoubleClickLine(0);
    QVERIFY(g_pMainFrame->Editors().empty());
}

void TestOutputPane::doubleClickIgnoresOtherLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("case differs") << "hello.java:2: x";
    // The test does write Other.java beside Hello.java; being on the disk is not enough for a line
    // to open it.
    QTest::newRow("not open, not in the project") << "Other.java:2: x";
    // The line mentions the open file's name but has no colon to separate a file name from a line
    // number.
    QTest::newRow("no second colon") << "Wait, Compiling file /w/Hello.java...";
    QTest::newRow("separator") << "------------------------------";
    QTest::newRow("empty line") << "";
}

void TestOutputPane::doubleClickIgnoresOtherLines()
{
    QFETCH(QString, line);
    WriteFile(m_dir->filePath(QStringLiteral("Other.java")), "class Other {}\n");
    const QString path = WriteFile(m_dir->filePath(QStringLiteral("Hello.java")), kFiveLines);
    CDravoltView* pEditor = EditorOf(g_pApp->OpenDocumentFile(path));
    QVERIFY(pEditor);
    // Selecting "class" leaves a mark: any jump to a line would replace this selection.
    pEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 5L);
    // The line stands between two others, so even the empty row is a real line with index 1 to
    // click on.
    Pane()->AppendText(QStringLiteral("x\n") + line + QStringLiteral("\nx"));
    DoubleClickLine(1);
    QCOMPARE(pEditor->selectedText(), QStringLiteral("class"));
    QCOMPARE(g_pMainFrame->Editors().size(), size_t(1));
    // The pane itself selected no word either.
    QVERIFY(!Pane()->hasSelectedText());
}

QTEST_MAIN(TestOutputPane)
#include "tst_outputpane.moc"
