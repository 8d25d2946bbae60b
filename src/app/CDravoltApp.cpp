#include "CDravoltApp.h"

#include "CDesktopStyle.h"
#include "CMainFrame.h"
#include "build/CBuildCommands.h"
#include "build/CScratchFolder.h"
#include "debug/CDebugger.h"
#include "editor/CChildFrame.h"
#include "editor/CDiskWatcher.h"
#include "editor/CDravoltDoc.h"
#include "editor/CDravoltView.h"
#include "help/HelpEngine.h"
#include "project/CProject.h"
#include "project/CProjectRefactor.h"
#include "project/CProjectView.h"
#include "project/CSavedSourceOffer.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CDocTemplate.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CPrompts.h"
#include "framework/CSaveRecovery.h"
#include "framework/FileCheck.h"
#include "framework/StringTable.h"

#include <algorithm>
#include <new>

#include <QDir>
#include <QTimer>

CDravoltApp* g_pApp = nullptr;

namespace
{
// Font heights of the points given, at the screen's resolution.
int PointsToHeight(int nPoints)
{
    // A negative height asks for the size of the characters, not of the whole line cell. At 96
    // pixels per inch, 10 points give 10 * 96 / 72 = 13.3, rounded to -13, and 8 points give -11.
    return -MulDiv(nPoints, ScreenLogPixelsY(), 72);
}
} // namespace

CDravoltApp::CDravoltApp()
{
    // The strings must be registered first, as the next line already loads one of them.
    RegisterResourceStrings();
    AfxSetAppName(AfxLoadString(IDR_MAINFRAME));
}

