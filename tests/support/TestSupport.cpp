#include "TestSupport.h"

#include "build/BuildState.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/CRecentFileList.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

ScopedConfigHome::ScopedConfigHome()
    : m_oldValue(qgetenv("XDG_CONFIG_HOME")),
      m_bHadValue(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
      m_oldState(qgetenv("XDG_STATE_HOME")),
      m_bHadState(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(StatePath()));
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (m_bHadValue)
        qputenv("XDG_CONFIG_HOME", m_oldValue);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (m_bHadState)
        qputenv("XDG_STATE_HOME", m_oldState);
    else
        qunsetenv("XDG_STATE_HOME");
}

void ScopedConfigHome::WriteProfile(const QByteArray& ini) const
{
    WriteFile(ProfilePath(), ini);
}

QByteArray ScopedConfigHome::ReadProfile() const
{
    return ReadFile(ProfilePath());
}

AppFixture::AppFixture() : m_app(std::make_unique<CDravoltApp>()) {}

AppFixture::~AppFixture()
{
    // A test that called Exit itself must not have ExitInstance run twice.
    if (!m_bExited && g_pApp)
        Exit();
    m_app.reset();
    // Deletions put off while the application went down are carried out here, before the next test
    // begins.
    ProcessEvents();
}

bool AppFixture::Start()
{
    const bool bStarted = m_app->InitInstance() != FALSE;
    ProcessEvents();
    return bStarted;
}

bool AppFixture::Close()
{
    // The QPointer turns null once the frame is deleted, so the result is true only when the
    // window is really gone. A frame that refuses to close gives false; no frame at all counts as
    // closed.
    QPointer<CMainFrame> frame = g_pMainFrame;
    if (!frame)
        return true;
    frame->close();
    ProcessEvents();
    return frame.isNull();
}

void AppFixture::Exit()
{
    m_bExited = true;
    m_app->ExitInstance();
}

void AppFixture::Command(UINT nID)
{
    // On failure QVERIFY2 marks the test as failed but returns only from this function, so the
    // caller carries on without the command having run.
    QVERIFY2(IsEnabled(nID),
             qPrintable(QStringLiteral("command 0x%1 is disabled").arg(nID, 0, 16)));
    g_pMainFrame->ExecuteCommand(nID);
    ProcessEvents();
}

void AppFixture::CommandWithFile(UINT nID, const QString& path)
{
    // The answer has to be ready first, as the command may ask for the file before Command
    // returns.
    m_prompts.AnswerFile(path);
    Command(nID);
}

bool AppFixture::IsEnabled(UINT nID)
{
    CCmdUI state(nID);
    // A command that nothing on the route handles counts as disabled, as does every command when
    // there is no main frame.
    if (!g_pMainFrame || !g_pMainFrame->RouteCmdMsg(nID, &state))
        return false;
    return state.IsEnabled();
}

bool AppFixture::IsChecked(UINT nID)
{
    CCmdUI state(nID);
    if (!g_pMainFrame || !g_pMainFrame->RouteCmdMsg(nID, &state))
        return false;
    return state.IsChecked();
}

CDravoltView* AppFixture::OpenEditor(const QString& path)
{
    CDocument* pDoc = m_app->OpenDocumentFile(path);
    ProcessEvents();
    // Null means either that no document was opened or that its first view is not a CDravoltView.
    return pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
}

bool ProjectFixture::Start()
{
    if (!m_dir.isValid() || !app.Start())
        return false;
    FocusTree();
    return g_pMainFrame->GetActiveView() == Tree();
}

bool ProjectFixture::StartWithNewProject(const QString& name)
{
    if (!Start())
        return false;
    NewProject(Path(name));
    // Focus is set again because the check below wants the tree as the active view.
    FocusTree();
    return Project()->m_bOpen && g_pMainFrame->GetActiveView() == Tree();
}

CProject* ProjectFixture::Project() const
{
    return g_pApp->m_pProject;
}

CProjectView* ProjectFixture::Tree() const
{
    return g_pMainFrame->m_pProjectView;
}

void ProjectFixture::FocusTree()
{
    Tree()->setFocus();
    ProcessEvents();
}

void ProjectFixture::NewProject(const QString& path)
{
    app.CommandWithFile(ID_PROJECT_NEW, path);
}

void ProjectFixture::OpenProject(const QString& path)
{
    app.CommandWithFile(ID_PROJECT_OPEN, path);
}

void ProjectFixture::FileOpen(const QString& path)
{
    app.CommandWithFile(ID_FILE_OPEN, path);
}

void ProjectFixture::AddFile(const QString& path)
{
    app.CommandWithFile(ID_PROJECT_ADDFILE, path);
}

void ProjectFixture::OpenProjectFile(const QStringList& files, const QString& mainClass,
                                     const QString& mainHTML)
{
    const QString path =
        WriteFile(Path(QStringLiteral("Given.vesk")), ProjectBytes(files, mainClass, mainHTML));
    // Clears the modified mark of the project open now, so that opening the next one starts with
    // nothing left to save.
    Project()->SetModifiedFlag(FALSE);
    OpenProject(path);
    FocusTree();
}

QStringList ProjectFixture::ItemTexts() const
{
    return TreeItemTexts(Tree());
}

QStringList ProjectFixture::TreeTexts() const
{
    // The root's text comes first, then its children; without a root the list is empty.
    QTreeWidgetItem* pRoot = Tree()->GetRootItem();
    return pRoot ? QStringList{pRoot->text(0)} + ItemTexts() : QStringList();
}

