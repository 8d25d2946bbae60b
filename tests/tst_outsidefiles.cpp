// Files that come from outside the program: named on the command line, or dropped on
// the main window.

#include "TestSupport.h"

#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CWinApp.h"
#include "framework/FileSystemName.h"

#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The editors' files, in no particular order.
QStringList EditorPaths(CMainFrame* pFrame)
{
    QStringList paths;
    for (CDravoltView* pView : pFrame->Editors())
        paths << pView->GetDocument()->GetPathName();
    // Sorting removes any dependence on the order of the editors, so expected lists have to be
    // written in sorted order as well.
    paths.sort();
    return paths;
}

// Without an active child window or document the result is an empty string, so a comparison fails
// cleanly instead of following a null pointer.
QString ActivePath(CMainFrame* pFrame)
{
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    CDocument* pDoc = pChild ? pChild->GetActiveDocument() : nullptr;
    return pDoc ? pDoc->GetPathName() : QString();
}

// The caller must keep the returned object until the drop is over, because the drag events hold
// only a pointer to it.
std::unique_ptr<QMimeData> FileDrag(const QStringList& paths)
{
    auto pData = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    pData->setUrls(urls);
    // File managers put the paths as text too; the editor must not take them as text.
    pData->setText(paths.join(QLatin1Char('\n')));
    return pData;
}

// Drags data over a widget and drops it there, as the window system delivers it: the
// widget under the mouse first, then its parents while none takes it.
bool DragAndDrop(QWidget* pTarget, const QMimeData* pData)
{
    const QPointF point(pTarget->width() / 2.0, pTarget->height() / 2.0);
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    // A refused enter ends the drag, so no drop event is sent, and the caller sees false just as
    // for a refused drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    // Runs queued work before returning, so that callers can check the opened editors at once.
    ProcessEvents();
    return drop.isAccepted();
}
} // namespace

class TestOutsideFiles : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void commandLineBytes_data();
    void commandLineBytes();
    void startWithNonUtf8Name();
    void startWithNamedProjectAndSources();
    void startWithSourcesKeepsTheLastProject();
    void namedFileMissing();
    void dropOnTheEditorOpensTheFiles();
    void dropOnThePanes_data();
    void dropOnThePanes();
    void textDropStaysInTheEditor();
};

void TestOutsideFiles::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("files");
    // Relative names are joined to the given folder, and "c:d.java" counts as a plain file name,
    // not as a URL with scheme "c" or a drive letter.
    QTest::newRow("relative") << QStringList{"A.java", "sub/B.VESK", "c:d.java"}
                              << QStringList{"/work/A.java", "/work/sub/B.VESK", "/work/c:d.java"};
    QTest::newRow("absolute and cleaned")
        << QStringList{"/p/x/../A.java", "./B.java"} << QStringList{"/p/A.java", "/work/B.java"};
    // A lone "-" and an empty argument are dropped along with the options.
    QTest::newRow("options skipped")
        << QStringList{"--new-window", "-x", "-", "A.java", ""} << QStringList{"/work/A.java"};
    // Only the first "--" ends the options; the second is itself a file name.
    QTest::newRow("all files after --")
        << QStringList{"--", "-odd.java", "--"} << QStringList{"/work/-odd.java", "/work/--"};
    // A file URL becomes a local path with %20 decoded to a space, while URLs of other schemes are
    // dropped.
    QTest::newRow("file URLs") << QStringList{"file:///p/My%20Work/A.java", "http://host/B.java",
                                              "sftp://host/C.java"}
                               << QStringList{"/p/My Work/A.java"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestOutsideFiles::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, files);
    // The folder is passed in and the named files need not exist: this step only works on the text
    // of the arguments.
    QCOMPARE(CWinApp::ParseCommandLine(args, QStringLiteral("/work")), files);
}

