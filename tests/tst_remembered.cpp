// What one run leaves for the next: the folders file dialogs start in, the main
// window's size, place and state, and the editors open with the project.

#include "BuildTools.h"
#include "TestSupport.h"

#include "app/CMainFrame.h"
#include "app/CMainSplitWnd.h"
#include "build/CScratchFolder.h"

#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CRecentFileList.h"
#include "framework/FileSystemName.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{
using Sci = QsciScintillaBase;

// The folder the last file dialog started in.
QString LastDialogFolder(AppFixture& app)
{
    for (auto it = app.Prompts().asked.rbegin(); it != app.Prompts().asked.rend(); ++it) {
        if (it->kind == CScriptedPrompts::Asked::File)
            return it->file.initialDir;
    }
    return QStringLiteral("(no dialog)");
}

long CaretLine(CDravoltView* pView)
{
    return pView->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                pView->SendScintilla(Sci::SCI_GETCURRENTPOS)) +
           1;
}

CDravoltView* EditorOf(AppFixture& app, const QString& path)
{
    for (CDravoltView* pView : app.Frame()->Editors()) {
        if (pView->GetDocument()->GetPathName() == path)
            return pView;
    }
    return nullptr;
}

QString ActivePath(AppFixture& app)
{
    CMDIChildWnd* pChild = app.Frame()->MDIGetActive();
    return pChild && pChild->GetActiveDocument() ? pChild->GetActiveDocument()->GetPathName()
                                                 : QString();
}

// A run of the program on the profile given; returns the profile it leaves.
QByteArray Profile(AppFixture& app)
{
    app.Exit();
    return app.Config().ReadProfile();
}

const QByteArray kLines = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n";
} // namespace

class TestRemembered : public QObject
{
    Q_OBJECT
private slots:
    void dialogFoldersFollowTheirKind();
    void dialogFolderGoneFallsBack();
    void dialogFolderKeptOnlyWhereTheChoiceWorked();
    void windowPlacement();
    void editorsComeBackWithTheProject();
    void editorsOfAnotherProjectStayClosed();
    void caretColumnsComeBack();
    void outputPaneComesBack();
    void editorCountBoundedByEntries_data();
    void editorCountBoundedByEntries();
    void compileFolderOfAKilledRunGoesAtTheStart();
    void tooLargeFileOfTheLastRun();
    void profileKeepsWhatVeskDoesNotChange();
};

void TestRemembered::dialogFoldersFollowTheirKind()
{
    QTemporaryDir dir;
    const QString projectDir = dir.filePath("course");
    const QString sourceDir = dir.filePath("lab1");
    const QString project = WriteFile(projectDir + "/course.vesk", ProjectBytes({}));
    const QString source = WriteFile(sourceDir + "/A.java", "class A {}\n");
    const QString other = WriteFile(dir.filePath("other/other.vesk"), ProjectBytes({}));
    QByteArray profile;
    {
        AppFixture app;
        app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n");
        QVERIFY(app.Start());
        // Nothing chosen yet: the sources' dialog starts in the project's folder.
        app.Prompts().AnswerFile(source);
        app.Command(ID_FILE_OPEN);
        QCOMPARE(LastDialogFolder(app), projectDir);
        // Then where the last source was chosen: Open, Add File and Save As alike.
        app.Prompts().CancelFile();
        app.Command(ID_FILE_OPEN);
        QCOMPARE(LastDialogFolder(app), sourceDir);
        app.Frame()->m_pProjectView->setFocus();
        ProcessEvents();
        app.Prompts().CancelFile();
        app.Command(ID_PROJECT_ADDFILE);
        QCOMPARE(LastDialogFolder(app), sourceDir);
        app.Command(ID_FILE_NEW);
        app.Prompts().CancelFile();
        app.Command(ID_FILE_SAVE_AS);
        QCOMPARE(LastDialogFolder(app), sourceDir);
        // Projects keep a folder of their own.
        app.Prompts().AnswerFile(other);
        app.Command(ID_PROJECT_OPEN);
        QCOMPARE(LastDialogFolder(app), projectDir);
        app.Prompts().CancelFile();
        app.Command(ID_PROJECT_OPEN);
        QCOMPARE(LastDialogFolder(app), QFileInfo(other).absolutePath());
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    // The next run starts where this one left off.
    AppFixture app;
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    app.Prompts().CancelFile();
    app.Command(ID_FILE_OPEN);
    QCOMPARE(LastDialogFolder(app), sourceDir);
    app.Prompts().CancelFile();
    app.Command(ID_PROJECT_NEW);
    QCOMPARE(LastDialogFolder(app), QFileInfo(other).absolutePath());
}

void TestRemembered::dialogFolderGoneFallsBack()
{
    QTemporaryDir dir;
    const QString project = WriteFile(dir.filePath("p/p.vesk"), ProjectBytes({}));
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() +
                              "\n[Folders]\nSources=" + dir.filePath("removed").toUtf8() + "\n");
    QVERIFY(app.Start());
    app.Prompts().CancelFile();
    app.Command(ID_FILE_OPEN);
    QCOMPARE(LastDialogFolder(app), dir.filePath("p"));
    // Without a project either: the dialog's own start, the current folder.
    app.App().m_pProject->CloseProject();
    app.Prompts().CancelFile();
    app.Command(ID_FILE_OPEN);
    QCOMPARE(LastDialogFolder(app), QString());
}

