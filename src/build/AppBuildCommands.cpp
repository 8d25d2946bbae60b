// The application's build and run commands: Rebuild All, Stop Build, Run Main Class and
// Run AppletViewer.

#include "BuildState.h"
#include "CBuildEngine.h"
#include "COutputWnd.h"
#include "JarExport.h"
#include "ProjectRun.h"
#include "RunInTerminal.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CPrompts.h"
#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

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

void CDravoltApp::OnExportJar()
{
    if (!m_pProject || !m_pProject->m_bOpen || g_buildState.m_bBuilding || !g_pMainFrame)
        return;
    QString mainPath;
    m_pProject->FindFileByName(m_pProject->m_strMainClass, mainPath);
    const SplitPathResult project = SplitPath(m_pProject->m_strPath);
    FileDialogRequest request;
    request.bOpenFileDialog = false;
    request.title = QStringLiteral("Export Jar");
    request.defExt = QStringLiteral("jar");
    request.fileName = project.fname + QStringLiteral(".jar");
    request.initialDir = project.DriveDir();
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.filter = QStringLiteral("Java Archives (*.jar)|*.jar|All Files (*.*)|*.*||");
    if (!AfxGetPrompts()->FileDialog(request))
        return;
    const QString jarPath = request.pathName;
    g_pMainFrame->ShowOutput();
    g_pMainFrame->ClearOutput();
    if (mainPath.isEmpty() || !QFileInfo(CJavaToolchain::ClassFilePath(mainPath)).isFile()) {
        g_pMainFrame->AppendOutput(
            AfxLoadString(IDS_JAR_NOT_COMPILED).arg(m_pProject->m_strMainClass));
        return;
    }
    const JavaCommand run = CJavaToolchain::RunCommand(mainPath);
    const QString mainClass = run.args.isEmpty() ? QString() : run.args.last();
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    const QString jar =
        javac.isEmpty() ? QString() : QFileInfo(javac).absolutePath() + QStringLiteral("/jar");
    if (jar.isEmpty() || !QFileInfo(jar).isExecutable()) {
        g_pMainFrame->AppendOutput(AfxLoadString(IDS_JAR_NO_TOOL));
        return;
    }
    QStringList sources;
    for (POSITION pos = m_pProject->m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = m_pProject->m_fileList.GetNext(pos);
        if (CJavaToolchain::IsJavaSource(entry))
            sources << entry;
    }
    const std::vector<JarClassFolder> folders = JarClassFiles(sources);
    qsizetype nClasses = 0;
    for (const JarClassFolder& folder : folders)
        nClasses += folder.files.size();
    const QStringList libraries = m_pProject->Settings().ClassPathEntries();
    QTemporaryFile manifest(QDir::tempPath() + QStringLiteral("/vesk-manifest-XXXXXX.mf"));
    const QByteArray manifestText =
        JarManifest(mainClass, libraries, QFileInfo(jarPath).absolutePath());
    if (!manifest.open() || manifest.write(manifestText) != manifestText.size() ||
        !manifest.flush()) {
        g_pMainFrame->AppendOutput(AfxLoadString(IDS_JAR_FAILED).arg(manifest.errorString()));
        return;
    }
    BeginWaitCursor();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(jar, JarArguments(jarPath, manifest.fileName(), folders));
    const bool bEnded = process.waitForFinished(-1);
    EndWaitCursor();
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (!bEnded || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        g_pMainFrame->AppendOutput(
            AfxLoadString(IDS_JAR_FAILED)
                .arg(output.isEmpty() ? process.errorString() : output.trimmed()));
        return;
    }
    g_pMainFrame->AppendOutput(AfxLoadString(IDS_JAR_WRITTEN)
                                   .arg(DisplayFileName(jarPath))
                                   .arg(nClasses)
                                   .arg(mainClass)
                                   .arg(libraries.isEmpty()
                                            ? QStringLiteral("none")
                                            : DisplayFileName(libraries.join(u' '))));
}

void CDravoltApp::OnUpdateExportJar(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && m_pProject->m_bOpen && !m_pProject->m_strMainClass.isEmpty() &&
                   !g_buildState.m_bBuilding);
}
