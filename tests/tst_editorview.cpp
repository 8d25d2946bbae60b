// The editor view in the running application: the line/column pane, the double click,
// the keyword lookup, the window's keys, the edit commands, find and replace, printing,
// the context menu and the editor options.

#include "TestSupport.h"

#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/CFindReplaceDlg.h"
#include "editor/IEditorRegistry.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/WinHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qscilexerjava.h>

namespace
{
using Sci = QsciScintillaBase;

// An editor on a file of these bytes, with the main window active and the focus in it.
CDravoltView* FocusedEditor(AppFixture& app, const QTemporaryDir& dir, const QByteArray& bytes,
                            const QString& name = QStringLiteral("Hello.java"))
{
    // The bytes go through a file in the test's temporary directory, so the editor loads them the
    // way it loads a user's source. Null comes back when the file does not open or the window
    // never becomes active; the tests check for it first.
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(name), bytes));
    if (!pView)
        return nullptr;
    // Keyboard focus goes to a widget of the active window, so the window has to be active before
    // setFocus can take effect. ProcessEvents then delivers what the focus change queued, before a
    // test sends its first key.
    g_pMainFrame->activateWindow();
    if (!QTest::qWaitForWindowActive(g_pMainFrame))
        return nullptr;
    pView->setFocus();
    ProcessEvents();
    return pView;
}

// The pane is looked up by its command ID, so the tests do not depend on where it stands in the
// status bar.
QString LineColumnText()
{
    return g_pMainFrame->GetStatusPane(g_pMainFrame->GetStatusPaneIndex(ID_INDICATOR_LINECOL))
        ->text();
}

// Scintilla counts positions in bytes, and the selection's start is never above its end, whichever
// way it was made. The result is therefore the raw, undecoded bytes, copied out of the buffer, and
// empty when nothing is selected.
QByteArray SelectedBytes(const CDravoltView* pView)
{
    const long nStart = pView->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long nEnd = pView->SendScintilla(Sci::SCI_GETSELECTIONEND);
    return QByteArray(pView->LockBuffer() + nStart, nEnd - nStart);
}

// The anchor may lie after the caret, which makes a selection from right to left: 18 and 11 select
// the same text as 11 and 18, but with the caret in front.
void SetSelection(CDravoltView* pView, long nAnchor, long nCaret)
{
    pView->SendScintilla(Sci::SCI_SETSEL, static_cast<uintptr_t>(nAnchor), nCaret);
}

// A point in the viewport that hits the character after nPos: one pixel right of its left edge, so
// that rounding does not give the character before, and half a line down, clear of the
// neighbouring lines.
QPoint PointOfPosition(const CDravoltView* pView, long nPos)
{
    const long x = pView->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, nPos);
    const long y = pView->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, nPos);
    const long h = pView->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    return QPoint(static_cast<int>(x) + 1, static_cast<int>(y + h / 2));
}

// One request to the help engine, with the arguments as the engine received them.
struct HelpCall {
    QWidget* owner;
    QString path;
    UINT command;
    QString data;
};

// Records the help engine's calls while it lives.
class RecordingHelp
{
public:
    // The engine installed here captures this object, so the object must stay where it is until
    // the destructor puts the previous engine back. It answers TRUE to each call, so callers take
    // the help as shown.
    RecordingHelp()
    {
        m_previous = SetWinHelpEngine(
            [this](QWidget* owner, const QString& path, UINT command, const QString& data) {
                calls.push_back({owner, path, command, data});
                return TRUE;
            });
    }
    ~RecordingHelp() { SetWinHelpEngine(m_previous); }
    std::vector<HelpCall> calls;

private:
    // The engine that was installed before this one; the destructor needs it to leave the next
    // test as it found things.
    WinHelpEngine m_previous;
};

// The window as an editor sees it: up or not yet, the looks it gives, what it was told.
class CStandInWindow : public IEditorRegistry
{
public:
    explicit CStandInWindow(CMDIFrameWnd* pFrame) : m_pFrame(pFrame) {}
    std::vector<CDravoltView*> Editors() const override { return joined; }
    bool OpenDocumentFile(const QString&) override { return false; }
    QStringList ProjectFiles() override { return {}; }
    void Compile(CDravoltView*) override {}
    CMDIFrameWnd* Frame() override { return m_pFrame; }
    bool IsWindowUp() const override { return bUp; }
    void AddEditor(CDravoltView* pView) override { joined.push_back(pView); }
    void RemoveEditor(CDravoltView* pView) override { std::erase(joined, pView); }
    void SetLineColumn(int nLine, int nCol) override { lineColumn = {nLine, nCol}; }
    EditorLooks EditorAppearance() const override { return looks; }

    bool bUp = false;
    EditorLooks looks;
    std::vector<CDravoltView*> joined;
    QPoint lineColumn{-1, -1};

private:
    CMDIFrameWnd* m_pFrame;
};
} // namespace

class TestEditorView : public QObject
{
    Q_OBJECT
private slots:
    void lineColumn_data();
    void lineColumn();
    void lineColumnAfterMousePress();
    void doubleClick_data();
    void doubleClick();
    void helpKeyword_data();
    void helpKeyword();
    void helpElsewhereIsTheFrameworks();
    void windowKeysReachTheCommands();
    void editCommands();
    void findText_data();
    void findText();
    void findDialogAndFindNext();
    void replaceAndReplaceAll();
    void replaceAllDoesNotLoop();
    void regularExpressions();
    void printToPdf();
    void printDialogAndPreview();
    void contextMenuActivatesItsEditor();
    void editorJoinsTheWindowOnceItIsUp();
    void editorOptions();
    void editorOptionsFromProfile();
    void editorFontFollowsTheSetting();
};

// --- line and column ----------------------------------------------------------------

