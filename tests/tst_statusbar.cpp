// The status bar and the keyboard focus in the running application: the panes of the
// active file's line ends and of how its bytes are shown, LF ends of a new source, the
// line/column pane after a compiler message opened a file, the hidden output pane, and the
// lock panes.

#include "TestSupport.h"

#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include "framework/CKeyboardIndicators.h"
#include "framework/CMDIChildWnd.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#if defined(VESK_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace
{
using Sci = QsciScintillaBase;

QLabel* Pane(UINT nID)
{
    return g_pMainFrame->GetStatusPane(g_pMainFrame->GetStatusPaneIndex(nID));
}

QString PaneText(UINT nID)
{
    g_pMainFrame->UpdateCmdUI();
    return Pane(nID)->text();
}

bool ActivateMainWindow()
{
    g_pMainFrame->activateWindow();
    return QTest::qWaitForWindowActive(g_pMainFrame);
}
} // namespace

class TestStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void filePanes_data();
    void filePanes();
    void filePanesWithoutEditor();
    void newSourceHasLFEnds();
    void lineColumnAfterMessageOpensFile();
    void hiddenOutputPaneTakesNoFocus();
    void lockPanesFollowTheIndicators();
};

void TestStatusBar::filePanes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lineEnds");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("LF") << QByteArray("class A {\n}\n") << "LF"
                        << "UTF-8";
    QTest::newRow("CR LF") << QByteArray("class A {\r\n}\r\n") << "CR LF"
                           << "UTF-8";
    QTest::newRow("mixed") << QByteArray("class A {\r\n}\n") << "mixed"
                           << "UTF-8";
    QTest::newRow("CR") << QByteArray("class A {\r}\r") << "CR"
                        << "UTF-8";
    QTest::newRow("one line") << QByteArray("class A {}") << "CR LF"
                              << "UTF-8";
    QTest::newRow("UTF-8") << QByteArray("// caf\xC3\xA9\n") << "LF"
                           << "UTF-8";
    QTest::newRow("Latin-1") << QByteArray("// caf\xE9\r\n") << "CR LF"
                             << "Latin-1";
}

void TestStatusBar::filePanes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lineEnds);
    QFETCH(QString, encoding);
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir.filePath(QStringLiteral("A.java")), bytes);
    CDravoltView* pView = app.OpenEditor(path);
    QVERIFY(pView);
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), lineEnds);
    QCOMPARE(PaneText(ID_INDICATOR_ENCODING), encoding);
    QVERIFY(Pane(ID_INDICATOR_LINEENDS)->isEnabled());

    // A second window on the file says the same; Save As with the box as the user
    // leaves it names what the file now holds.
    app.Command(ID_WINDOW_NEW);
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), lineEnds);
    app.Prompts().AnswerFile(path, true);
    app.Command(ID_FILE_SAVE_AS);
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), QStringLiteral("LF"));
    QVERIFY(!ReadFile(path).contains('\r'));
}

void TestStatusBar::filePanesWithoutEditor()
{
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    CDravoltView* pView =
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("A.java")), "a\r\n"));
    QVERIFY(pView);
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), QStringLiteral("CR LF"));
    app.Command(ID_FILE_CLOSE);
    ProcessEvents();
    QVERIFY(!app.Frame()->MDIGetActive());
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), QString());
    QCOMPARE(PaneText(ID_INDICATOR_ENCODING), QString());
    QVERIFY(!Pane(ID_INDICATOR_LINEENDS)->isEnabled());
}

void TestStatusBar::newSourceHasLFEnds()
{
    AppFixture app;
    QVERIFY(app.Start());
    app.Command(ID_FILE_NEW);
    ProcessEvents();
    CMDIChildWnd* pFrame = app.Frame()->MDIGetActive();
    QVERIFY(pFrame);
    auto* pView = dynamic_cast<CDravoltView*>(pFrame->GetActiveView());
    QVERIFY(pView);
    QCOMPARE(PaneText(ID_INDICATOR_LINEENDS), QStringLiteral("LF"));
    QCOMPARE(PaneText(ID_INDICATOR_ENCODING), QStringLiteral("UTF-8"));
    const QByteArray typed = "class A {\r\n    int a;\r\n}\r\n";
    pView->SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(typed.size()), typed.constData());

    // File Save of a document without a name asks for one, and writes LF ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.java"));
    app.Prompts().AnswerFile(path);
    app.Command(ID_FILE_SAVE);
    QCOMPARE(ReadFile(path), QByteArray("class A {\n    int a;\n}\n"));
    QCOMPARE(pView->GetBytes(), typed);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestStatusBar::lineColumnAfterMessageOpensFile()
{
    ProjectFixture f;
    QVERIFY(f.StartWithNewProject());
    const QString path =
        WriteFile(f.Path(QStringLiteral("Hello.java")),
                  "class Hello {\r\n    int a;\r\n    int b = x;\r\n    int c;\r\n}\r\n");
    f.Project()->m_fileList.AddTail(path);
    QVERIFY(ActivateMainWindow());
    g_pMainFrame->ShowOutput();
    COutputWnd* pPane = g_pMainFrame->GetOutputWnd();
    pPane->AppendText(QStringLiteral("Hello.java:3: error: cannot find symbol\n"));
    ProcessEvents();

    // The file is not open: the double click opens it and selects the message's line.
    QVERIFY(g_pMainFrame->Editors().empty());
    pPane->setFocus();
    const long pos = pPane->SendScintilla(Sci::SCI_POSITIONFROMLINE, 0L);
    const int x = pPane->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos);
    const int y = pPane->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, pos);
    QTest::mouseDClick(pPane->viewport(), Qt::LeftButton, {}, QPoint(x + 2, y + 2));
    ProcessEvents();
    QCOMPARE(g_pMainFrame->Editors().size(), size_t(1));
    CDravoltView* pEditor = g_pMainFrame->Editors().front();
    QTRY_COMPARE(QApplication::focusWidget(), pEditor);
    QCOMPARE(pEditor->selectedText(), QStringLiteral("    int b = x;"));
    // The selection ends on line 3 after its 14 characters.
    QTRY_COMPARE(Pane(ID_INDICATOR_LINECOL)->text(), QStringLiteral("Ln 3 Col 15"));
}

