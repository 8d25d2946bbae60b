// Start-up and settings, the main window (menus, status bar, caption, closing), the pane
// layout and the routing of commands.

#include "TestSupport.h"

#include "app/CMainSplitWnd.h"
#include "build/BuildState.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CRecentFileList.h"

#include <QAccessible>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace
{
// A QSettings can't be copied; returning one works because C++17 builds it directly in the caller.
// Call it after the step that writes the profile, as it reads the file at the fixture's path.
QSettings ReadIni(const ScopedConfigHome& config)
{
    return QSettings(config.ProfilePath(), QSettings::IniFormat);
}

// The titles keep their ampersands and the order of the bar. Hidden actions would be listed too,
// so a menu that a test expects to be absent must really be taken off the bar.
QStringList MenuTitles(QMainWindow* frame)
{
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles << action->text();
    return titles;
}

// A project without files. The result is used as the project's path by the tests.
QString EmptyProject(const QString& path)
{
    return WriteFile(path, ProjectBytes({}));
}

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void firstStartAndClose();
    void reopensTheProfilesProject();
    void deletedProjectStartsWithout();
    void longSettingsAreCut();
    void fontSettings_data();
    void fontSettings();
    void fontCommandKeepsFaceAndHeightOnly();
    void menusFollowTheActiveEditor();
    void ampersandsOfNamesInMenus();
    void statusBarTexts();
    void captionOfTheProjectTree();
    void closeWithModifiedProjectCancelled();
    void closeDuringBuildAnsweredNo();
    void exitAsksEachQuestionOnce_data();
    void exitAsksEachQuestionOnce();
    void outputPaneKeepsItsProportion();
    void commandsFollowTheRoute();
    void idlePassOnlyWhileActive();
};

void TestMainFrame::firstStartAndClose()
{
    AppFixture app;
    QVERIFY(app.Start());
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk"));
    QVERIFY(!app.App().m_pProject->m_bOpen);
    QVERIFY(app.App().m_szHelpPath.isEmpty());
    QCOMPARE(app.App().m_szFontFace, QString("courier"));
    // The setting stays 0 although the font made from it has a real height: with no height in the
    // profile, 10 points are used, as checked below.
    QCOMPARE(app.App().m_nFontHeight, 0);
    LOGFONT lf;
    QVERIFY(app.App().m_fontEditor.GetLogFont(&lf));
    // A negative height means the height of the characters, without the leading. At 96 pixels per
    // inch, 10 * 96 / 72 = 13.3, so the value is -13.
    QCOMPARE(lf.lfHeight, -MulDiv(10, ScreenLogPixelsY(), 72));
    QVERIFY(app.Frame()->toolBarArea(app.Frame()->findChild<QToolBar*>()) != Qt::NoToolBarArea);
    QVERIFY(app.Close());
    app.Exit();
    QSettings ini = ReadIni(app.Config());
    QCOMPARE(ini.value("Vesk/Project").toString(), QString());
    // An absent key also reads as an empty string, so only this line shows that the key was
    // written.
    QVERIFY(ini.contains("Vesk/Project"));
    QCOMPARE(ini.value("Help/Path").toString(), QString());
    QCOMPARE(ini.value("Fonts/Face").toString(), QString("courier"));
    QCOMPARE(ini.value("Fonts/Height").toString(), QString("0"));
    QVERIFY(app.Prompts().asked.empty());
}

void TestMainFrame::reopensTheProfilesProject()
{
    QTemporaryDir dir;
    const QString project = EmptyProject(dir.filePath("hello.vesk"));
    AppFixture app;
    // Must come before Start, which reads the profile and opens the project named there.
    app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n");
    QVERIFY(app.Start());
    QVERIFY(app.App().m_pProject->m_bOpen);
    QCOMPARE(app.App().m_pProject->m_strPath, project);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - hello"));
    // The tree shows the project's root.
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItemCount(), 1);
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItem(0)->text(0), QString("hello"));
    // A project reopened from the profile also goes to the head of the recent files.
    QCOMPARE(app.App().GetRecentFileList()->GetAt(0), project);
    QVERIFY(app.Close());
    app.Exit();
    QCOMPARE(ReadIni(app.Config()).value("Vesk/Project").toString(), project);
}