void TestEditorView::lineColumn_data()
{
    // The columns must match the QFETCH calls of lineColumn in name and type, and each row must
    // stream its values in this order. Key and modifiers travel as plain int and are turned back
    // into Qt's types when the key is pressed.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("expected");

    QByteArray lines;
    for (int i = 1; i <= 15; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    // With no key pressed, the pane must be filled by the focus alone.
    QTest::newRow("empty editor, focus only")
        << QByteArray() << 0 << 0 << 0 << 0 << 0 << QStringLiteral("Ln 1 Col 1");
    QTest::newRow("down to line 12")
        << lines << 0 << 0 << int(Qt::Key_Down) << 0 << 11 << QStringLiteral("Ln 12 Col 1");
    // End puts the caret after four characters, and columns count from 1, hence 5. The CR LF is
    // not part of the line's length.
    QTest::newRow("end of the line") << QByteArray("abcd\r\nx") << 0 << 0 << int(Qt::Key_End) << 0
                                     << 1 << QStringLiteral("Ln 1 Col 5");
    // Two characters, the tab and the x, put the caret in column 3. The tab's width on the screen
    // does not enter into it.
    QTest::newRow("a tab counts one") << QByteArray("\tx") << 0 << 0 << int(Qt::Key_End) << 0 << 1
                                      << QStringLiteral("Ln 1 Col 3");
    // Six characters in eleven bytes: the emoji takes four bytes, or two UTF-16 units, and still
    // counts one, so the end is column 7. The literal is split before the e because a hexadecimal
    // escape would otherwise swallow it as a further digit.
    QTest::newRow("a letter beyond ASCII counts one")
        << QByteArray("Gr\xc3\xbc\xc3\x9f\xf0\x9f\x98\x80"
                      "e")
        << 0 << 0 << int(Qt::Key_End) << 0 << 1 << QStringLiteral("Ln 1 Col 7");
    // The byte E9 followed by an exclamation mark is not valid UTF-8, so the text has to be read
    // as one byte to a character: five characters, column 6.
    QTest::newRow("a Latin-1 letter counts one")
        << QByteArray("caf\xe9!") << 0 << 0 << int(Qt::Key_End) << 0 << 1
        << QStringLiteral("Ln 1 Col 6");
    // Selected from right to left: the line of the selection's end, the column counted
    // from the start of the caret's line.
    QTest::newRow("right to left over a line end")
        << QByteArray("abcd\r\nefgh\r\n") << 8 << 8 << int(Qt::Key_Up) << int(Qt::ShiftModifier)
        << 1 << QStringLiteral("Ln 2 Col 9");
    // Three steps left from 5 put the caret at 2, but the selection still ends at 5. Five
    // characters from the line's start to that end give column 6, not the caret's column 3.
    QTest::newRow("right to left on one line")
        << QByteArray("abcdef") << 5 << 5 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 3
        << QStringLiteral("Ln 1 Col 6");
    // Position 3 is the start of the empty second line; two letters typed there move the caret to
    // column 3.
    QTest::newRow("typing moves it") << QByteArray("x\r\n") << 3 << 3 << int(Qt::Key_A) << 0 << 2
                                     << QStringLiteral("Ln 2 Col 3");
}

void TestEditorView::lineColumn()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QFETCH(QString, expected);

    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), text));
    QVERIFY(pView);
    SetSelection(pView, anchor, caret);
    g_pMainFrame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    // The focus goes elsewhere first, so that the editor really gains it afterwards. A widget that
    // already has the focus gets no focus event from setFocus, and the row without keys would have
    // nothing to fill the pane.
    app.Frame()->m_pProjectView->setFocus();
    pView->setFocus();
    ProcessEvents();
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(pView, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(LineColumnText(), expected);
    QVERIFY(app.Frame()->GetStatusPane(1)->isEnabled());
}

void TestEditorView::lineColumnAfterMousePress()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, "int a;\r\nint bc;\r\n");
    QVERIFY(pView);
    // The second line starts at byte 8, after "int a;" and its CR LF, so position 12 is the b,
    // four characters into the line: column 5.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, PointOfPosition(pView, 12));
    QCOMPARE(LineColumnText(), QStringLiteral("Ln 2 Col 5"));
}

// --- double click -------------------------------------------------------------------

void TestEditorView::doubleClick_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("position"); // where the first click puts the caret
    QTest::addColumn<QByteArray>("selected");

    // Position 8 is the u of "out"; the word is bounded by the periods at 6 and 10.
    QTest::newRow("out of System.out.println")
        << QByteArray("System.out.println(x);") << 8 << QByteArray("out");
    // The plus sign does not end a word here, so the double click takes the whole expression.
    QTest::newRow("a+b is one word") << QByteArray("a+b") << 1 << QByteArray("a+b");
    // The click lands on the opening parenthesis itself. It does not end the word it is clicked
    // on, while the closing one does: the selection runs from 0 up to 7.
    QTest::newRow("before a parenthesis") << QByteArray("foo(bar)") << 3 << QByteArray("foo(bar");
    // The text is 8 + 12 = 20 bytes long, so position 20 lies behind the last character and
    // doubleClick has to click beside the text.
    QTest::newRow("at the end of the text")
        << QByteArray("int x;\r\nreturn count") << 20 << QByteArray("count");
    // Position 6 is inside the word that starts at 4, right after a line end, so the search
    // backwards must stop at the line end.
    QTest::newRow("second line") << QByteArray("a;\r\nString s;") << 6 << QByteArray("String");
}

// Sends the mouse events by hand instead of using QTest's double click, so that the sequence
// reaching the viewport is fixed, then compares the bytes selected after the last release.
void TestEditorView::doubleClick()
{
    QFETCH(QByteArray, text);
    QFETCH(int, position);
    QFETCH(QByteArray, selected);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, text);
    QVERIFY(pView);
    // At the end of the text there is no character to hit, so the click goes 40 pixels further
    // right, into the empty part of the line.
    const QPoint point = position < text.size() ? PointOfPosition(pView, position)
                                                : PointOfPosition(pView, position) + QPoint(40, 0);
    // What the window system delivers: press, release, press, double click, release.
    const QPoint global = pView->viewport()->mapToGlobal(point);
    // The order matters: the first press puts the caret at the row's position, and the double
    // click comes while the button is down for the second time.
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease};
    for (const QEvent::Type type : types) {
        // The buttons argument is the state after the event, so a release reports none held, while
        // the button that caused the event stays the left one throughout.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, global, Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers at once and returns when the event is handled, so the local event
        // object may go out of scope with each turn of the loop.
        QApplication::sendEvent(pView->viewport(), &event);
    }
    ProcessEvents();
    QCOMPARE(SelectedBytes(pView), selected);
}