void TestOutsideFiles::commandLineBytes_data()
{
    // main's arguments as the system gives them, and the names of the files they are.
    QTest::addColumn<QByteArrayList>("argv");
    QTest::addColumn<QByteArrayList>("files");
    QTest::newRow("Latin-1") << QByteArrayList{"caf\xe9.java", "/p/\xc4\xe9/B.java"}
                             << QByteArrayList{"/work/caf\xe9.java", "/p/\xc4\xe9/B.java"};
    QTest::newRow("UTF-8") << QByteArrayList{"caf\xc3\xa9.java"}
                           << QByteArrayList{"/work/caf\xc3\xa9.java"};
    QTest::newRow("leading -") << QByteArrayList{"-\xe9.java", "./-a.java", "--", "-b.java"}
                               << QByteArrayList{"/work/-a.java", "/work/-b.java"};
    QTest::newRow("spaces") << QByteArrayList{" lead.java", "a b\xe9 .java"}
                            << QByteArrayList{"/work/ lead.java", "/work/a b\xe9 .java"};
    QTest::newRow("file URL of Latin-1 bytes")
        << QByteArrayList{"file:///p/caf%E9%20x.java"} << QByteArrayList{"/p/caf\xe9 x.java"};
}

void TestOutsideFiles::commandLineBytes()
{
    QFETCH(QByteArrayList, argv);
    QFETCH(QByteArrayList, files);
    std::vector<const char*> args = {"vesk"};
    for (const QByteArray& arg : argv)
        args.push_back(arg.constData());
    const QStringList parsed = CWinApp::ParseCommandLine(
        CWinApp::DecodeArguments(int(args.size()), args.data()), QStringLiteral("/work"));
    QByteArrayList named;
    for (const QString& path : parsed)
        named << EncodeFileName(path);
    QCOMPARE(named, files);
}

void TestOutsideFiles::startWithNonUtf8Name()
{
    // Named relative to a current folder whose own name is not UTF-8 either.
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/d\xe9j\xe0";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    const QByteArray file = folder + "/Caf\xe9.java";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "class Caf {}\n", 13), ssize_t(13));
    ::close(fd);
    const QString oldDir = QDir::currentPath();
    QVERIFY(::chdir(folder.constData()) == 0);
    const char* argv[] = {"vesk", "Caf\xe9.java"};
    AppFixture app;
    app.App().SetCommandLine(2, argv);
    QVERIFY(QDir::setCurrent(oldDir));
    QVERIFY(app.Start());
    QVERIFY(app.Prompts().MessageTexts().isEmpty());
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    CDravoltView* pView = app.Frame()->Editors().front();
    QCOMPARE(EncodeFileName(pView->GetDocument()->GetPathName()), file);
    QCOMPARE(pView->GetBytes(), QByteArray("class Caf {}\r\n"));
    QVERIFY(app.Close());
}

void TestOutsideFiles::startWithNamedProjectAndSources()
{
    QTemporaryDir dir;
    const QString lastRun = WriteFile(dir.filePath("last.vesk"), ProjectBytes({}));
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    const QString pathB = WriteFile(dir.filePath("B.java"), "class B {}\n");
    // The project's extension in any case.
    const QString named = WriteFile(dir.filePath("Course.VESK"), ProjectBytes({pathA}));
    AppFixture app;
    // The profile names a project from the last run, which must lose to the one on the command
    // line.
    app.Config().WriteProfile("[Vesk]\nProject=" + lastRun.toUtf8() + "\n");
    // A source named before the project stays open: the project opens first.
    app.App().SetCommandLine({pathB, named, pathA});
    QVERIFY(app.Start());
    CProject* project = app.App().m_pProject;
    QVERIFY(project->m_bOpen);
    QCOMPARE(project->m_strPath, named);
    // The title shows the project's name without its extension, followed by the active source.
    QCOMPARE(app.Frame()->windowTitle(), QString("Vesk - Course - A.java"));
    // The project lists only A.java; opening B.java beside it does not add it to the project.
    QCOMPARE(app.Frame()->m_pProjectView->topLevelItem(0)->childCount(), 1);
    QCOMPARE(EditorPaths(app.Frame()), (QStringList{pathA, pathB}));
    // A.java was named last, so its editor ends up in front.
    QCOMPARE(ActivePath(app.Frame()), pathA);
    QVERIFY(app.Prompts().asked.empty());
    QVERIFY(app.Close());
}

void TestOutsideFiles::startWithSourcesKeepsTheLastProject()
{
    QTemporaryDir dir;
    const QString lastRun = WriteFile(dir.filePath("last.vesk"), ProjectBytes({}));
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    AppFixture app;
    app.Config().WriteProfile("[Vesk]\nProject=" + lastRun.toUtf8() + "\n");
    app.App().SetCommandLine({pathA});
    QVERIFY(app.Start());
    // The command line names no project, so the one recorded in the profile is opened as usual.
    QCOMPARE(app.App().m_pProject->m_strPath, lastRun);
    QCOMPARE(EditorPaths(app.Frame()), QStringList{pathA});
    QVERIFY(app.Close());
}