// A project that can't be found is no error at start-up: no question is asked, the caption stays
// plain, and closing replaces the stale path by an empty one.
void TestMainFrame::deletedProjectStartsWithout()
{
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=/nowhere/gone.vesk\n");
    QVERIFY(app.Start());
    QVERIFY(!app.App().m_pProject->m_bOpen);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk"));
    QVERIFY(app.Prompts().asked.empty());
    QVERIFY(app.Close());
    QCOMPARE(ReadIni(app.Config()).value("Vesk/Project").toString(), QString());
}

void TestMainFrame::longSettingsAreCut()
{
    AppFixture app;
    // 301 characters with the slash, of which the first 259 are kept: the slash and 258 letters.
    // The face name is cut from 40 to 31 in the same way.
    const QByteArray path = "/" + QByteArray(300, 'p');
    const QByteArray face = QByteArray(40, 'f');
    app.Config().WriteProfile("[Help]\nPath=" + path + "\n[Fonts]\nFace=" + face + "\n");
    QVERIFY(app.Start());
    QCOMPARE(app.App().m_szHelpPath, QString::fromLatin1(path.left(259)));
    QCOMPARE(app.App().m_szFontFace, QString::fromLatin1(face.left(31)));
}

void TestMainFrame::fontSettings_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("character height 16") << QByteArray("Face=DejaVu Sans Mono\nHeight=-16") << 16;
    // This row leaves out the face, so a height must work together with the default face.
    QTest::newRow("character height 20") << QByteArray("Height=-20") << 20;
}

void TestMainFrame::fontSettings()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, pixelSize);
    AppFixture app;
    app.Config().WriteProfile("[Fonts]\n" + profile + "\n");
    QVERIFY(app.Start());
    const QFont* font = app.App().m_fontEditor.GetSafeHandle();
    QVERIFY(font);
    // The profile's negative character height becomes the pixel size directly, -16 giving 16, with
    // no conversion by the screen's resolution.
    QCOMPARE(font->pixelSize(), pixelSize);
    QVERIFY(!font->bold());
}

void TestMainFrame::fontCommandKeepsFaceAndHeightOnly()
{
    AppFixture app;
    QVERIFY(app.Start());
    // Cancelled: nothing changes.
    app.Prompts().CancelFont();
    app.Command(ID_OPTIONS_FONT);
    QCOMPARE(app.App().m_szFontFace, QString("courier"));
    // The prompt is recorded even when it is cancelled, so its options can be checked here.
    QVERIFY(app.Prompts().asked.back().bFixedPitchOnly);

    // Every attribute is switched on so that one which slips through to the editor's font shows up
    // in the checks below.
    LOGFONT chosen;
    chosen.lfFaceName = "DejaVu Sans Mono";
    chosen.lfHeight = -15;
    chosen.lfWeight = FW_BOLD;
    chosen.lfItalic = true;
    chosen.lfUnderline = true;
    chosen.lfStrikeOut = true;
    app.Prompts().AnswerFont(chosen);
    app.Command(ID_OPTIONS_FONT);
    QCOMPARE(app.App().m_szFontFace, QString("DejaVu Sans Mono"));
    QCOMPARE(app.App().m_nFontHeight, -15);
    const QFont* font = app.App().m_fontEditor.GetSafeHandle();
    QVERIFY(font);
    QCOMPARE(font->pixelSize(), 15);
    QVERIFY(!font->bold());
    QVERIFY(!font->italic());
    QVERIFY(!font->underline());
    QVERIFY(!font->strikeOut());
    // The new font reaches the profile at exit.
    QVERIFY(!ReadIni(app.Config()).contains("Fonts/Face"));
    // Exit is called without Close, which shows that saving the font doesn't depend on the window
    // being closed first.
    app.Exit();
    QCOMPARE(ReadIni(app.Config()).value("Fonts/Height").toString(), QString("-15"));
}