// --- the keyword lookup -------------------------------------------------------------

void TestEditorView::helpKeyword_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keyword");

    // "println" covers the bytes 11 to 18 of this text; the parenthesis is at 18. The two rows on
    // it differ in the selection's direction alone.
    const QByteArray code("System.out.println(x);");
    QTest::newRow("selected println") << code << 11 << 18 << QStringLiteral("println");
    QTest::newRow("selected right to left") << code << 18 << 11 << QStringLiteral("println");
    // Without a selection the keyword is the whole word round the caret, including the part in
    // front of it.
    QTest::newRow("caret inside String")
        << QByteArray("String s;") << 3 << 3 << QStringLiteral("String");
    // The selection covers all 13 bytes; the CR is dropped and the LF stays.
    QTest::newRow("two lines join with LF")
        << QByteArray("first\r\nsecond") << 0 << 13 << QStringLiteral("first\nsecond");
    // Longer than the 1050 characters a lookup takes, so that the cut can be seen.
    const QByteArray longText(1100, 'a');
    QTest::newRow("long selection cut at 1050") << longText << 0 << 1100 << QString(1050, 'a');
    QByteArray withCRs;
    for (int i = 0; i < 300; ++i)
        withCRs += "abc\r\n";
    // 1050 characters of the text, of which 210 are CRs.
    QString expected;
    for (int i = 0; i < 210; ++i)
        expected += QStringLiteral("abc\n");
    QTest::newRow("CRs count towards the limit") << withCRs << 0 << int(withCRs.size()) << expected;
    // The é takes the bytes 1049 and 1050, so a cut after 1050 bytes would split it. Its first
    // half must not reach the help engine as a broken character, and 1049 letters remain.
    QTest::newRow("a character cut at the limit is left out")
        << QByteArray(1049, 'a') + "\xC3\xA9z" << 0 << 1052 << QString(1049, 'a');
    // The caret stands behind the semicolon and touches no word, so the keyword is empty. The
    // engine is still called, as helpKeyword expects one call for each row.
    QTest::newRow("caret after a final delimiter") << QByteArray("f(x);") << 5 << 5 << QString();
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << QString();
    // The expected word ends in front of the byte E9, the accented letter of this text.
    QTest::newRow("Latin-1 text") << QByteArray("caf\xE9 au lait") << 1 << 1
                                  << QStringLiteral("caf");
}

void TestEditorView::helpKeyword()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, keyword);
    AppFixture app;
    QVERIFY(app.Start());
    // The path the engine is expected to receive. No such file has to exist, because the recording
    // engine opens nothing.
    app.App().m_szHelpPath = QStringLiteral("/help/java.hlp");
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, text);
    QVERIFY(pView);
    SetSelection(pView, anchor, caret);
    // Installed after the editor is ready, so that just the key below is recorded. Being declared
    // last, it is destroyed first and gives the engine back while the application still exists.
    RecordingHelp help;
    QTest::keyClick(pView, Qt::Key_F1);
    QCOMPARE(help.calls.size(), size_t(1));
    QCOMPARE(help.calls[0].command, UINT(HELP_KEY));
    QCOMPARE(help.calls[0].data, keyword);
    QCOMPARE(help.calls[0].path, QStringLiteral("/help/java.hlp"));
    QCOMPARE(help.calls[0].owner, static_cast<QWidget*>(g_pMainFrame));
    // The lookup leaves the selection alone.
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETANCHOR), long(anchor));
    // Anchor and caret are compared one by one, so a lookup that kept the range but turned its
    // direction round would fail too.
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), long(caret));
}

// F1 looks up a word when the editor has the focus; in the project view the same key must not send
// HELP_KEY.
void TestEditorView::helpElsewhereIsTheFrameworks()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, "String s;");
    QVERIFY(pView);
    app.Frame()->m_pProjectView->setFocus();
    ProcessEvents();
    RecordingHelp help;
    QTest::keyClick(app.Frame()->m_pProjectView, Qt::Key_F1);
    // An empty list passes this loop. The count of one after the second F1 then shows that the
    // first press made no call to the engine at all.
    for (const HelpCall& call : help.calls)
        QVERIFY(call.command != HELP_KEY);
    // Back in the editor, the same key looks the word up.
    pView->setFocus();
    ProcessEvents();
    QTest::keyClick(pView, Qt::Key_F1);
    // The caret has not been moved since the file was opened, and the word found there is the
    // first one.
    QCOMPARE(help.calls.size(), size_t(1));
    QCOMPARE(help.calls[0].data, QStringLiteral("String"));
}

// --- the window's keys --------------------------------------------------------------