void TestOutsideFiles::namedFileMissing()
{
    // A file that is not there is reported, and the others still open.
    QTemporaryDir dir;
    // Only the path is built; the file is never written.
    const QString missing = dir.filePath("Gone.java");
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    AppFixture app;
    // The missing file comes first, so A.java can open only if the failure does not end the loop.
    app.App().SetCommandLine({missing, pathA});
    QVERIFY(app.Start());
    // Exactly one message: the file that opens causes none.
    QCOMPARE(app.Prompts().MessageTexts().size(), qsizetype(1));
    QVERIFY(app.Prompts().MessageTexts().constFirst().contains(missing));
    QCOMPARE(EditorPaths(app.Frame()), QStringList{pathA});
    QVERIFY(app.Close());
}

void TestOutsideFiles::dropOnTheEditorOpensTheFiles()
{
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    const QString pathB = WriteFile(dir.filePath("B.java"), "class B {}\n");
    // The two projects list different sources, so the editors left at the end tell which project's
    // files are open.
    const QString old = WriteFile(dir.filePath("old.vesk"), ProjectBytes({pathA}));
    const QString dropped = WriteFile(dir.filePath("new.vesk"), ProjectBytes({pathB}));
    AppFixture app;
    QVERIFY(app.Start());
    app.App().m_pProject->OpenProject(old, FALSE);
    CDravoltView* pEditor = app.OpenEditor(pathA);
    QVERIFY(pEditor);
    // A source and a project dropped together on an editor: the project replaces the
    // old one (whose editor closes), the source opens beside it, and no text goes into
    // the editor.
    const auto pData = FileDrag({pathB, dropped});
    // B.java is named before the project in the drag, as in the command line test, and must still
    // be open after the project has changed.
    QVERIFY(DragAndDrop(pEditor->viewport(), pData.get()));
    QCOMPARE(app.App().m_pProject->m_strPath, dropped);
    // B.java belongs to the new project and was dropped as well, but it gets a single editor; that
    // of A.java is gone.
    QCOMPARE(EditorPaths(app.Frame()), QStringList{pathB});
    // The drag also carries the paths as text, and none of it may have reached the file through
    // the closed editor.
    QCOMPARE(ReadFile(pathA), QByteArray("class A {}\n"));
    QVERIFY(app.Close());
}

void TestOutsideFiles::dropOnThePanes_data()
{
    QTest::addColumn<QString>("pane");
    QTest::newRow("project tree") << "tree";
    QTest::newRow("output pane") << "output";
    QTest::newRow("editor area") << "area";
}

void TestOutsideFiles::dropOnThePanes()
{
    QFETCH(QString, pane);
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    AppFixture app;
    QVERIFY(app.Start());
    app.Command(ID_VIEW_OUTPUT);
    CMainFrame* pFrame = app.Frame();
    // The viewport is the widget under the mouse in each of these scroll areas, so the events
    // start there as in a real drag.
    QWidget* pTarget = pane == "tree"     ? pFrame->m_pProjectView->viewport()
                       : pane == "output" ? pFrame->GetOutputWnd()->viewport()
                                          : pFrame->MDIClient()->viewport();
    const auto pData = FileDrag({pathA});
    QVERIFY(DragAndDrop(pTarget, pData.get()));
    QCOMPARE(EditorPaths(pFrame), QStringList{pathA});
    // The output pane accepts dropped files without inserting their paths as text.
    QVERIFY(pFrame->GetOutputWnd()->text().isEmpty());
    QVERIFY(app.Close());
}

void TestOutsideFiles::textDropStaysInTheEditor()
{
    QTemporaryDir dir;
    const QString pathA = WriteFile(dir.filePath("A.java"), "class A {}\n");
    AppFixture app;
    QVERIFY(app.Start());
    CDravoltView* pEditor = app.OpenEditor(pathA);
    QVERIFY(pEditor);
    QMimeData text;
    // No URLs are set, so this drag names no files and the editor takes it as ordinary text.
    text.setText(QStringLiteral("int x;"));
    QVERIFY(DragAndDrop(pEditor->viewport(), &text));
    QVERIFY(pEditor->text().contains(QStringLiteral("int x;")));
    // Still the one editor: the dropped text was not treated as something to open.
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
}

QTEST_MAIN(TestOutsideFiles)
#include "tst_outsidefiles.moc"