void TestMainFrame::menusFollowTheActiveEditor()
{
    AppFixture app;
    QVERIFY(app.Start());
    const QStringList without{"&File",  "&View",    "&Project", "&Build",
                              "&Debug", "&Options", "&Help"};
    QCOMPARE(MenuTitles(app.Frame()), without);
    QCOMPARE(app.Frame()->GetCommandAction(ID_PROJECT_OPEN)->text(), QString("Open Pro&ject..."));
    app.Command(ID_FILE_NEW);
    app.Frame()->UpdateCmdUI();
    QCOMPARE(MenuTitles(app.Frame()), (QStringList{"&File", "&Edit", "&View", "&Project", "&Build",
                                                   "&Debug", "&Options", "&Window", "&Help"}));
    QCOMPARE(app.Frame()->GetCommandAction(ID_PROJECT_OPEN)->text(), QString("O&pen Project..."));
    // The untitled editor's title follows the document name.
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - untitled1"));
    app.Command(ID_FILE_CLOSE);
    app.Frame()->UpdateCmdUI();
    QCOMPARE(MenuTitles(app.Frame()), without);
}

void TestMainFrame::ampersandsOfNamesInMenus()
{
    // A file named with an '&' shows it in the Window menu and the recent files, as a
    // screen reader reads it too: not as the mnemonic of the letter after it.
    AppFixture app;
    QVERIFY(app.Start());
    QTemporaryDir dir;
    QVERIFY(
        app.OpenEditor(WriteFile(dir.filePath(QStringLiteral("Load&Save.java")), "class A {}\n")));
    app.Frame()->UpdateCmdUI();
    const auto said = [&app](const QString& title) {
        QStringList names;
        for (QAction* pAction : app.Frame()->menuBar()->actions()) {
            if (pAction->text() != title || !pAction->menu())
                continue;
            emit pAction->menu()->aboutToShow();
            QAccessibleInterface* pMenu = QAccessible::queryAccessibleInterface(pAction->menu());
            for (int i = 0; pMenu && i < pMenu->childCount(); ++i)
                names << pMenu->child(i)->text(QAccessible::Name);
        }
        return names;
    };
    QVERIFY2(said(QStringLiteral("&Window")).contains(QStringLiteral("1 Load&Save.java")),
             qPrintable(said(QStringLiteral("&Window")).join(u'|')));
    // (A long path shows its end.)
    const QStringList file = said(QStringLiteral("&File"));
    QVERIFY2(std::any_of(file.begin(), file.end(),
                         [](const QString& name) {
                             return name.startsWith(QLatin1String("1 ")) &&
                                    name.endsWith(QLatin1String("/Load&Save.java"));
                         }),
             qPrintable(file.join(u'|')));
}

void TestMainFrame::statusBarTexts()
{
    AppFixture app;
    QVERIFY(app.Start());
    QLabel* lineCol = app.Frame()->GetStatusPane(1);
    QVERIFY(lineCol);
    // The text at start has a comma, the one that SetLineColumn writes has none. Both forms are
    // expected exactly.
    QCOMPARE(lineCol->text(), QString("Ln 0, Col 0"));
    QCOMPARE(app.Frame()->GetMessageText(), QString("For Help, press F1"));
    app.Frame()->SetLineColumn(12, 5);
    QCOMPARE(lineCol->text(), QString("Ln 12 Col 5"));
    app.Frame()->SetStatusText("Working...");
    QCOMPARE(app.Frame()->GetMessageText(), QString("Working..."));
}

void TestMainFrame::captionOfTheProjectTree()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_pProject->OpenProject(EmptyProject(dir.filePath("hello.vesk")), FALSE);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - hello"));
    // With the tree active, the project's empty title gives "Vesk - hello - ", shown
    // without its last hyphen and space.
    app.Frame()->SetActiveView(app.Frame()->m_pProjectView);
    // The caption depends on the active view, so it is brought up to date after the switch. The
    // space at the end of the expected text is deliberate.
    app.Frame()->UpdateCmdUI();
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - hello "));
    app.App().m_pProject->CloseProject();
    // Closing the project resets the caption and empties the tree by itself, with no UpdateCmdUI
    // in between.
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk"));
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItemCount(), 0);
}