void TestEditorView::windowKeysReachTheCommands()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, "int a = 1;\r\nint b = a;\r\n");
    QVERIFY(pView);
    // No key of the window's table is claimed by the editor widget.
    for (const AccelDef& accel : g_accelMainFrame) {
        // Qt asks the focused widget with a ShortcutOverride event before it runs a shortcut. A
        // widget that accepts it gets the key as ordinary input and the shortcut does not fire, so
        // the editor must leave each of these events unaccepted.
        QKeyEvent override(QEvent::ShortcutOverride, accel.key.key(),
                           accel.key.keyboardModifiers());
        QApplication::sendEvent(pView, &override);
        QVERIFY2(!override.isAccepted(), qPrintable(QKeySequence(accel.key).toString()));
    }
    // And the keys run the commands.
    SetSelection(pView, 0, 3);
    // The spy counts how often the command's action is triggered, which tells the window's command
    // from an editor that handles the key by itself.
    QSignalSpy find(app.Frame()->GetCommandAction(ID_EDIT_FIND), &QAction::triggered);
    QTest::keyClick(pView, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(find.count(), 1);
    QVERIFY(CFindReplaceDlg::Instance() && CFindReplaceDlg::Instance()->isVisible());
    // The selected "int" became the text to find, and the search goes on behind it to the second
    // line, which starts at 10 + 2 = 12.
    CFindReplaceDlg::Instance()->OnFindNext();
    CFindReplaceDlg::Instance()->close();
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 12L);
    // The dialog had the activation, so the window and the editor need it back before the next
    // key, or F3 would not reach them.
    g_pMainFrame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g_pMainFrame));
    pView->setFocus();
    ProcessEvents();
    QSignalSpy repeat(app.Frame()->GetCommandAction(ID_EDIT_REPEAT), &QAction::triggered);
    QTest::keyClick(pView, Qt::Key_F3);
    QCOMPARE(repeat.count(), 1);
    // Behind the match at 12 there is no other, so the search goes round the end of the text to
    // the first one.
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 0L);
    // Ctrl+Z goes through the window's Undo, enabled as soon as there is something to undo.
    SetSelection(pView, 0, 0);
    QTest::keyClicks(pView, "xy");
    QCOMPARE(pView->GetBytes().left(2), QByteArray("xy"));
    QSignalSpy undo(app.Frame()->GetCommandAction(ID_EDIT_UNDO), &QAction::triggered);
    // One undo takes back both letters, since they were typed in one go.
    QTest::keyClick(pView, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.count(), 1);
    QVERIFY(pView->GetBytes().startsWith("int a"));
}

// --- edit commands ------------------------------------------------------------------

void TestEditorView::editCommands()
{
    AppFixture app;
    QVERIFY(app.Start());
    // A new, empty document, so that the commands start from a state with nothing to undo, select
    // or find.
    app.Command(ID_FILE_NEW);
    auto* pView = dynamic_cast<CDravoltView*>(app.Frame()->MDIGetActive()->GetActiveView());
    QVERIFY(pView);
    // The clipboard is shared with whatever ran before; unless it is emptied, Paste could be
    // enabled in the list below.
    QApplication::clipboard()->clear();
    ProcessEvents();
    // An empty editor: nothing to undo, select, cut or find.
    for (UINT nID : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL,
                     ID_EDIT_FIND, ID_EDIT_REPLACE, ID_EDIT_PASTE})
        QVERIFY2(!app.IsEnabled(nID), qPrintable(QString::number(nID, 16)));

    // Nine bytes: seven characters and the CR LF. Adding text selects nothing, so Undo, Select All
    // and Find become enabled while Copy does not.
    pView->SendScintilla(Sci::SCI_ADDTEXT, 9UL, "one two\r\n");
    QVERIFY(app.IsEnabled(ID_EDIT_UNDO));
    QVERIFY(app.IsEnabled(ID_EDIT_SELECT_ALL));
    QVERIFY(app.IsEnabled(ID_EDIT_FIND));
    QVERIFY(!app.IsEnabled(ID_EDIT_COPY));
    SetSelection(pView, 0, 3);
    QVERIFY(app.IsEnabled(ID_EDIT_CUT));
    QVERIFY(app.IsEnabled(ID_EDIT_CLEAR));

    app.Command(ID_EDIT_COPY);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one"));
    QVERIFY(app.IsEnabled(ID_EDIT_PASTE));
    // Position 9 is the end of the text, the start of the second line, so the paste appends there.
    SetSelection(pView, 9, 9);
    app.Command(ID_EDIT_PASTE);
    QCOMPARE(pView->GetBytes(), QByteArray("one two\r\none"));
    SetSelection(pView, 4, 7);
    app.Command(ID_EDIT_CUT);
    QCOMPARE(pView->GetBytes(), QByteArray("one \r\none"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two"));
    // The selection takes in the blank after "one". Undo below brings back these four bytes and
    // leaves the earlier cut as it is.
    SetSelection(pView, 0, 4);
    app.Command(ID_EDIT_CLEAR);
    QCOMPARE(pView->GetBytes(), QByteArray("\r\none"));
    app.Command(ID_EDIT_UNDO);
    QCOMPARE(pView->GetBytes(), QByteArray("one \r\none"));
    app.Command(ID_EDIT_SELECT_ALL);
    QCOMPARE(SelectedBytes(pView), QByteArray("one \r\none"));
    // Pasted line ends become the editor's CR LF.
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    // Everything is still selected from the command before, so the paste replaces the whole text,
    // and the single LF of the clipboard arrives as CR LF.
    app.Command(ID_EDIT_PASTE);
    QCOMPARE(pView->GetBytes(), QByteArray("a\r\nb"));
}

// --- find and replace ---------------------------------------------------------------

void TestEditorView::findText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("found"); // -1: not found

    // The matches the rows rely on: "int" at 0, "count" at 4, "Count" at 11, "counter" at 20 and
    // the last "count" at 30. The plain literals for the text to find are streamed as QString,
    // which is the column's type.
    const QByteArray text("int count; Count++; counter = count;");
    QTest::newRow("down from the start") << text << "count" << true << false << false << 0 << 4;
    // The caret at 5 is already inside the first match, so the search finds the next one, which
    // differs in case.
    QTest::newRow("down, case ignored") << text << "count" << true << false << false << 5 << 11;
    // "Count" at 11 no longer fits, and "counter" at 20 does, because its beginning is enough
    // without whole words.
    QTest::newRow("down, case matched") << text << "count" << true << true << false << 5 << 20;
    // "counter" is passed over as well, which leaves the last word of the text.
    QTest::newRow("whole word") << text << "count" << true << true << true << 5 << 30;
    // Nothing follows position 5, so the search starts again from the top.
    QTest::newRow("round the end") << text << "int" << true << false << false << 5 << 0;
    // Going up from 30, the match has to lie in front of the caret: the beginning of "counter" at
    // 20.
    QTest::newRow("up") << text << "count" << false << true << false << 30 << 20;
    // Nothing lies in front of position 3, so the search goes on from the end of the text
    // backwards.
    QTest::newRow("up round the start") << text << "counter" << false << false << false << 3 << 20;
    QTest::newRow("missing") << text << "total" << true << false << false << 0 << -1;
    // The same word is two bytes longer in this text than in the Latin-1 row, so the search text
    // has to be put into the encoding of the document before it is compared.
    QTest::newRow("UTF-8 text") << QByteArray("a \xC3\xA9t\xC3\xA9 b") << QStringLiteral("été")
                                << true << false << false << 0 << 2;
    QTest::newRow("Latin-1 text") << QByteArray("a \xE9t\xE9 b") << QStringLiteral("été") << true
                                  << false << false << 0 << 2;
}