void TestRemembered::dialogFolderKeptOnlyWhereTheChoiceWorked()
{
    QTemporaryDir dir;
    const QString project = WriteFile(dir.filePath("p/p.vesk"), ProjectBytes({}));
    const QString source = WriteFile(dir.filePath("src/A.java"), "class A {}\n");
    QByteArray profile;
    {
        AppFixture app;
        app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n");
        QVERIFY(app.Start());
        // A new project in a folder that takes no file (not even root's), and a source
        // that is not there: neither folder is kept. (The project stays open under the
        // name it could not be given.)
        app.Prompts().AnswerFile("/proc/new.vesk");
        app.Command(ID_PROJECT_NEW);
        app.Prompts().AnswerFile(dir.filePath("gone/B.java"));
        app.Command(ID_FILE_OPEN);
        QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(2));
        app.Prompts().CancelFile();
        app.Command(ID_PROJECT_OPEN);
        QCOMPARE(LastDialogFolder(app), QString());
        app.Prompts().CancelFile();
        app.Command(ID_FILE_OPEN);
        QCOMPARE(LastDialogFolder(app), QString());
        // What worked is kept.
        app.Prompts().AnswerFile(source);
        app.Command(ID_FILE_OPEN);
        app.Prompts().CancelFile();
        app.Command(ID_FILE_OPEN);
        QCOMPARE(LastDialogFolder(app), dir.filePath("src"));
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    QVERIFY2(!profile.contains("[Folders]\nProjects="), profile.constData());
    QVERIFY2(profile.contains("[Folders]\nSources=" + dir.filePath("src").toUtf8() + "\n"),
             profile.constData());
}

void TestRemembered::windowPlacement()
{
    QByteArray profile;
    {
        AppFixture app;
        QVERIFY(app.Start());
        app.Frame()->setGeometry(60, 50, 700, 480);
        ProcessEvents();
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    QByteArray maximizedProfile;
    {
        AppFixture app;
        app.Config().WriteProfile(profile);
        QVERIFY(app.Start());
        QCOMPARE(app.Frame()->geometry(), QRect(60, 50, 700, 480));
        QVERIFY(!app.Frame()->isMaximized());
        app.Frame()->showMaximized();
        ProcessEvents();
        QVERIFY(app.Close());
        maximizedProfile = Profile(app);
    }
    // Maximized at the close: maximized again, and restored to the size it had before.
    AppFixture app;
    app.Config().WriteProfile(maximizedProfile);
    QVERIFY(app.Start());
    QVERIFY(app.Frame()->isMaximized());
    app.Frame()->showNormal();
    ProcessEvents();
    QCOMPARE(app.Frame()->geometry(), QRect(60, 50, 700, 480));
}

void TestRemembered::editorsComeBackWithTheProject()
{
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), kLines);
    const QString pathB = WriteFile(dir.filePath("B.java"), kLines);
    const QString pathC = WriteFile(dir.filePath("C.java"), kLines);
    const QString outside = WriteFile(dir.filePath("elsewhere/D.java"), kLines);
    const QString project = WriteFile(dir.filePath("p.vesk"), ProjectBytes({pathA, pathB, pathC}));
    QByteArray profile;
    {
        AppFixture app;
        app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n");
        QVERIFY(app.Start());
        const QList<QPair<QString, long>> opened = {
            {pathA, 3}, {outside, 6}, {pathC, 1}, {pathB, 5}};
        for (const auto& [path, line] : opened) {
            CDravoltView* pView = app.OpenEditor(path);
            QVERIFY(pView);
            pView->SendScintilla(Sci::SCI_GOTOLINE, line - 1);
        }
        app.Command(ID_FILE_NEW); // untitled: nothing to reopen
        // C came to the front last but one, B last; the untitled one is left out.
        EditorOf(app, pathC)->GetParentFrame()->ActivateFrame();
        EditorOf(app, pathB)->GetParentFrame()->ActivateFrame();
        app.Frame()->MDIGetActive()->showMaximized();
        ProcessEvents();
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    QVERIFY(QFile::remove(pathC)); // gone before the next run: left out silently

    AppFixture app;
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    QVERIFY(app.Prompts().asked.empty());
    QCOMPARE(app.Frame()->Editors().size(), size_t(3));
    QCOMPARE(CaretLine(EditorOf(app, pathA)), 3L);
    QCOMPARE(CaretLine(EditorOf(app, outside)), 6L);
    QCOMPARE(CaretLine(EditorOf(app, pathB)), 5L);
    QCOMPARE(ActivePath(app), pathB);
    QVERIFY(app.Frame()->MDIGetActive()->isMaximized());
    // Reopened, not opened anew: after the project the recent files are those of the
    // last run.
    CRecentFileList* pRecent = app.App().GetRecentFileList();
    QCOMPARE(pRecent->GetAt(0), project);
    QCOMPARE(pRecent->GetAt(1), pathB);
    QCOMPARE(pRecent->GetAt(2), pathC);
    QCOMPARE(pRecent->GetAt(3), outside);
}

