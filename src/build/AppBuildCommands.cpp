// The application's build and run commands: Rebuild All, Stop Build, Run Main Class and
// Run AppletViewer.

#include "BuildState.h"
#include "CBuildEngine.h"
#include "COutputWnd.h"
#include "ProjectRun.h"
#include "RunInTerminal.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <optional>

std::optional<JavaRunSettings> ProjectRunSettings(const CProjectSettings& settings, QString& error)
{
    JavaRunSettings run;
    run.classPath = settings.ClassPathEntries();
    const ShellWords options = settings.VMOptions();
    if (!options.error.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_OPTIONS).arg(options.error);
        return std::nullopt;
    }
    run.vmOptions = options.words;
    const ShellWords arguments = settings.ProgramArguments();
    if (!arguments.error.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_ARGUMENTS).arg(arguments.error);
        return std::nullopt;
    }
    run.arguments = arguments.words;
    if (const QStringList invalid = settings.InvalidEnvironmentLines(); !invalid.isEmpty()) {
        error = AfxLoadString(IDS_RUN_BAD_ENVIRONMENT).arg(invalid.first());
        return std::nullopt;
    }
    run.workDir = settings.m_strWorkingFolder;
    if (!run.workDir.isEmpty() && !StatFile(run.workDir).IsFolder()) {
        error = AfxLoadString(IDS_RUN_NO_WORKING_FOLDER).arg(DisplayFileName(run.workDir));
        return std::nullopt;
    }
    return run;
}

namespace
{
// Runs command, made for the project entry named entryName, in a terminal window. The
// output pane is shown and emptied first; failures are lines in it. The main class
// runs with the project's settings.
void RunProject(CProject* pProject, JavaTool tool, const QString& entryName)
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
    JavaCommand command;
    std::optional<QProcessEnvironment> environment;
    if (tool == JavaTool::Interpreter) {
        const CProjectSettings& settings = pProject->Settings();
        QString error;
        const std::optional<JavaRunSettings> run = ProjectRunSettings(settings, error);
        if (!run) {
            g_pMainFrame->AppendOutput(error);
            return;
        }
        command = CJavaToolchain::RunCommand(path, *run);
        if (!settings.m_environment.isEmpty())
            environment = settings.Environment(QProcessEnvironment::systemEnvironment());
    } else {
        command = CJavaToolchain::AppletCommand(path);
    }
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
        RunInTerminal(command.program, command.args, command.workDir, title, environment);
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
    RunProject(m_pProject, JavaTool::Interpreter, m_pProject->m_strMainClass);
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
    RunProject(m_pProject, JavaTool::AppletViewer, m_pProject->m_strMainHTML);
}

void CDravoltApp::OnUpdateRunAppletViewer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainHTML.isEmpty());
}