void TestEditorView::findText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, find);
    QFETCH(bool, down);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, caret);
    QFETCH(int, found);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), text));
    QVERIFY(pView);
    SetSelection(pView, caret, caret);
    const BOOL bFound = pView->FindText(find, down, matchCase, wholeWord);
    QCOMPARE(bool(bFound), found >= 0);
    // A search that finds nothing must leave the caret where it was, even though it has been round
    // the whole text.
    if (found < 0) {
        QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), long(caret));
        return;
    }
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), long(found));
    // Both sides are lowered because a search that ignores case may select "Count" for "count".
    // The selected bytes are decoded by the view, which knows the encoding of its text.
    QCOMPARE(
        pView->DecodeText(SelectedBytes(pView).constData(), SelectedBytes(pView).size()).toLower(),
        find.toLower());
}

void TestEditorView::findDialogAndFindNext()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView = FocusedEditor(app, dir, "x = y;\r\ny = x;\r\nx++;\r\n");
    QVERIFY(pView);
    // Find Next may be enabled here only if there is a text to find. The check does not demand an
    // empty state, so it holds in whatever order the tests run.
    QVERIFY(!app.IsEnabled(ID_EDIT_REPEAT) || !CFindReplaceDlg::State().strFind.isEmpty());
    // The selection, when on one line, is what to find.
    SetSelection(pView, 4, 5);
    app.Command(ID_EDIT_FIND);
    CFindReplaceDlg* pDlg = pView->FindReplaceDialog();
    QVERIFY(pDlg);
    QVERIFY(pDlg->IsFindOnly());
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Find"));
    QCOMPARE(pDlg->FindEdit()->text(), QStringLiteral("y"));
    QVERIFY(!pDlg->ReplaceEdit()->isVisible());
    pDlg->FindEdit()->setText(QStringLiteral("x"));
    pDlg->WholeWordBox()->setChecked(true);
    // The selected y ends at 5, and the next x standing alone is the one at the end of the second
    // line, 8 + 4 = 12.
    pDlg->OnFindNext();
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 12L);
    // Find Next repeats the search with its options; Up goes backwards.
    QVERIFY(app.IsEnabled(ID_EDIT_REPEAT));
    // The third line starts at 16 with an x; the plus sign behind it does not stop it from being a
    // whole word.
    app.Command(ID_EDIT_REPEAT);
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 16L);
    // The direction belongs to the options that Find Next repeats: from 16 up to 12 here, and from
    // 12 up to 0 with the command below.
    pDlg->UpButton()->setChecked(true);
    pDlg->OnFindNext();
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 12L);
    app.Command(ID_EDIT_REPEAT);
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 0L);
    // A selection over two lines is not taken as the text to find.
    SetSelection(pView, 0, 10);
    app.Command(ID_EDIT_FIND);
    // The field keeps the text of the last search instead of taking over ten bytes with a line end
    // among them.
    QCOMPARE(pDlg->FindEdit()->text(), QStringLiteral("x"));
    // The dialog closes with its editor.
    app.Command(ID_FILE_CLOSE);
    // Lets events queued by the closing run first. Afterwards the dialog may be gone or merely
    // hidden, and the check accepts both.
    ProcessEvents();
    QVERIFY(!CFindReplaceDlg::Instance() || !CFindReplaceDlg::Instance()->isVisible());
}

void TestEditorView::replaceAndReplaceAll()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray text("int i = 0;\r\ni++;\r\nprint(i, pi);\r\n");
    CDravoltView* pView = FocusedEditor(app, dir, text);
    QVERIFY(pView);
    app.Command(ID_EDIT_REPLACE);
    CFindReplaceDlg* pDlg = pView->FindReplaceDialog();
    QVERIFY(pDlg);
    QVERIFY(!pDlg->IsFindOnly());
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Replace"));
    pDlg->FindEdit()->setText(QStringLiteral("i"));
    pDlg->ReplaceEdit()->setText(QStringLiteral("count"));
    // Whole words keep the search away from the i in "int", "print" and "pi", which leaves three
    // matches.
    pDlg->WholeWordBox()->setChecked(true);
    pDlg->MatchCaseBox()->setChecked(true);
    // Replace with no match selected only finds the first one.
    pDlg->OnReplace();
    QCOMPARE(pView->GetBytes(), text);
    QCOMPARE(SelectedBytes(pView), QByteArray("i"));
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 4L);
    // Now the selection is a match, so it is replaced and the next one selected. The first line
    // has grown by four characters to 14, and with its CR LF the next i is at 16.
    pDlg->OnReplace();
    QCOMPARE(pView->GetBytes(), QByteArray("int count = 0;\r\ni++;\r\nprint(i, pi);\r\n"));
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETSELECTIONSTART), 16L);
    // Replaces the two matches that are left; the first was already done by the single replace and
    // stays out of the undo step below.
    pDlg->OnReplaceAll();
    const QByteArray all("int count = 0;\r\ncount++;\r\nprint(count, pi);\r\n");
    QCOMPARE(pView->GetBytes(), all);
    QVERIFY(pView->GetDocument()->IsModified());
    // Replace All is one step to undo.
    app.Command(ID_EDIT_UNDO);
    QCOMPARE(pView->GetBytes(), QByteArray("int count = 0;\r\ni++;\r\nprint(i, pi);\r\n"));
    // The return value is the number of replacements, zero when nothing matches.
    QCOMPARE(pView->ReplaceAll(QStringLiteral("zzz"), QStringLiteral("y"), FALSE, FALSE), 0);
}