void TestRemembered::caretColumnsComeBack()
{
    // Each editor's caret comes back on its line and column, the column counted in
    // characters (a two-byte one before it), no further than a line that got shorter.
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), "int a;\r\n  caf\xc3\xa9 = 1;\r\n");
    const QString pathB =
        WriteFile(dir.filePath("B.java"), "class B {\r\n    int longer;\r\n}\r\n");
    const QString project = WriteFile(dir.filePath("p.vesk"), ProjectBytes({pathA, pathB}));
    QByteArray profile;
    {
        AppFixture app;
        app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n");
        QVERIFY(app.Start());
        CDravoltView* pA = app.OpenEditor(pathA);
        CDravoltView* pB = app.OpenEditor(pathB);
        QVERIFY(pA && pB);
        // After "café =" on line 2 of A; after "int longer" on line 2 of B.
        pA->SendScintilla(Sci::SCI_GOTOPOS,
                          static_cast<uintptr_t>(QByteArray("int a;\r\n  caf\xc3\xa9 =").size()));
        pB->SendScintilla(Sci::SCI_GOTOPOS,
                          static_cast<uintptr_t>(QByteArray("class B {\r\n    int longer").size()));
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    QVERIFY(profile.contains("Column1=9"));
    QVERIFY(profile.contains("Column2=15"));
    // B's line got shorter since.
    WriteFile(pathB, "class B {\r\n    int x;\r\n}\r\n");
    AppFixture app;
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    const auto caret = [](CDravoltView* pView) {
        const long nPos = pView->SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long nLine = pView->SendScintilla(Sci::SCI_LINEFROMPOSITION, nPos);
        return QPair<long, long>(nLine + 1,
                                 pView->SendScintilla(Sci::SCI_COUNTCHARACTERS,
                                                      static_cast<uintptr_t>(pView->SendScintilla(
                                                          Sci::SCI_POSITIONFROMLINE, nLine)),
                                                      nPos) +
                                     1);
    };
    QCOMPARE(caret(EditorOf(app, pathA)), (QPair<long, long>(2, 9)));
    QCOMPARE(caret(EditorOf(app, pathB)), (QPair<long, long>(2, 11)));
}