QTreeWidgetItem* ProjectFixture::Item(const QString& text) const
{
    return TreeItem(Tree(), text);
}

QTreeWidgetItem* ProjectFixture::ItemOfPath(const QString& path) const
{
    QTreeWidgetItem* pRoot = Tree()->GetRootItem();
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i) {
        POSITION pos;
        // pos has a value only after GetItemPosition succeeds, so this test must stay first.
        // Comparing the stored path, not the row's text, finds the exact entry.
        if (Tree()->GetItemPosition(pRoot->child(i), pos) &&
            Project()->m_fileList.GetAt(pos) == path)
            return pRoot->child(i);
    }
    return nullptr;
}

void ProjectFixture::Select(const QString& text)
{
    // An empty text stands for the root, which Item never returns because it searches only the
    // children.
    Tree()->setCurrentItem(text.isEmpty() ? Tree()->GetRootItem() : Item(text));
}

int ProjectFixture::RecentIndex(const QString& path) const
{
    CRecentFileList* pList = g_pApp->GetRecentFileList();
    for (int i = 0; i < pList->GetCount(); ++i) {
        if (pList->GetAt(i) == path)
            return i;
    }
    return -1;
}

QStringList TreeItemTexts(const CProjectView* pTree)
{
    QStringList texts;
    if (QTreeWidgetItem* pRoot = pTree->GetRootItem()) {
        for (int i = 0; i < pRoot->childCount(); ++i)
            texts << pRoot->child(i)->text(0);
    }
    return texts;
}

QTreeWidgetItem* TreeItem(const CProjectView* pTree, const QString& text)
{
    QTreeWidgetItem* pRoot = pTree->GetRootItem();
    for (int i = 0; pRoot && i < pRoot->childCount(); ++i) {
        if (pRoot->child(i)->text(0) == text)
            return pRoot->child(i);
    }
    return nullptr;
}

void ProcessEvents()
{
    // Handling an event can post others, and processEvents alone may leave deferred deletions
    // waiting, so they are sent explicitly. Three rounds cover short chains, such as a close that
    // leads to a deletion that posts one more event.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A test cannot go on without its input, so failure ends the program instead of being
    // returned.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened compares equal to an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray ShortString(const QByteArray& text)
{
    // The length takes one byte, so text may have at most 255 bytes: "Main" becomes 04 followed by
    // its four letters.
    return char(text.size()) + text;
}

QByteArray ProjectBytes(const QStringList& files, const QString& mainClass, const QString& mainHTML)
{
    // Layout: four fixed bytes, the file count and a zero byte, each file, the main class, the
    // main HTML. One file "A.java" with main class "A" and no HTML gives 02 00 00 00, 01 00, 06
    // "A.java", 01 "A", 00, which is 16 bytes. The count has one byte here, so at most 255 files
    // fit.
    QByteArray bytes = QByteArray::fromHex("02000000");
    bytes.append(char(files.size())).append('\0');
    for (const QString& file : files)
        bytes.append(ShortString(QFile::encodeName(file)));
    return bytes + ShortString(QFile::encodeName(mainClass)) +
           ShortString(QFile::encodeName(mainHTML));
}

QStringList ProjectEntries(CProject& project)
{
    QStringList entries;
    // GetNext returns the entry at pos and moves pos on; it becomes null after the last one.
    for (POSITION pos = project.m_fileList.GetHeadPosition(); pos;)
        entries << project.m_fileList.GetNext(pos);
    return entries;
}

BuildInProgress::BuildInProgress(bool bOn)
{
    // Only the flag is set and no build runs, so code that asks whether one is in progress can be
    // tested alone.
    g_buildState.m_bBuilding = bOn;
}

BuildInProgress::~BuildInProgress()
{
    // Resets the whole build state; the flag's earlier value is not kept.
    g_buildState.Reset();
}

namespace
{
// The process's start time (in clock ticks since boot) from /proc/PID/stat, with its
// state before it; empty when there is no such process.
QByteArray StartTimeOf(qint64 pid, char* pState)
{
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    // After the name: state, then fields 4 to 22, the last of them the start time.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return {};
    if (pState)
        *pState = fields[0].isEmpty() ? '?' : fields[0][0];
    return fields[19];
}
} // namespace

ProcessWatch::ProcessWatch(qint64 pid) : m_nPid(pid)
{
#ifdef SYS_pidfd_open
    m_fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#endif
    if (m_fd < 0)
        m_startTime = StartTimeOf(pid, nullptr);
}

ProcessWatch::~ProcessWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProcessWatch::Gone() const
{
    if (m_fd >= 0) {
        // Readable once the process has ended, reaped or not.
        pollfd ready{m_fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    char state = '?';
    const QByteArray startTime = StartTimeOf(m_nPid, &state);
    return startTime.isEmpty() || startTime != m_startTime || state == 'Z';
}

void DoubleClickLine(int nLine)
{
    COutputWnd* pPane = g_pMainFrame->GetOutputWnd();
    pPane->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, nLine);
    const long pos = pPane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
    const int x = pPane->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos);
    const int y = pPane->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos);
    QTest::mouseDClick(pPane->viewport(), Qt::LeftButton, {}, QPoint(x + 2, y + 2));
    ProcessEvents();
}