void TestEditorView::replaceAllDoesNotLoop()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a-A-a"));
    QVERIFY(pView);
    // The caret stands in the middle, yet the matches on both sides of it count: three in all,
    // with the capital A, as case is ignored. Searching again inside the inserted "aa" would never
    // end.
    SetSelection(pView, 3, 3);
    // The replacement holds the text to find; every match is replaced once.
    QCOMPARE(pView->ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), FALSE, FALSE), 3);
    QCOMPARE(pView->GetBytes(), QByteArray("aa-aa-aa"));
}

void TestEditorView::regularExpressions()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QByteArray text("int a1 = 1;\r\nint b22 = 22;\r\n");
    CDravoltView* pView = FocusedEditor(app, dir, text);
    QVERIFY(pView);
    app.Command(ID_EDIT_REPLACE);
    CFindReplaceDlg* pDlg = pView->FindReplaceDialog();
    QVERIFY(pDlg);
    // Expressions are off until someone turns them on.
    QVERIFY(!pDlg->RegexBox()->isChecked());
    pDlg->RegexBox()->setChecked(true);
    // Set outright, so that the searches below do not depend on what the boxes held when the
    // dialog opened.
    pDlg->WholeWordBox()->setChecked(false);
    pDlg->MatchCaseBox()->setChecked(false);

    // Find Next with an expression that matches nothing but a place: from line start to
    // line start, not twice at the same one.
    pDlg->FindEdit()->setText(QStringLiteral("^"));
    SetSelection(pView, 0, 0);
    // The expression matches at 0, where the caret is, but with no length; accepting it would
    // leave the search on the spot. The next line starts at 11 + 2 = 13.
    pDlg->OnFindNext();
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), 13L);
    app.Command(ID_EDIT_REPEAT);
    // From 13 the search goes round to 0. The empty line behind the last CR LF, at 28, is not a
    // stop.
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETCURRENTPOS), 0L);

    // Replace All with groups, one step to undo; the box is remembered.
    pDlg->FindEdit()->setText(QStringLiteral("([a-z])(\\d+)"));
    pDlg->ReplaceEdit()->setText(QStringLiteral("\\2\\1"));
    pDlg->OnReplaceAll();
    QCOMPARE(pView->GetBytes(), QByteArray("int 1a = 1;\r\nint 22b = 22;\r\n"));
    app.Command(ID_EDIT_UNDO);
    QCOMPARE(pView->GetBytes(), text);
    QVERIFY(CFindReplaceDlg::State().bRegex);

    // Replace replaces the selection when it is a match, with its groups.
    SetSelection(pView, 0, 0);
    // With nothing selected, Replace finds the first match and changes nothing; the second call
    // replaces it and moves on to b22.
    pDlg->OnReplace();
    QCOMPARE(SelectedBytes(pView), QByteArray("a1"));
    pDlg->OnReplace();
    QCOMPARE(pView->GetBytes(), QByteArray("int 1a = 1;\r\nint b22 = 22;\r\n"));
    QCOMPARE(SelectedBytes(pView), QByteArray("b22"));

    // An expression in error says what is wrong and changes nothing.
    pDlg->FindEdit()->setText(QStringLiteral("(\\d"));
    pDlg->OnReplaceAll();
    // One message in the whole test, so the valid expressions before this one caused none.
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    QVERIFY2(app.Prompts().MessageTexts().front().contains(QStringLiteral("parenthesis")),
             qPrintable(app.Prompts().MessageTexts().front()));
    QCOMPARE(pView->GetBytes(), QByteArray("int 1a = 1;\r\nint b22 = 22;\r\n"));
}

// --- printing -----------------------------------------------------------------------

namespace
{
// The dash makes pdftotext write to its standard output, which is read after it ends. If it does
// not start or takes longer than 30 seconds the result is empty, and the caller's search for the
// text fails.
QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Changes the application's own printer, which the print commands then use, so it has to be called
// before the command. The setting stays for later prints of the same application.
void PrintToPdf(const QString& pdf)
{
    QPrinter* pPrinter = g_pApp->GetPrinter();
    pPrinter->setOutputFormat(QPrinter::PdfFormat);
    pPrinter->setOutputFileName(pdf);
}

// The source's text is in the PDF: by pdftotext where it is installed, else the file is
// a PDF of some size.
void VerifyPdfHolds(const QString& pdf, const QString& text)
{
    // A failed check here returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    const QByteArray bytes = ReadFile(pdf);
    QVERIFY2(bytes.startsWith("%PDF-"), qPrintable(pdf));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QVERIFY(bytes.size() > 1000);
        return;
    }
    const QString printed = PdfText(pdf);
    QVERIFY2(printed.contains(text), qPrintable(printed));
}
} // namespace

void TestEditorView::printToPdf()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    // A text of 122 lines, the last field being field119. Finding the first line as well as that
    // field shows that printing went through the text and did not stop early.
    QByteArray source("public class Hello {\r\n");
    for (int i = 0; i < 120; ++i)
        source += "    int field" + QByteArray::number(i) + ";\r\n";
    source += "}\r\n";
    QVERIFY(app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Hello.java")), source)));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    PrintToPdf(pdf);
    app.Command(ID_FILE_PRINT_DIRECT);
    // Direct printing must not put up a dialog.
    QVERIFY(app.Prompts().asked.empty());
    VerifyPdfHolds(pdf, QStringLiteral("public class Hello {"));
    VerifyPdfHolds(pdf, QStringLiteral("int field119;"));
}

