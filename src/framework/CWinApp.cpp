#include "CWinApp.h"

#include "CDocTemplate.h"
#include "CDocument.h"
#include "CMDIFrameWnd.h"
#include "CProfileFile.h"
#include "CPrompts.h"
#include "CRecentFileList.h"
#include "CSaveFile.h"
#include "FileCheck.h"
#include "FileSystemName.h"
#include "FrameworkIds.h"
#include "StringTable.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace
{
CWinApp* g_pTheApp = nullptr;

// Gives the keyboard back to a dialog's window when the dialog closes and leaves no
// window with it. A window manager does that; without one the X server gives the focus
// to the closed dialog's parent in its own sense, the root window, and typing goes
// nowhere until the user clicks.
class CDialogFocusReturn : public QObject
{
public:
    // Installed on the application object, so it sees the events of its widgets too. It only
    // watches: every path returns false, and the event goes on to its receiver.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Hide || !pObject->isWidgetType())
            return false;
        auto* pDialog = static_cast<QWidget*>(pObject);
        if (!pDialog->isWindow() || pDialog->windowType() != Qt::Dialog || !pDialog->parentWidget())
            return false;
        // Either window may be deleted before the timer fires, and its QPointer then reads null.
        // The owner is also the timer's context, so the call is dropped if the owner goes first.
        QPointer<QWidget> pOwner = pDialog->parentWidget()->window();
        QPointer<QWidget> pClosed = pDialog;
        // Once the dialog's own closing is done: a dialog shown right after it takes the
        // keyboard itself.
        QTimer::singleShot(0, pOwner, [pOwner, pClosed] {
            // Qt may still name the closed dialog as the active window, so that one counts as
            // none. Another visible active window, or a modal one, keeps the keyboard.
            const QWidget* pActive = QApplication::activeWindow();
            if (!pOwner || !pOwner->isVisible() || QApplication::activeModalWidget() ||
                (pActive && pActive != pClosed && pActive->isVisible()))
                return;
            pOwner->activateWindow();
        });
        return false;
    }
};
} // namespace

CWinApp* AfxGetApp()
{
    return g_pTheApp;
}

CWinApp::CWinApp()
{
    g_pTheApp = this;
}

CWinApp::~CWinApp()
{
    // The templates go first, while AfxGetApp still returns this object and its other members
    // still exist.
    m_templates.clear();
    // A later application object may have taken the pointer over; it must not be cleared then.
    if (g_pTheApp == this)
        g_pTheApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    BeginProfileChanges();
    SaveStdProfileSettings();
    EndProfileChanges();
    return 0;
}

int CWinApp::Run()
{
    if (!InitInstance()) {
        // ExitInstance runs after a failed start too, but its result is ignored and the exit code
        // is 1.
        ExitInstance();
        return 1;
    }
    m_bRunning = true;
    // The loop ends through OnMainWindowDestroyed, not when Qt sees the last window close.
    QApplication::setQuitOnLastWindowClosed(false);
    CDialogFocusReturn focusReturn;
    qApp->installEventFilter(&focusReturn);
    // Without a main window nothing here would end the loop, so it is not entered.
    const int nExit = m_pMainWnd ? QApplication::exec() : 0;
    qApp->removeEventFilter(&focusReturn);
    m_bRunning = false;
    const int nCode = ExitInstance();
    // A nonzero code from the loop wins: 2 from the loop and 3 from ExitInstance give 2, while 0
    // and 3 give 3.
    return nExit != 0 ? nExit : nCode;
}

void CWinApp::OnMainWindowDestroyed(CMDIFrameWnd* pFrame)
{
    if (pFrame != m_pMainWnd)
        return;
    // Cleared before quitting, so that RequestIdleUpdate and the print setup dialog do not use a
    // destroyed window.
    m_pMainWnd = nullptr;
    // If the window goes during InitInstance there is no loop to quit yet; Run then finds the null
    // pointer and skips the loop.
    if (m_bRunning)
        QApplication::quit();
}

