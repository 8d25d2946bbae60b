// The application's build and run commands: Rebuild All, Stop Build, Run Main Class and
// Run AppletViewer.

#include "BuildState.h"
#include "BuildSteps.h"
#include "CCompilerProcess.h"
#include "COutputWnd.h"
#include "RunInTerminal.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QFileInfo>

namespace
{
const char kInterpreter[] = "java";
const char kAppletViewer[] = "appletviewer";

// Starts program with argument in a terminal window, in the directory of the project
// entry named entryName. The output pane is shown and emptied first; failures are
// lines in it.
void RunProject(CProject* pProject, const char* pszProgram, const QString& argument,
                const QString& entryName)
{
    QString path;
    pProject->FindFileByName(entryName, path);
    const QString workDir = SplitPath(path).DriveDir();
    if (!g_pMainFrame)
        return;
    g_pMainFrame->ShowOutput();
    if (COutputWnd* pPane = g_pMainFrame->GetOutputWnd())
        pPane->clear();
    // An entry that is gone from the list or from the disk has no directory to run in.
    if (workDir.isEmpty() || !QFileInfo(workDir).isDir()) {
        g_pMainFrame->AppendOutput(AfxLoadString(IDS_JDK_ERROR));
        return;
    }
    const TerminalRunResult result =
        RunInTerminal(QString::fromLatin1(pszProgram), argument, workDir);
    if (result.status == TerminalRun::ProgramMissing)
        g_pMainFrame->AppendOutput(MissingToolMessage(QString::fromLatin1(pszProgram)));
    else if (result.status == TerminalRun::NoTerminal)
        g_pMainFrame->AppendOutput(NoTerminalMessage(result.tried));
}
} // namespace

void CDravoltApp::OnRebuildAll()
{
    if (g_pMainFrame)
        g_pMainFrame->RebuildAll(POSITION());
}

void CDravoltApp::OnUpdateRebuildAll(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && m_pProject->m_bOpen && !m_pProject->m_fileList.IsEmpty() &&
                   !g_buildState.m_bBuilding);
}

void CDravoltApp::OnStopBuild()
{
    // The flag first: the worker reads it when the compiler has ended.
    g_buildState.m_bUserAbort = true;
    if (g_buildState.m_hProcess)
        g_buildState.m_hProcess->Terminate();
}

void CDravoltApp::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_buildState.m_bBuilding);
}

void CDravoltApp::OnRunMainClass()
{
    if (!m_pProject || g_buildState.m_bBuilding)
        return;
    const QString className = SplitPath(m_pProject->m_strMainClass).fname;
    RunProject(m_pProject, kInterpreter, className, m_pProject->m_strMainClass);
}

void CDravoltApp::OnUpdateRunMainClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainClass.isEmpty());
}

void CDravoltApp::OnRunAppletViewer()
{
    if (!m_pProject || g_buildState.m_bBuilding)
        return;
    const QString page = SplitPath(m_pProject->m_strMainHTML).NameWithExt();
    RunProject(m_pProject, kAppletViewer, page, m_pProject->m_strMainHTML);
}

void CDravoltApp::OnUpdateRunAppletViewer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainHTML.isEmpty());
}