void TestEditorView::printDialogAndPreview()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    QVERIFY(app.OpenEditor(
        WriteFile(dir.filePath(QStringLiteral("Hello.java")), "class Printed {}\r\n")));
    const QString pdf = dir.filePath(QStringLiteral("dialog.pdf"));
    PrintToPdf(pdf);

    // Cancelled in the print dialog: nothing printed.
    app.Prompts().AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    app.Command(ID_FILE_PRINT);
    QVERIFY(!QFileInfo::exists(pdf));
    // Accepts nothing but a print dialog, so that a different dialog would leave the file
    // unwritten and fail the check after it.
    app.Prompts().AnswerDialog([](QDialog& dialog) {
        return qobject_cast<QPrintDialog*>(&dialog) ? int(QDialog::Accepted)
                                                    : int(QDialog::Rejected);
    });
    app.Command(ID_FILE_PRINT);
    VerifyPdfHolds(pdf, QStringLiteral("class Printed {}"));

    int nPages = 0;
    app.Prompts().AnswerDialog([&nPages](QDialog& dialog) {
        if (auto* pPreview = dialog.findChild<QPrintPreviewWidget*>()) {
            // The preview is brought up to date first, so that the page count is that of this
            // document. The count is kept in a local variable because the dialog is closed when
            // the command returns; without a preview widget it stays 0 and the comparison fails.
            pPreview->updatePreview();
            nPages = pPreview->pageCount();
        }
        return int(QDialog::Rejected);
    });
    app.Command(ID_FILE_PRINT_PREVIEW);
    QCOMPARE(nPages, 1);
    QVERIFY(app.Prompts().unexpected.empty());
}

// --- context menu -------------------------------------------------------------------

void TestEditorView::contextMenuActivatesItsEditor()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pFirst = FocusedEditor(app, dir, "first text", QStringLiteral("A.java"));
    CDravoltView* pSecond = FocusedEditor(app, dir, "second", QStringLiteral("B.java"));
    QVERIFY(pFirst && pSecond);
    QCOMPARE(app.Frame()->MDIGetActive()->GetActiveView(), static_cast<CView*>(pSecond));

    QStringList items;
    CCommandBars::s_popupHook = [&items](QMenu* pMenu) {
        for (QAction* pAction : pMenu->actions()) {
            // The item's text, and the keys it shows beside it.
            if (!pAction->isSeparator())
                items << pAction->text() +
                             (pAction->shortcut().isEmpty()
                                  ? QString()
                                  : QLatin1Char('\t') + pAction->shortcut().toString());
        }
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == QStringLiteral("&Select All"))
                pAction->trigger();
        }
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            pFirst->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pFirst->viewport(), &event);
    CCommandBars::s_popupHook = nullptr;

    QCOMPARE(app.Frame()->MDIGetActive()->GetActiveView(), static_cast<CView*>(pFirst));
    const QStringList expected{
        QStringLiteral("Com&pile\tF7"),           QStringLiteral("&Stop Build\tCtrl+Pause"),
        QStringLiteral("&Undo\tCtrl+Z"),          QStringLiteral("Cu&t\tCtrl+X"),
        QStringLiteral("&Copy\tCtrl+C"),          QStringLiteral("&Paste\tCtrl+V"),
        QStringLiteral("&Delete\tDel"),           QStringLiteral("&Select All\tCtrl+A"),
        QStringLiteral("Go to &Definition\tF12"), QStringLiteral("Find &Usages\tShift+F12")};
    QCOMPARE(items, expected);
    QCOMPARE(SelectedBytes(pFirst), QByteArray("first text"));
    QCOMPARE(SelectedBytes(pSecond), QByteArray());
}

void TestEditorView::editorJoinsTheWindowOnceItIsUp()
{
    AppFixture app;
    QVERIFY(app.Start());
    CStandInWindow window(app.Frame());
    window.looks.bSyntaxColouring = false;
    window.looks.bLineNumbers = false;
    window.looks.bHasFont = true;
    window.looks.font = QFont(QStringLiteral("Liberation Mono"), 17);
    CEditorPlaces::SetRegistry(&window);
    const auto restore = qScopeGuard([&app] { CEditorPlaces::SetRegistry(app.Frame()); });
    int nMenus = 0;
    CCommandBars::s_popupHook = [&nMenus](QMenu* pMenu) { nMenus += !pMenu->isEmpty(); };
    const auto noHook = qScopeGuard([] { CCommandBars::s_popupHook = nullptr; });
    const auto rightClick = [](CDravoltView& view) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
    };

    // Made while the window is not up: the window's looks, but it is not one of the
    // window's editors, and its caret and its menu go nowhere.
    for (bool bUp : {false, true}) {
        window.bUp = bUp;
        auto pView = std::make_unique<CDravoltView>();
        QCOMPARE(window.joined,
                 bUp ? std::vector<CDravoltView*>{pView.get()} : std::vector<CDravoltView*>{});
        QVERIFY(!pView->lexer());
        QCOMPARE(pView->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0UL), 0L);
        QCOMPARE(pView->font().family(), QStringLiteral("Liberation Mono"));
        pView->setText(QStringLiteral("ab\r\ncde"));
        QTest::keyClick(pView.get(), Qt::Key_End, Qt::ControlModifier);
        rightClick(*pView);
        QCOMPARE(window.lineColumn, bUp ? QPoint(2, 4) : QPoint(-1, -1));
        QCOMPARE(nMenus, bUp ? 1 : 0);
        pView.reset();
        QVERIFY(window.joined.empty());
    }
}

// --- options ------------------------------------------------------------------------