void TestRemembered::outputPaneComesBack()
{
    // The output pane shows again at the next start if it showed at the end, with the
    // same share of the height; hidden, it keeps the share it had for when it is shown.
    const auto outputShare = [](AppFixture& app) {
        const QList<int> rows = app.Frame()->m_wndMainSplit->sizes();
        return double(rows.value(1)) / (rows.value(0) + rows.value(1));
    };
    QByteArray profile;
    {
        AppFixture app;
        QVERIFY(app.Start());
        QVERIFY(!app.Frame()->m_bOutputVisible);
        app.Command(ID_VIEW_OUTPUT);
        ProcessEvents();
        const QList<int> rows = app.Frame()->m_wndMainSplit->sizes();
        const int total = rows.value(0) + rows.value(1);
        app.Frame()->m_wndMainSplit->setSizes({total - total / 2, total / 2});
        ProcessEvents();
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    {
        AppFixture app;
        app.Config().WriteProfile(profile);
        QVERIFY(app.Start());
        ProcessEvents();
        QVERIFY(app.Frame()->m_bOutputVisible);
        QVERIFY2(qAbs(outputShare(app) - 0.5) < 0.02,
                 qPrintable(QString::number(outputShare(app))));
        // Hidden at the end: hidden at the next start, its share kept for later.
        app.Command(ID_VIEW_OUTPUT);
        ProcessEvents();
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    AppFixture app;
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    ProcessEvents();
    QVERIFY(!app.Frame()->m_bOutputVisible);
    QCOMPARE(app.Frame()->m_wndMainSplit->sizes().value(1), 0);
    app.Command(ID_VIEW_OUTPUT);
    ProcessEvents();
    QVERIFY2(qAbs(outputShare(app) - 0.5) < 0.02, qPrintable(QString::number(outputShare(app))));
}

void TestRemembered::editorsOfAnotherProjectStayClosed()
{
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), kLines);
    const QString first = WriteFile(dir.filePath("first.vesk"), ProjectBytes({pathA}));
    const QString second = WriteFile(dir.filePath("second.vesk"), ProjectBytes({}));
    QByteArray profile;
    {
        AppFixture app;
        app.Config().WriteProfile("[Vesk]\nProject=" + first.toUtf8() + "\n");
        QVERIFY(app.Start());
        QVERIFY(app.OpenEditor(pathA));
        QVERIFY(app.Close());
        profile = Profile(app);
    }
    {
        // Started with another project: its editors are not the first one's.
        AppFixture app;
        app.Config().WriteProfile(profile);
        app.App().SetCommandLine({second});
        QVERIFY(app.Start());
        QVERIFY(app.Frame()->Editors().empty());
    }
    // Started with the same project named on the command line: they come back.
    AppFixture app;
    app.Config().WriteProfile(profile);
    app.App().SetCommandLine({first});
    QVERIFY(app.Start());
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
}

void TestRemembered::editorCountBoundedByEntries_data()
{
    // The [Editors] entries after Project and Count (File%1 of A, B, C as 1, 2, 3) and
    // the editors the start opens.
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("largest int") << QByteArray("2147483647") << QByteArray("File1=1\nFile2=2\n")
                                 << QStringList{"A", "B"};
    QTest::newRow("beyond int") << QByteArray("99999999999") << QByteArray("File1=1\n")
                                << QStringList{};
    QTest::newRow("negative") << QByteArray("-2147483648") << QByteArray("File1=1\n")
                              << QStringList{};
    QTest::newRow("not a number") << QByteArray("many") << QByteArray("File1=1\n") << QStringList{};
    QTest::newRow("fewer than said, with a gap")
        << QByteArray("1000000") << QByteArray("File1=1\nFile3=3\n") << QStringList{"A", "C"};
    QTest::newRow("more than said")
        << QByteArray("1") << QByteArray("File1=1\nFile2=2\n") << QStringList{"A"};
}

void TestRemembered::editorCountBoundedByEntries()
{
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, opened);
    QTemporaryDir dir;
    const QStringList paths = {WriteFile(dir.filePath("A.java"), kLines),
                               WriteFile(dir.filePath("B.java"), kLines),
                               WriteFile(dir.filePath("C.java"), kLines)};
    const QString project = WriteFile(dir.filePath("p.vesk"), ProjectBytes(paths));
    for (int i = 0; i < 3; ++i)
        entries.replace("=" + QByteArray::number(i + 1), "=" + paths[i].toUtf8());
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n[Editors]\nProject=" +
                              project.toUtf8() + "\nCount=" + count + "\n" + entries);
    QVERIFY(app.Start());
    QStringList names;
    for (CDravoltView* pView : app.Frame()->Editors())
        names << QFileInfo(pView->GetDocument()->GetPathName()).baseName();
    names.sort();
    QCOMPARE(names, opened);
}

void TestRemembered::compileFolderOfAKilledRunGoesAtTheStart()
{
    // A killed run's folder: the lock file is there and nobody holds it.
    QTemporaryDir tmp;
    const ScopedEnv tmpDir("TMPDIR", QFile::encodeName(tmp.path()));
    const QString killed = tmp.filePath(QLatin1String(CScratchFolder::kNamePrefix) + "dead01");
    WriteFile(killed + "/1/A.class", "\xCA\xFE\xBA\xBE");
    WriteFile(killed + u'/' + QLatin1String(CScratchFolder::kLockName), "");
    const QString other = WriteFile(tmp.filePath("vesk-other/1/A.class"), "\xCA\xFE\xBA\xBE");
    AppFixture app;
    QVERIFY(app.Start());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(killed), 30000);
    QVERIFY(QFileInfo::exists(other));
}