// --- command line ----------------------------------------------------------------------

void CWinApp::SetCommandLine(const QStringList& args)
{
    m_cmdLineFiles = ParseCommandLine(args, CurrentFolderName());
}

void CWinApp::SetCommandLine(int argc, const char* const* argv)
{
    SetCommandLine(DecodeArguments(argc, argv));
}

QStringList CWinApp::DecodeArguments(int argc, const char* const* argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(QByteArrayView(argv[i]));
    return args;
}

QStringList CWinApp::ParseCommandLine(const QStringList& args, const QString& dir)
{
    QStringList files;
    bool bOptionsEnded = false;
    for (const QString& arg : args) {
        if (!bOptionsEnded && arg == QLatin1String("--")) {
            bOptionsEnded = true;
            continue;
        }
        if (arg.isEmpty() || (!bOptionsEnded && arg.startsWith(QLatin1Char('-'))))
            continue;
        // A URL (the desktop may pass them) names a file only with the file: scheme.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        QString path = arg;
        if (scheme.match(arg).hasMatch()) {
            const QUrl url(arg);
            if (!url.isLocalFile())
                continue;
            // Its escapes are the name's bytes, in whatever encoding the name has.
            path = DecodeFileName(
                QByteArray::fromPercentEncoding(EncodeFileName(url.path(QUrl::FullyEncoded))));
        }
        files << QDir::cleanPath(QDir(dir).absoluteFilePath(path));
    }
    return files;
}

// --- profile -------------------------------------------------------------------------

void CWinApp::SetProfileName(const QString& name)
{
    m_pszProfileName = name;
    // Dropping the open settings makes the next access open the file of the new name.
    m_pProfile.reset();
}

QString CWinApp::GetProfilePath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QLatin1String("/.config");
    return dir + QLatin1Char('/') + m_pszProfileName + QLatin1String(".ini");
}