void TestStatusBar::hiddenOutputPaneTakesNoFocus()
{
    AppFixture app;
    QVERIFY(app.Start());
    QVERIFY(ActivateMainWindow());
    ProcessEvents();
    COutputWnd* pPane = app.Frame()->GetOutputWnd();
    QVERIFY(!app.Frame()->m_bOutputVisible);
    QVERIFY(QApplication::focusWidget() != pPane);
    // Keys typed now change neither the hidden pane nor the line/column pane.
    QTest::keyClick(app.Frame(), Qt::Key_Down);
    QCOMPARE(Pane(ID_INDICATOR_LINECOL)->text(), QStringLiteral("Ln 0, Col 0"));
    // Nor can the focus be moved there, by clicks, Tab or F6, until the pane is shown.
    QCOMPARE(pPane->focusPolicy(), Qt::NoFocus);
    for (int i = 0; i < 3; ++i) {
        app.Command(ID_NEXT_PANE);
        QVERIFY(QApplication::focusWidget() != pPane);
    }
    app.Command(ID_VIEW_OUTPUT);
    QVERIFY(pPane->focusPolicy() != Qt::NoFocus);
    pPane->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), pPane);
    // Hiding it with the focus inside gives the focus to the project tree.
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(pPane->focusPolicy(), Qt::NoFocus);
    QTRY_COMPARE(QApplication::focusWidget(), app.Frame()->m_pProjectView);
}

void TestStatusBar::lockPanesFollowTheIndicators()
{
    AppFixture app;
    QVERIFY(app.Start());
    const auto texts = [] {
        return QStringList{PaneText(ID_INDICATOR_CAPS), PaneText(ID_INDICATOR_NUM),
                           PaneText(ID_INDICATOR_SCRL)};
    };
    // The windows are on no X server here: nothing can be read, nothing is shown.
    QCOMPARE(texts(), QStringList({"", "", ""}));

#if defined(VESK_HAVE_X11)
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    QByteArray number;
    QTRY_VERIFY_WITH_TIMEOUT((number += server.readAllStandardOutput()).contains('\n'), 20000);
    Display* pDisplay = XOpenDisplay(QByteArray(":" + number.trimmed()).constData());
    QVERIFY(pDisplay);
    CKeyboardIndicators::SetDisplay(pDisplay);
    const auto cleanup = qScopeGuard([&] {
        CKeyboardIndicators::SetDisplay(nullptr);
        XCloseDisplay(pDisplay);
        server.terminate();
        server.waitForFinished();
    });

    QCOMPARE(texts(), QStringList({"", "", ""}));
    XkbLockModifiers(pDisplay, XkbUseCoreKbd, LockMask, LockMask);
    XSync(pDisplay, False);
    QCOMPARE(texts(), QStringList({"CAP", "", ""}));
    const unsigned int numMask = XkbKeysymToModifiers(pDisplay, XK_Num_Lock);
    XkbLockModifiers(pDisplay, XkbUseCoreKbd, LockMask | numMask, numMask);
    XSync(pDisplay, False);
    QCOMPARE(texts(), QStringList({"", "NUM", ""}));
    XkbSetNamedIndicator(pDisplay, XInternAtom(pDisplay, "Scroll Lock", False), True, True, False,
                         nullptr);
    XSync(pDisplay, False);
    QCOMPARE(texts(), QStringList({"", "NUM", "SCRL"}));
    // The blank panes keep their room.
    QVERIFY(Pane(ID_INDICATOR_CAPS)->width() >=
            Pane(ID_INDICATOR_CAPS)->fontMetrics().horizontalAdvance(QStringLiteral("CAP")));
#endif
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