void TestMainFrame::closeWithModifiedProjectCancelled()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    project->OpenProject(EmptyProject(dir.filePath("hello.vesk")), FALSE);
    // The list is changed directly, which is why the modified flag is set by hand on the next
    // line; it is the flag that makes closing ask.
    project->m_fileList.AddHead("/p/A.java");
    project->SetModifiedFlag(TRUE);
    app.Prompts().AnswerMessage(IDCANCEL);
    // Cancel stops the whole close: the window stays visible and the project open under its
    // caption.
    QVERIFY(!app.Close());
    QVERIFY(app.Frame()->isVisible());
    QVERIFY(project->m_bOpen);
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - hello"));
    // The profile key was written before the question.
    QCOMPARE(ReadIni(app.Config()).value("Vesk/Project").toString(), project->m_strPath);
    // Each question uses up one queued answer, so the second attempt to close needs its own.
    app.Prompts().AnswerMessage(IDNO);
    QVERIFY(app.Close());
}

void TestMainFrame::closeDuringBuildAnsweredNo()
{
    // Declared before the fixture and so destroyed after it. The flag below is set by hand, with
    // no compiler running.
    const BuildInProgress idleAfter(false);
    AppFixture app;
    QVERIFY(app.Start());
    g_buildState.m_bBuilding = true;
    app.Prompts().AnswerMessage(IDNO);
    QVERIFY(!app.Close());
    // The whole list is compared, so a second question would fail the test as well.
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{"Compile is in progress. Select Yes to exit."});
    QVERIFY(g_buildState.m_bBuilding);
    // After No the build goes on and no close may be left pending, or the window would close later
    // against the user's answer.
    QVERIFY(!g_buildState.m_bCloseRequested);
    // Between two files (no compiler running), Yes ends the build and closes.
    app.Prompts().AnswerMessage(IDYES);
    QVERIFY(app.Close());
    QVERIFY(!g_buildState.m_bBuilding);
}

// The project is asked about before the editor. A Cancel ends the questions, so the row "project
// cancelled" expects one text, not two. B.java is open but unchanged and must never be asked
// about.
void TestMainFrame::exitAsksEachQuestionOnce_data()
{
    QTest::addColumn<bool>("projectModified");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("closed");
    const QString project = QStringLiteral("Save changes to hello.vesk?");
    const QString editor = QStringLiteral("Save changes to A.java?");
    QTest::newRow("editor cancelled")
        << false << QList<int>{IDCANCEL} << QStringList{editor} << false;
    QTest::newRow("project no, editor cancelled")
        << true << QList<int>{IDNO, IDCANCEL} << QStringList{project, editor} << false;
    QTest::newRow("project cancelled")
        << true << QList<int>{IDCANCEL} << QStringList{project} << false;
    QTest::newRow("project no, editor no")
        << true << QList<int>{IDNO, IDNO} << QStringList{project, editor} << true;
    QTest::newRow("editor yes") << false << QList<int>{IDYES} << QStringList{editor} << true;
}