std::optional<QByteArray> CWinApp::ReadProfileText(QString* pReason) const
{
    // Never opened unless it is a regular file: an open of a named pipe waits for ever.
    const QString path = GetProfilePath();
    const FileStatus status = StatFile(path);
    if (!status.Exists() && status.nError == ENOENT)
        return QByteArray();
    if (!status.IsRegular()) {
        *pReason = NotRegularReason(status);
        return std::nullopt;
    }
    const int fd = OpenRegularFileDescriptor(path, pReason);
    if (fd < 0)
        return std::nullopt;
    // One byte more than a profile may have is enough to know it is too large.
    QByteArray text;
    const qint64 nMax = CProfileFile::kMaxSize + 1;
    text.resize(qsizetype(std::min(std::max<qint64>(status.nSize, 4096), nMax)));
    qsizetype nDone = 0;
    while (nDone < nMax) {
        if (nDone == text.size())
            text.resize(qsizetype(std::min<qint64>(text.size() * 2, nMax)));
        const ssize_t n = ::read(fd, text.data() + nDone, size_t(text.size() - nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *pReason = FileErrorText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        nDone += n;
    }
    ::close(fd);
    text.truncate(nDone);
    return text;
}

CProfileFile& CWinApp::Profile()
{
    if (m_pProfile)
        return *m_pProfile;
    // A profile that cannot be read is left alone: the settings of this run then live in
    // memory only and are lost at the end.
    m_pProfile = std::make_unique<CProfileFile>();
    QString reason;
    const std::optional<QByteArray> text = ReadProfileText(&reason);
    m_bProfileKept = text && m_pProfile->Parse(*text, &reason);
    if (!m_bProfileKept)
        m_strProfileProblem = reason;
    return *m_pProfile;
}

BOOL CWinApp::FlushProfile()
{
    if (m_profileChanges.empty())
        return TRUE;
    std::vector<ProfileChange> changes;
    changes.swap(m_profileChanges);
    if (!m_bProfileKept)
        return FALSE;
    // Another run may have written the file since it was read: what it wrote stays, and
    // this run's changes go over it. A file that no longer reads as settings is left
    // alone.
    CProfileFile current;
    QString reason;
    const std::optional<QByteArray> text = ReadProfileText(&reason);
    if (!text || !current.Parse(*text, &reason))
        return FALSE;
    bool bChanged = false;
    for (const ProfileChange& change : changes)
        bChanged = current.SetValue(change.section, change.key, change.value) || bChanged;
    *m_pProfile = current;
    if (!bChanged)
        return TRUE;
    const QString path = GetProfilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Replaced whole and at once, keeping its owner, its mode and a link to it.
    CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    const QByteArray bytes = current.Text();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}

void CWinApp::BeginProfileChanges()
{
    ++m_nProfileBatch;
}

BOOL CWinApp::EndProfileChanges()
{
    if (m_nProfileBatch > 0 && --m_nProfileBatch > 0)
        return TRUE;
    return FlushProfile();
}

QString CWinApp::TakeProfileProblem()
{
    // Profile finds the problem, so this stays empty until some setting has been read or written.
    if (m_strProfileProblem.isEmpty() || m_bProfileProblemTold)
        return QString();
    m_bProfileProblemTold = true;
    return AfxLoadString(AFX_IDP_PROFILE_UNREADABLE).arg(GetProfilePath(), m_strProfileProblem);
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry,
                                  const QString& strDefault)
{
    return Profile().Value(section, entry).value_or(strDefault);
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int nDefault)
{
    const std::optional<QString> value = Profile().Value(section, entry);
    if (!value)
        return nDefault;
    // Like the platform: the leading number counts, anything else is 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(*value);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

BOOL CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    if (!Profile().SetValue(section, entry, value))
        return TRUE;
    m_profileChanges.push_back({section, entry, value});
    return m_nProfileBatch > 0 ? TRUE : FlushProfile();
}

int CWinApp::GetProfileEntryCount(const QString& section)
{
    return Profile().EntryCount(section);
}

BOOL CWinApp::WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    // Stored as decimal text, which GetProfileInt parses back.
    return WriteProfileString(section, entry, QString::number(nValue));
}

// --- the folders of file dialogs ----------------------------------------------------

namespace
{
QString FolderKey(FolderKind kind)
{
    return kind == FolderKind::Projects ? QStringLiteral("Projects") : QStringLiteral("Sources");
}
} // namespace

QString CWinApp::GetDialogFolder(FolderKind kind)
{
    const QString folder = GetProfileString(QStringLiteral("Folders"), FolderKey(kind));
    // A remembered folder that has since been deleted or replaced by a file counts as none; the
    // entry itself stays in the profile.
    return !folder.isEmpty() && StatFile(folder).IsFolder() ? folder : QString();
}

void CWinApp::SetDialogFolder(FolderKind kind, const QString& folder)
{
    // An unchanged folder is not stored again, because each write syncs the profile to disk.
    if (!folder.isEmpty() && folder != GetProfileString(QStringLiteral("Folders"), FolderKey(kind)))
        WriteProfileString(QStringLiteral("Folders"), FolderKey(kind), folder);
}

bool CWinApp::DoPromptFileName(FileDialogRequest& request, FolderKind kind)
{
    if (request.initialDir.isEmpty())
        request.initialDir = GetDialogFolder(kind);
    if (!AfxGetPrompts()->FileDialog(request))
        return false;
    const QString chosen =
        request.pathNames.isEmpty() ? request.pathName : request.pathNames.constFirst();
    m_pendingFolder.emplace(kind, request.bFolder ? QDir::cleanPath(chosen)
                                                  : QFileInfo(chosen).absolutePath());
    return true;
}

void CWinApp::DialogChoiceDone(const QString& path)
{
    if (!m_pendingFolder || path.isEmpty())
        return;
    const auto& [kind, folder] = *m_pendingFolder;
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned != folder && QFileInfo(cleaned).absolutePath() != folder)
        return;
    SetDialogFolder(kind, folder);
    m_pendingFolder.reset();
}