void TestRemembered::tooLargeFileOfTheLastRun()
{
    // Grown too large since the last run, in a maximized editor: the message names it,
    // and nothing, the caption included, shows it as open.
    QTemporaryDir dir;
    const QString big = WriteFile(dir.filePath("Big.java"), QByteArray(200, 'x'));
    const QString small = WriteFile(dir.filePath("A.java"), kLines);
    const QString project = WriteFile(dir.filePath("p.vesk"), ProjectBytes({big}));
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=" + project.toUtf8() + "\n[Editors]\nProject=" +
                              project.toUtf8() + "\nCount=2\nFile1=" + small.toUtf8() +
                              "\nFile2=" + big.toUtf8() + "\nLine1=1\nMaximized=1\n");
    const qint64 nOldMax = CDravoltView::nMaxSize;
    CDravoltView::nMaxSize = 100;
    app.Prompts().whileMessageShown = [] { ProcessEvents(); };
    const bool bStarted = app.Start();
    CDravoltView::nMaxSize = nOldMax;
    QVERIFY(bStarted);
    QCOMPARE(app.Prompts().MessageTexts(),
             QStringList{QStringLiteral("The file %1 is too large to open.").arg(big)});
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    ProcessEvents();
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("Vesk - p - [A.java]"));
}

void TestRemembered::profileKeepsWhatVeskDoesNotChange()
{
    // Edited by hand, with names in Latin-1 and keys of no one Vesk knows.
    const QByteArray before = "; Vesk's settings\r\n"
                              "[Vesk]\r\n"
                              "Project=\r\n"
                              "Theme = dark\r\n"
                              "[Help]\r\n"
                              "Path=/opt/doc/caf\xe9.hlp\r\n"
                              "[Fonts]\r\n"
                              "Face=courier\r\n"
                              "Height=0\r\n"
                              "[Recent%20File%20List]\r\n"
                              "File1=/home/me/\xc4rger.java\r\n"
                              "File2=/home/me/B.java\r\n"
                              "File3=\r\n"
                              "File4=\r\n"
                              "[Plugins]\r\n"
                              "Enabled=\"a, b\"\r\n";
    QByteArray after;
    {
        AppFixture app;
        app.Config().WriteProfile(before);
        QVERIFY(app.Start());
        QCOMPARE(EncodeFileName(app.App().m_szHelpPath), QByteArray("/opt/doc/caf\xe9.hlp"));
        QCOMPARE(EncodeFileName(app.App().GetRecentFileList()->GetAt(0)),
                 QByteArray("/home/me/\xc4rger.java"));
        QVERIFY(app.Close());
        after = Profile(app);
    }
    // Every byte stays; what the run adds is the window's and the editors' sections.
    QVERIFY2(after.startsWith(before), after.constData());
    const QByteArray added = after.mid(before.size());
    QVERIFY2(added.startsWith("\r\n[Window]\r\nGeometry="), added.constData());
    QVERIFY2(added.contains("\r\n\r\n[Editors]\r\nProject=\r\nCount=0\r\nMaximized=0\r\n"),
             added.constData());
    QCOMPARE(added.count('['), 2);

    // A new name in Latin-1: its line alone changes, and reads back as its bytes.
    QByteArray changed;
    {
        AppFixture app;
        app.Config().WriteProfile(after);
        QVERIFY(app.Start());
        app.App().m_szHelpPath = DecodeFileName("/opt/doc/\xe0 propos.hlp");
        QVERIFY(app.Close());
        changed = Profile(app);
    }
    QByteArray expected = after;
    expected.replace("Path=/opt/doc/caf\xe9.hlp\r\n", "Path=/opt/doc/\\xdce0 propos.hlp\r\n");
    // (The window's place may have moved by its frame on a platform without one.)
    const QRegularExpression geometry(QStringLiteral("Geometry=[^\\r]*"));
    QCOMPARE(QString::fromLatin1(changed).replace(geometry, "Geometry=..."),
             QString::fromLatin1(expected).replace(geometry, "Geometry=..."));
    AppFixture app;
    app.Config().WriteProfile(changed);
    QVERIFY(app.Start());
    QCOMPARE(EncodeFileName(app.App().m_szHelpPath), QByteArray("/opt/doc/\xe0 propos.hlp"));
}

QTEST_MAIN(TestRemembered)
#include "tst_remembered.moc"