void TestEditorView::editorOptions()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pFirst = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    CDravoltView* pSecond =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("B.java")), "b\n"));
    QVERIFY(pFirst && pSecond);
    const auto textMargin = [](CDravoltView* pView) {
        return pView->SendScintilla(Sci::SCI_GETMARGINLEFT);
    };
    // Margin 0 is the one with the line numbers; a width of 0 hides it.
    const auto numberWidth = [](CDravoltView* pView) {
        return pView->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0UL);
    };
    // On by default: Java colouring, line numbers, and the text margin after them.
    QVERIFY(app.IsChecked(ID_OPTIONS_SYNTAX_COLOURING));
    QVERIFY(app.IsChecked(ID_OPTIONS_LINE_NUMBERS));
    for (CDravoltView* pView : {pFirst, pSecond}) {
        QVERIFY(qobject_cast<QsciLexerJava*>(pView->lexer()));
        QVERIFY(numberWidth(pView) > 0);
        QCOMPARE(textMargin(pView), 10L);
    }

    // Each command toggles its option and applies it to the editors already open, not just to the
    // active one.
    app.Command(ID_OPTIONS_SYNTAX_COLOURING);
    app.Command(ID_OPTIONS_LINE_NUMBERS);
    QVERIFY(!app.IsChecked(ID_OPTIONS_SYNTAX_COLOURING));
    QVERIFY(!app.IsChecked(ID_OPTIONS_LINE_NUMBERS));
    for (CDravoltView* pView : {pFirst, pSecond}) {
        QVERIFY(!pView->lexer());
        QCOMPARE(numberWidth(pView), 0L);
        // The space in front of the text does not depend on the line numbers being shown.
        QCOMPARE(textMargin(pView), 10L);
    }
    // Reads the profile file on its own, so the check covers what was really written and not what
    // the application holds in memory.
    QSettings profile(app.Config().ProfilePath(), QSettings::IniFormat);
    QCOMPARE(profile.value(QStringLiteral("Editor/SyntaxColouring")).toInt(), 0);
    QCOMPARE(profile.value(QStringLiteral("Editor/LineNumbers")).toInt(), 0);

    // An editor opened now follows the options too; turned on again, all colour.
    CDravoltView* pThird = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("C.java")), "c\n"));
    QVERIFY(pThird && !pThird->lexer());
    QCOMPARE(numberWidth(pThird), 0L);
    app.Command(ID_OPTIONS_SYNTAX_COLOURING);
    app.Command(ID_OPTIONS_LINE_NUMBERS);
    for (CDravoltView* pView : {pFirst, pSecond, pThird}) {
        QVERIFY(qobject_cast<QsciLexerJava*>(pView->lexer()));
        QVERIFY(numberWidth(pView) > 0);
    }
    // This object has read the file before the options were turned on again; sync makes it take in
    // the changes made since.
    profile.sync();
    QCOMPARE(profile.value(QStringLiteral("Editor/SyntaxColouring")).toInt(), 1);
}

void TestEditorView::editorOptionsFromProfile()
{
    AppFixture app;
    // The profile has to be written before Start for the options to be in force from the
    // beginning.
    app.Config().WriteProfile("[Editor]\nSyntaxColouring=0\nLineNumbers=0\n");
    QVERIFY(app.Start());
    QVERIFY(!app.IsChecked(ID_OPTIONS_SYNTAX_COLOURING));
    QVERIFY(!app.IsChecked(ID_OPTIONS_LINE_NUMBERS));
    QTemporaryDir dir;
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\n"));
    QVERIFY(pView);
    QVERIFY(!pView->lexer());
    QCOMPARE(pView->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0UL), 0L);
}

void TestEditorView::editorFontFollowsTheSetting()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "int a;\n"));
    QVERIFY(pView);
    const auto face = [pView](int style) {
        // Scintilla fills the buffer with a name ended by a zero byte; building the result from
        // the bare pointer cuts off the unused rest.
        QByteArray name(64, '\0');
        pView->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<uintptr_t>(style), name.data());
        return QByteArray(name.constData());
    };
    // Sizes go to Scintilla in hundredths of points; the font is given in pixels.
    const auto hundredths = [pView](int style) {
        return pView->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, static_cast<uintptr_t>(style));
    };
    const auto expectedSize = [pView](int pixels) {
        // A point is 1/72 inch, so 20 pixels at 96 dots per inch are 15 points, or 1500
        // hundredths. The cast drops what is left of a fraction.
        return long(pixels * 72.0 / pView->logicalDpiY() * 100);
    };
    const int keyword = 5; // a keyword's style in Java colouring
    // Ten points in pixels, negative as a LOGFONT gives a character height: at 96 dots per inch
    // 13.33 is rounded to -13. The size expected is then worked out from the 13 pixels, 975
    // hundredths, not from the ten points.
    const int nDefault = -MulDiv(10, ScreenLogPixelsY(), 72);
    // Plain text, a coloured word and the line numbers are separate styles, and the font has to
    // reach each of them.
    for (const int style : {0, keyword, int(Sci::STYLE_LINENUMBER)}) {
        // The profile's "courier" is drawn in the face it stands for on every machine.
        QCOMPARE(face(style), QByteArray("Liberation Mono"));
        QCOMPARE(hundredths(style), expectedSize(-nDefault));
    }

    LOGFONT chosen;
    chosen.lfFaceName = QStringLiteral("Monospace");
    // A negative height means the characters themselves, so this asks for 20 pixels.
    chosen.lfHeight = -20;
    chosen.lfWeight = FW_BOLD;
    app.Prompts().AnswerFont(chosen);
    app.Command(ID_OPTIONS_FONT);
    for (const int style : {0, keyword, int(Sci::STYLE_LINENUMBER)}) {
        QCOMPARE(face(style), QByteArray("Monospace"));
        QCOMPARE(hundredths(style), expectedSize(20));
    }
    // Without colouring, the text keeps the font.
    app.Command(ID_OPTIONS_SYNTAX_COLOURING);
    QCOMPARE(face(0), QByteArray("Monospace"));
    QCOMPARE(hundredths(0), expectedSize(20));
    // The chosen font was bold, but the text style is not: face and size are taken over, the
    // weight is not.
    QCOMPARE(pView->SendScintilla(Sci::SCI_STYLEGETBOLD, 0UL), 0L);
}

// Supplies main with a QApplication and runs the slots of the class. The moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestEditorView)
#include "tst_editorview.moc"