CDravoltApp::~CDravoltApp()
{
    // The main window and with it the project's view go first.
    delete m_pMainWnd;
    // The rest goes in order of use. The plain project pointer is cleared before its owner lets
    // go, so code that runs while the project is destroyed finds null there. The fonts go after
    // the window whose editors were given them. The project's template outlives the project, since
    // it falls with the members after this body.
    m_pMainWnd = nullptr;
    m_pProject = nullptr;
    m_project.reset();
    m_fontOutput.DeleteObject();
    m_fontEditor.DeleteObject();
    m_fontTree.DeleteObject();
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CDravoltApp::InitInstance()
{
    g_pApp = this;
    SetProfileName(AfxLoadString(IDR_MAINFRAME));
    LoadStdProfileSettings(4);
    LoadSettings();
    CreateFonts();
    InstallHelpEngine();
    CDesktopStyle::Install();

    auto* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame()) {
        delete pMainFrame;
        return FALSE;
    }
    g_pMainFrame = pMainFrame;
    SetMainFrame(pMainFrame);
    new CDiskWatcher(pMainFrame);

    AddDocTemplate(new CMultiDocTemplate(
        IDR_DRAVOLTYPE, [] { return new CDravoltDoc; }, [] { return new CChildFrame; },
        [](CDocument*) { return new CDravoltView; }));
    m_pProjectTemplate = std::make_unique<CSingleDocTemplate>(IDR_PROJECTTYPE);

    try {
        m_project = std::make_unique<CProject>();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Error allocating memory for Project !!!"),
                      MB_OK | MB_ICONHAND);
        return FALSE;
    }
    m_pProject = m_project.get();
    m_pProject->SetDocTemplate(m_pProjectTemplate.get());
    m_pProject->AddView(pMainFrame->m_pProjectView);
    auto* pRefactor = new CProjectRefactor(*pMainFrame, *m_pProject, pMainFrame->Analysis());
    pMainFrame->RegisterCommandTarget(pRefactor);
    // The breakpoints of a renamed or moved source follow it.
    QObject::connect(pRefactor, &CProjectRefactor::SourceMoved, pMainFrame,
                     [](const QString& from, const QString& to) {
                         if (CDebugger* pDebugger = CDebugger::Instance())
                             pDebugger->Breakpoints().FileMoved(from, to);
                     });
    pMainFrame->RegisterCommandTarget(new CSavedSourceOffer(*pMainFrame, *m_pProject));
    pMainFrame->RegisterCommandTarget(&m_projectCommands);
    pMainFrame->RegisterCommandTarget(&m_helpCommands);
    pMainFrame->RegisterCommandTarget(&m_editorCommands);

    // A project named on the command line takes the place of the one of the last run;
    // the other files named there open in editors once the window is shown.
    QString project;
    QStringList sources;
    SplitProjectAndSources(GetCommandLineFiles(), project, sources);
    if (!project.isEmpty()) {
        OpenDocumentFile(project);
    } else {
        const QString lastProject =
            GetProfileString(QStringLiteral("Vesk"), QStringLiteral("Project"));
        if (!lastProject.isEmpty() && StatFile(lastProject).Exists() &&
            !CDocument::ReportIfNotRegular(lastProject))
            m_pProject->OpenProject(lastProject, FALSE);
    }

    pMainFrame->RestoreWindowPlacement();
    pMainFrame->show();
    pMainFrame->RestoreOutputPane();
    // Before the editors open, so that a text put back is the one they read.
    OfferSaveRecoveries();
    pMainFrame->RestoreEditors();
    for (const QString& path : sources)
        OpenDocumentFile(path);
    // The editor in front has the keyboard from the window's first paint on, whichever
    // way it was opened (a maximized one of the session is shown again after it was
    // focused).
    if (CMDIChildWnd* pActive = pMainFrame->MDIGetActive())
        pActive->ActivateFrame();
    pMainFrame->UpdateCmdUI();
    // The compile folders a killed Vesk left in $TMPDIR go now, not at the next build;
    // once the window is up, so that the start does not wait for them.
    QTimer::singleShot(0, pMainFrame, [] { CScratchFolder::RemoveAbandoned(QDir::tempPath()); });
    const QString profileProblem = TakeProfileProblem();
    if (!profileProblem.isEmpty())
        AfxMessageBox(profileProblem, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void CDravoltApp::OfferSaveRecoveries()
{
    for (const CSaveRecovery::Leftover& leftover : CSaveRecovery::Leftovers()) {
        const int nAnswer =
            AfxMessageBox(AfxLoadString(IDS_SAVE_RECOVERY_OFFER).arg(leftover.path, leftover.copy),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (nAnswer == IDYES) {
            QString reason;
            if (!CSaveRecovery::Restore(leftover, &reason))
                AfxMessageBox(AfxLoadString(IDS_SAVE_RECOVERY_FAILED)
                                  .arg(leftover.path, reason, leftover.copy),
                              MB_OK | MB_ICONEXCLAMATION);
        } else if (nAnswer == IDNO) {
            CSaveRecovery::Drop(leftover);
        } else {
            if (StatFile(leftover.path).Exists())
                OpenDocumentFile(leftover.path);
            OpenDocumentFile(leftover.copy);
        }
    }
}

int CDravoltApp::ExitInstance()
{
    BeginProfileChanges();
    SaveSettings();
    const int nCode = CWinApp::ExitInstance();
    EndProfileChanges();
    return nCode;
}

void CDravoltApp::WinHelp(unsigned long, UINT) {}

void CDravoltApp::LoadSettings()
{
    // A number of megabytes; anything else is the default, and more than 4 GB is not
    // shown.
    const int nOutputMB = GetProfileInt(
        QStringLiteral("Output"), QStringLiteral("CompilerOutputMB"), kDefaultCompilerOutputMB);
    // For example, 0 and -5 both become 64, 200 stays 200 and 5000 becomes 4095. At 4095 the size
    // in bytes, 4293918720, still fits in 32 unsigned bits.
    m_nCompilerOutputMB = nOutputMB < 1 ? kDefaultCompilerOutputMB : std::min(nOutputMB, 4095);
    // The member's present value serves as the default here and for the font below, so a key
    // missing from the profile changes nothing.
    m_szHelpPath = GetProfileString(QStringLiteral("Help"), QStringLiteral("Path"), m_szHelpPath)
                       .left(kMaxHelpPath);
    m_szFontFace = GetProfileString(QStringLiteral("Fonts"), QStringLiteral("Face"), m_szFontFace)
                       .left(kMaxFontFace);
    m_nFontHeight = GetProfileInt(QStringLiteral("Fonts"), QStringLiteral("Height"), m_nFontHeight);
    LoadEditorOptions();
}

void CDravoltApp::SaveSettings()
{
    // OnOptionsFont and the Help Setup dialog change only the members. These lines carry the
    // values over to the next run.
    WriteProfileString(QStringLiteral("Help"), QStringLiteral("Path"), m_szHelpPath);
    WriteProfileString(QStringLiteral("Fonts"), QStringLiteral("Face"), m_szFontFace);
    WriteProfileInt(QStringLiteral("Fonts"), QStringLiteral("Height"), m_nFontHeight);
}

void CDravoltApp::CreateFonts()
{
    LOGFONT output;
    output.lfFaceName = QStringLiteral("Courier");
    output.lfHeight = PointsToHeight(10);
    output.lfWeight = FW_NORMAL;
    m_fontOutput.CreateFontIndirect(output);

    LOGFONT editor;
    editor.lfFaceName = m_szFontFace;
    // A height of 0 means that none was ever chosen, and 10 points are used. Any other height is
    // taken as it stands, in pixels, and is not scaled again when the screen's resolution differs
    // from that of the last run.
    editor.lfHeight = m_nFontHeight != 0 ? m_nFontHeight : PointsToHeight(10);
    editor.lfWeight = FW_NORMAL;
    m_fontEditor.CreateFontIndirect(editor);

    LOGFONT tree;
    tree.lfFaceName = QStringLiteral("ms sans serif");
    tree.lfHeight = PointsToHeight(8);
    tree.lfWeight = FW_NORMAL;
    m_fontTree.CreateFontIndirect(tree);
}

// The Font command is the editors' (CEditorCommands).
void CDravoltApp::OnOptionsFont()
{
    m_editorCommands.OnOptionsFont();
}

LOGFONT CDravoltApp::EditorFont() const
{
    LOGFONT current;
    m_fontEditor.GetLogFont(&current);
    return current;
}

void CDravoltApp::SetEditorFont(const LOGFONT& chosen)
{
    m_fontEditor.DeleteObject();
    m_szFontFace = chosen.lfFaceName.left(kMaxFontFace);
    m_nFontHeight = chosen.lfHeight;
    // Of the choice only the face and the height are kept.
    LOGFONT kept;
    kept.lfFaceName = m_szFontFace;
    kept.lfHeight = m_nFontHeight;
    kept.lfWeight = FW_NORMAL;
    m_fontEditor.CreateFontIndirect(kept);
    if (g_pMainFrame)
        g_pMainFrame->ApplyEditorFont();
}

// The build's commands are the build's (CBuildCommands, on the frame's route).
void CDravoltApp::OnRebuildAll()
{
    if (g_pMainFrame)
        g_pMainFrame->BuildCommands().OnRebuildAll();
}

void CDravoltApp::OnStopBuild()
{
    if (g_pMainFrame)
        g_pMainFrame->BuildCommands().OnStopBuild();
}

void CDravoltApp::OnRunMainClass()
{
    if (g_pMainFrame)
        g_pMainFrame->BuildCommands().OnRunMainClass();
}

void CDravoltApp::OnRunAppletViewer()
{
    if (g_pMainFrame)
        g_pMainFrame->BuildCommands().OnRunAppletViewer();
}