void TestMainFrame::exitAsksEachQuestionOnce()
{
    QFETCH(bool, projectModified);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    // Written with CR LF so that the byte comparisons below also show that saving keeps the line
    // ends.
    const QString pathA = WriteFile(dir.filePath("A.java"), "a\r\n");
    const QString pathB = WriteFile(dir.filePath("B.java"), "b\r\n");
    AppFixture app;
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    project->OpenProject(WriteFile(dir.filePath("hello.vesk"), ProjectBytes({pathA, pathB})),
                         FALSE);
    // B is opened first to leave A as the active editor, which the caption at the end of the test
    // relies on.
    QVERIFY(app.OpenEditor(pathB));
    CDravoltView* pEditorA = app.OpenEditor(pathA);
    QVERIFY(pEditorA);
    CDocument* pDocA = pEditorA->GetDocument();
    // Sent straight to Scintilla: one byte inserted at the caret, which stands at the start of a
    // newly opened file. "a" becomes "1a" and the document counts as modified.
    pEditorA->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "1");
    if (projectModified)
        project->SetModifiedFlag(TRUE);
    // The answers are used in the order queued, matching the order of the questions in the row.
    for (int answer : answers)
        app.Prompts().AnswerMessage(answer);

    // The window is destroyed when the exit succeeds. The QPointer then turns null, where a plain
    // pointer would dangle.
    QPointer<CMainFrame> frame = app.Frame();
    app.Command(ID_APP_EXIT);
    // Lets a deletion that was put off to the event loop take place before the pointer is tested.
    ProcessEvents();
    // Shows both the order and that no question comes twice; the next line covers prompts for
    // which no answer was queued.
    QCOMPARE(app.Prompts().MessageTexts(), questions);
    QVERIFY(app.Prompts().unexpected.empty());
    QCOMPARE(frame.isNull(), closed);
    if (closed) {
        QCOMPARE(ReadFile(pathA),
                 answers.last() == IDYES ? QByteArray("1a\r\n") : QByteArray("a\r\n"));
        // The window is gone, so the checks below, which go through the frame, the project and the
        // editor, must not run.
        return;
    }
    // Cancel left everything as it was: the project with its tree and its changes,
    // both editors, the typed text.
    QVERIFY(project->m_bOpen);
    // The telling row is "project no, editor cancelled": the No to the project must not have
    // dropped its changes, as the exit was called off afterwards.
    QCOMPARE(project->IsModified(), projectModified);
    QCOMPARE(frame->windowTitle(), QString("Vesk - hello - A.java"));
    QCOMPARE(frame->m_pProjectView->topLevelItem(0)->childCount(), 2);
    QCOMPARE(frame->Editors().size(), size_t(2));
    QVERIFY(pDocA->IsModified());
    QCOMPARE(pEditorA->text(), QString("1a\r\n"));
    QCOMPARE(ReadFile(pathA), QByteArray("a\r\n"));
}

void TestMainFrame::outputPaneKeepsItsProportion()
{
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* frame = app.Frame();
    // The width is chosen for the check of the tree column: two ninths of 792 are 176.
    frame->resize(792, 700);
    ProcessEvents();
    CMainSplitWnd* split = frame->m_wndMainSplit;
    // Hidden at start: no check mark, no height, a one-pixel bar.
    QVERIFY(!app.IsChecked(ID_VIEW_OUTPUT));
    QCOMPARE(split->sizes().value(1), 0);
    QCOMPARE(split->handleWidth(), 1);
    // Qt numbers a splitter's handles by the pane that follows, so handle 1 is the bar above the
    // output pane. An arrow shows that it can't be dragged while the pane is hidden.
    QCOMPARE(split->handle(1)->cursor().shape(), Qt::ArrowCursor);
    // The tree column: about two ninths of the width.
    const int treeWidth = frame->m_pProjectView->width();
    QVERIFY2(qAbs(treeWidth - 176) <= 8, qPrintable(QString::number(treeWidth)));

    app.Command(ID_VIEW_OUTPUT);
    QVERIFY(app.IsChecked(ID_VIEW_OUTPUT));
    const QList<int> shown = split->sizes();
    const int total = shown[0] + shown[1];
    // The first showing gives the output pane a third of the height; two pixels are allowed for
    // rounding and the bar.
    QVERIFY2(qAbs(shown[1] - total / 3) <= 2, qPrintable(QString::number(shown[1])));
    QVERIFY(split->handleWidth() > 1);
    QCOMPARE(split->handle(1)->cursor().shape(), Qt::SplitVCursor);

    // The user makes it 300 pixels high; hiding and showing gives about 300 again.
    split->setSizes({total - 300, 300});
    // The same command hides and shows the pane. The height set by the user has to survive this,
    // not fall back to a third.
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(split->sizes().value(1), 0);
    app.Command(ID_VIEW_OUTPUT);
    QVERIFY2(qAbs(split->sizes().value(1) - 300) <= 2,
             qPrintable(QString::number(split->sizes().value(1))));

    // Hidden while 0 pixels high: shown again it stays without height.
    split->setSizes({total, 0});
    app.Command(ID_VIEW_OUTPUT);
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(split->sizes().value(1), 0);
}