bool AfxPromptFileName(FileDialogRequest& request, FolderKind kind)
{
    if (CWinApp* pApp = AfxGetApp())
        return pApp->DoPromptFileName(request, kind);
    return AfxGetPrompts()->FileDialog(request);
}

// --- recent files ----------------------------------------------------------------------

void CWinApp::LoadStdProfileSettings(int nMaxMRU)
{
    // Until this has been called there is no list, and the methods that use it do nothing. The
    // list's size is fixed here.
    m_pRecentFileList = std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"),
                                                          QStringLiteral("File%1"), nMaxMRU);
    m_pRecentFileList->ReadList(*this);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList(*this);
}

void CWinApp::AddToRecentFileList(const QString& path)
{
    DialogChoiceDone(path);
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// --- documents -------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Takes ownership, so the caller must not delete the template. Order matters: the first one
    // registered serves New and Open.
    m_templates.emplace_back(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(path);
}

BOOL CWinApp::SaveAllModified()
{
    // Stops at the first template that reports failure; those after it are not asked, and what
    // earlier ones saved stays saved.
    for (const auto& pTemplate : m_templates) {
        if (!pTemplate->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto& pTemplate : m_templates)
        pTemplate->CloseAllDocuments(bEndSession);
}

void CWinApp::WinHelp(unsigned long, UINT) {}

QPrinter* CWinApp::GetPrinter()
{
    // Created at first use and then kept, so what the user picks in the print setup dialog holds
    // for later users of this printer.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_pPrinter.get();
}

void CWinApp::RequestIdleUpdate()
{
    // Static, so callers need no application object; without one, or without a main window, the
    // request is dropped.
    if (g_pTheApp && g_pTheApp->m_pMainWnd)
        g_pTheApp->m_pMainWnd->RequestUpdate();
}

// --- commands --------------------------------------------------------------------------

BOOL CWinApp::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    static const CmdEntry<CWinApp> kAppCommands[] = {
        {ID_FILE_NEW, &CWinApp::OnFileNew, nullptr},
        {ID_FILE_OPEN, &CWinApp::OnFileOpen, nullptr},
        {ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup, nullptr},
    };
    if (DispatchCmd<CWinApp>(this, kAppCommands, nID, pCmdUI))
        return TRUE;
    // The recent files are a range of ids with one handler.
    if (nID < ID_FILE_MRU_FILE1 || nID > ID_FILE_MRU_LAST)
        return FALSE;
    // A null pCmdUI means that the command is to be carried out; otherwise only its menu state is
    // wanted. Either way an id in the range counts as handled, even if no file stands behind it.
    if (!pCmdUI)
        OnOpenRecentFile(nID);
    else
        OnUpdateRecentFileMenu(pCmdUI);
    return TRUE;
}

void CWinApp::OnFileNew()
{
    // The empty path asks the template for a new document instead of a file.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(QString());
}

void CWinApp::OnFileOpen()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = AfxLoadString(AFX_IDS_OPENFILE);
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    if (!m_templates.empty())
        request.filter = m_templates.front()->FileDialogFilter();
    if (!DoPromptFileName(request, FolderKind::Sources))
        return;
    // Goes through the virtual method, so a derived application's way of opening files applies
    // here and to the recent files.
    OpenDocumentFile(request.pathName);
}

void CWinApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(GetPrinter(), m_pMainWnd);
    AfxGetPrompts()->ExecDialog(dialog);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return;
    // The id's distance from the first one is the index: 0xE112 - 0xE110 = 2, the third entry.
    // OnCmdMsg has already checked the range, so it cannot be negative.
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    const QString path = m_pRecentFileList->GetAt(nIndex);
    if (path.isEmpty())
        return;
    // A file that cannot be opened loses its place in the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(nIndex);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    const int nIndex = static_cast<int>(pCmdUI->m_nID - ID_FILE_MRU_FILE1);
    // With three files listed, indexes 0 to 2 are enabled and 3 upwards are disabled; without a
    // list all of them are.
    pCmdUI->Enable(m_pRecentFileList && nIndex < m_pRecentFileList->GetCount());
}
