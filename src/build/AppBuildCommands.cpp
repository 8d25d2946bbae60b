// The application's build and run commands: Rebuild All, Stop Build, Run Main Class and
// Run AppletViewer.

#include "BuildState.h"
#include "CBuildEngine.h"
#include "COutputWnd.h"
#include "RunInTerminal.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/FileCheck.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

namespace
{
// Runs command, made for the project entry named entryName, in a terminal window. The
// output pane is shown and emptied first; failures are lines in it.
void RunProject(CProject* pProject, JavaCommand (*makeCommand)(const QString&),
                const QString& entryName)
{
    QString path;
    pProject->FindFileByName(entryName, path);
    if (!g_pMainFrame)
        return;
    g_pMainFrame->ShowOutput();
    g_pMainFrame->ClearOutput();
    // An entry that is gone from the list or from the disk has no directory to run in.
    const QString dir = SplitPath(path).DriveDir();
    if (dir.isEmpty() || !StatFile(dir).IsFolder()) {
        g_pMainFrame->AppendOutput(AfxLoadString(IDS_JDK_ERROR));
        return;
    }
    const JavaCommand command = makeCommand(path);
    if (!command.refusal.isEmpty()) {
        g_pMainFrame->AppendOutput(command.refusal);
        return;
    }
    if (command.program.isEmpty()) {
        g_pMainFrame->AppendOutput(CJavaToolchain::MissingToolMessage(command.tool));
        return;
    }
    const QString title = CJavaToolchain::ToolName(command.tool) + u' ' + command.args.join(u' ');
    const TerminalRunResult result =
        RunInTerminal(command.program, command.args, command.workDir, title);
    if (result.status == TerminalRun::NoTerminal)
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
    if (g_pMainFrame)
        g_pMainFrame->Build().Stop();
}

void CDravoltApp::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_buildState.m_bBuilding);
}

void CDravoltApp::OnRunMainClass()
{
    if (!m_pProject || g_buildState.m_bBuilding)
        return;
    RunProject(m_pProject, &CJavaToolchain::RunCommand, m_pProject->m_strMainClass);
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
    RunProject(m_pProject, &CJavaToolchain::AppletCommand, m_pProject->m_strMainHTML);
}

void CDravoltApp::OnUpdateRunAppletViewer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainHTML.isEmpty());
}