void TestMainFrame::commandsFollowTheRoute()
{
    const BuildInProgress idleAfter(false);
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    // No project.
    QVERIFY(app.IsEnabled(ID_PROJECT_NEW));
    QVERIFY(app.IsEnabled(ID_PROJECT_OPEN));
    QVERIFY(!app.IsEnabled(ID_PROJECT_CLOSE));
    // Enabled means that something on the command's route handles it and allows it at the moment.
    // With no editor and no project, these find no taker.
    QVERIFY(!app.IsEnabled(ID_BUILD_COMPILE)); // an editor's command
    QVERIFY(!app.IsEnabled(ID_FILE_SAVE));
    QVERIFY(!app.IsEnabled(ID_BUILD_STOP));
    QVERIFY(app.IsEnabled(ID_HELP_INDEX));

    // Save reaches the project through the tree when it is the active view.
    CProject* project = app.App().m_pProject;
    const QString path = EmptyProject(dir.filePath("hello.vesk"));
    project->OpenProject(path, FALSE);
    QVERIFY(app.IsEnabled(ID_PROJECT_CLOSE));
    // An open project is not enough for Save: the tree has to be the active view for the command
    // to reach the project.
    QVERIFY(!app.IsEnabled(ID_FILE_SAVE));
    app.Frame()->SetActiveView(app.Frame()->m_pProjectView);
    QVERIFY(app.IsEnabled(ID_FILE_SAVE));
    project->m_fileList.AddHead("/p/B.java");
    project->SetModifiedFlag(TRUE);
    app.Command(ID_FILE_SAVE);
    QVERIFY(!project->IsModified());
    // Reading the file back proves that the project itself was saved, not just its flag cleared.
    QVERIFY(ReadFile(path).contains("/p/B.java"));

    // An editor's document takes Save first.
    app.Command(ID_FILE_NEW);
    QVERIFY(app.IsEnabled(ID_FILE_SAVE));
    QVERIFY(!app.IsEnabled(ID_BUILD_COMPILE)); // never saved: no .java name yet

    // During a build.
    g_buildState.m_bBuilding = true;
    // These would start another build or change the project under the running one; Stop is the one
    // that becomes available instead.
    for (const UINT nID : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_CLOSE, ID_BUILD_REBUILDALL,
                           ID_BUILD_RUN, ID_BUILD_APPLETVIEWER})
        QVERIFY2(!app.IsEnabled(nID), qPrintable(QString::number(nID, 16)));
    QVERIFY(app.IsEnabled(ID_BUILD_STOP));
    g_buildState.m_bBuilding = false;
    // Leaves the untitled document unmodified, so it gives no cause for a save question when the
    // fixture is taken down.
    app.Frame()->MDIGetActive()->GetActiveDocument()->SetModifiedFlag(FALSE);
}

void TestMainFrame::idlePassOnlyWhileActive()
{
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* pFrame = app.Frame();
    QAction* pStop = pFrame->GetCommandAction(ID_BUILD_STOP);
    pFrame->activateWindow();
    // The window system activates windows in its own time, so the test waits before it looks at
    // the idle pass.
    QVERIFY(QTest::qWaitForWindowActive(pFrame));
    QVERIFY(pFrame->CommandBars().IsIdlePassRunning());
    // The action is updated by a later pass, hence the polling; a plain QVERIFY could look too
    // early.
    QTRY_VERIFY(!pStop->isEnabled());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Once another window is active the pass must stop, so the main window does no periodic work
    // in the background.
    QTRY_VERIFY(!pFrame->CommandBars().IsIdlePassRunning());

    // A change that nobody reports shows as soon as the window is active again.
    const BuildInProgress building;
    // The build state has just changed without any notice to the window. Stop can become enabled
    // only because activation starts the idle pass again, which looks at the state afresh.
    pFrame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pFrame));
    QVERIFY(pFrame->CommandBars().IsIdlePassRunning());
    QTRY_VERIFY(pStop->isEnabled());
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
