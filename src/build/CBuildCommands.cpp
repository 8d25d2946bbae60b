#include "CBuildCommands.h"

#include "BuildState.h"
#include "CBuildEngine.h"
#include "COutputWnd.h"
#include "IBuildHost.h"
#include "JarExport.h"
#include "ProjectRun.h"
#include "RunInTerminal.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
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

namespace
{
const CmdEntry<CBuildCommands> kBuildCommands[] = {
    {ID_BUILD_COMPILE, &CBuildCommands::OnCompile, &CBuildCommands::OnUpdateCompile},
    {ID_BUILD_REBUILDALL, &CBuildCommands::OnRebuildAll, &CBuildCommands::OnUpdateRebuildAll},
    {ID_BUILD_STOP, &CBuildCommands::OnStopBuild, &CBuildCommands::OnUpdateStopBuild},
    {ID_BUILD_RUN, &CBuildCommands::OnRunMainClass, &CBuildCommands::OnUpdateRunMainClass},
    {ID_BUILD_APPLETVIEWER, &CBuildCommands::OnRunAppletViewer,
     &CBuildCommands::OnUpdateRunAppletViewer},
    {ID_BUILD_EXPORT_JAR, &CBuildCommands::OnExportJar, &CBuildCommands::OnUpdateExportJar},
    {ID_BUILD_NEXTERROR, &CBuildCommands::OnNextError, &CBuildCommands::OnUpdateNextError},
    {ID_BUILD_PREVERROR, &CBuildCommands::OnPrevError, &CBuildCommands::OnUpdateNextError},
};

// Runs command, made for the project entry named entryName, in a terminal window. The
// output pane is shown and emptied first; failures are lines in it. The main class
// runs with the project's settings.
void RunProject(IBuildHost& host, CProject* pProject, JavaTool tool, const QString& entryName)
{
    QString path;
    pProject->FindFileByName(entryName, path);
    host.ShowOutput();
    host.ClearOutput();
    // An entry that is gone from the list or from the disk has no directory to run in.
    const QString dir = SplitPath(path).DriveDir();
    if (dir.isEmpty() || !StatFile(dir).IsFolder()) {
        host.AppendOutput(AfxLoadString(IDS_JDK_ERROR));
        return;
    }
    JavaCommand command;
    std::optional<QProcessEnvironment> environment;
    if (tool == JavaTool::Interpreter) {
        const CProjectSettings& settings = pProject->Settings();
        QString error;
        const std::optional<JavaRunSettings> run = ProjectRunSettings(settings, error);
        if (!run) {
            host.AppendOutput(error);
            return;
        }
        command = CJavaToolchain::RunCommand(path, *run);
        if (!settings.m_environment.isEmpty())
            environment = settings.Environment(QProcessEnvironment::systemEnvironment());
    } else {
        command = CJavaToolchain::AppletCommand(path);
    }
    if (!command.refusal.isEmpty()) {
        host.AppendOutput(command.refusal);
        return;
    }
    if (command.program.isEmpty()) {
        host.AppendOutput(CJavaToolchain::MissingToolMessage(command.tool));
        return;
    }
    const QString title = CJavaToolchain::ToolName(command.tool) + u' ' + command.args.join(u' ');
    const TerminalRunResult result =
        RunInTerminal(command.program, command.args, command.workDir, title, environment);
    if (result.status == TerminalRun::NoTerminal)
        host.AppendOutput(NoTerminalMessage(result.tried));
}
} // namespace

CBuildCommands::CBuildCommands(IBuildHost& host, std::function<CBuildEngine&()> build)
    : m_host(host), m_build(std::move(build))
{
}

BOOL CBuildCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CBuildCommands>(this, kBuildCommands, nID, pCmdUI);
}

void CBuildCommands::OnCompile()
{
    Compile(m_host.ActiveEditor());
}

void CBuildCommands::OnUpdateCompile(CCmdUI* pCmdUI)
{
    // Only while an editor is active, as the editor's own command.
    const CDravoltView* pView = m_host.ActiveEditor();
    const CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    const bool bSource = pDoc && m_build().Toolchain().IsSource(pDoc->GetPathName());
    pCmdUI->Enable(bSource && !IsBuilding());
}

void CBuildCommands::Compile(CDravoltView* pView)
{
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    if (!pDoc || IsBuilding())
        return;
    // The compiler reads the file on disk: save first. A refused or failed save
    // compiles nothing.
    if (pDoc->IsModified()) {
        if (pDoc->GetPathName().isEmpty() && !pDoc->SaveModified())
            return;
        if (!pDoc->DoFileSave())
            return;
    }
    m_build().Compile(pDoc->GetPathName());
}

void CBuildCommands::OnRebuildAll()
{
    m_build().RebuildAll(POSITION());
}

void CBuildCommands::OnUpdateRebuildAll(CCmdUI* pCmdUI)
{
    CProject* const pProject = m_host.Project();
    pCmdUI->Enable(pProject && pProject->m_bOpen && !pProject->m_fileList.IsEmpty() &&
                   !IsBuilding());
}

void CBuildCommands::OnStopBuild()
{
    m_build().Stop();
}

void CBuildCommands::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsBuilding());
}

void CBuildCommands::OnRunMainClass()
{
    CProject* const pProject = m_host.Project();
    if (!pProject || IsBuilding())
        return;
    RunProject(m_host, pProject, JavaTool::Interpreter, pProject->m_strMainClass);
}

void CBuildCommands::OnUpdateRunMainClass(CCmdUI* pCmdUI)
{
    CProject* const pProject = m_host.Project();
    pCmdUI->Enable(pProject && !IsBuilding() && pProject->m_bOpen &&
                   !pProject->m_strMainClass.isEmpty());
}

void CBuildCommands::OnRunAppletViewer()
{
    CProject* const pProject = m_host.Project();
    if (!pProject || IsBuilding())
        return;
    RunProject(m_host, pProject, JavaTool::AppletViewer, pProject->m_strMainHTML);
}

void CBuildCommands::OnUpdateRunAppletViewer(CCmdUI* pCmdUI)
{
    CProject* const pProject = m_host.Project();
    pCmdUI->Enable(pProject && !IsBuilding() && pProject->m_bOpen &&
                   !pProject->m_strMainHTML.isEmpty());
}

void CBuildCommands::OnExportJar()
{
    CProject* const pProject = m_host.Project();
    if (!pProject || !pProject->m_bOpen || IsBuilding())
        return;
    QString mainPath;
    pProject->FindFileByName(pProject->m_strMainClass, mainPath);
    const SplitPathResult project = SplitPath(pProject->m_strPath);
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
    m_host.ShowOutput();
    m_host.ClearOutput();
    if (mainPath.isEmpty() || !QFileInfo(CJavaToolchain::ClassFilePath(mainPath)).isFile()) {
        m_host.AppendOutput(AfxLoadString(IDS_JAR_NOT_COMPILED).arg(pProject->m_strMainClass));
        return;
    }
    const JavaCommand run = CJavaToolchain::RunCommand(mainPath);
    const QString mainClass = run.args.isEmpty() ? QString() : run.args.last();
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    const QString jar =
        javac.isEmpty() ? QString() : QFileInfo(javac).absolutePath() + QStringLiteral("/jar");
    if (jar.isEmpty() || !QFileInfo(jar).isExecutable()) {
        m_host.AppendOutput(AfxLoadString(IDS_JAR_NO_TOOL));
        return;
    }
    QStringList sources;
    for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = pProject->m_fileList.GetNext(pos);
        if (CJavaToolchain::IsJavaSource(entry))
            sources << entry;
    }
    const std::vector<JarClassFolder> folders = JarClassFiles(sources);
    qsizetype nClasses = 0;
    for (const JarClassFolder& folder : folders)
        nClasses += folder.files.size();
    const QStringList libraries = pProject->Settings().ClassPathEntries();
    QTemporaryFile manifest(QDir::tempPath() + QStringLiteral("/vesk-manifest-XXXXXX.mf"));
    const QByteArray manifestText =
        JarManifest(mainClass, libraries, QFileInfo(jarPath).absolutePath());
    if (!manifest.open() || manifest.write(manifestText) != manifestText.size() ||
        !manifest.flush()) {
        m_host.AppendOutput(AfxLoadString(IDS_JAR_FAILED).arg(manifest.errorString()));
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
        m_host.AppendOutput(AfxLoadString(IDS_JAR_FAILED)
                                .arg(output.isEmpty() ? process.errorString() : output.trimmed()));
        return;
    }
    m_host.AppendOutput(AfxLoadString(IDS_JAR_WRITTEN)
                            .arg(DisplayFileName(jarPath))
                            .arg(nClasses)
                            .arg(mainClass)
                            .arg(libraries.isEmpty() ? QStringLiteral("none")
                                                     : DisplayFileName(libraries.join(u' '))));
}

void CBuildCommands::OnUpdateExportJar(CCmdUI* pCmdUI)
{
    CProject* const pProject = m_host.Project();
    pCmdUI->Enable(pProject && pProject->m_bOpen && !pProject->m_strMainClass.isEmpty() &&
                   !IsBuilding());
}

void CBuildCommands::OnNextError()
{
    m_host.ShowOutput();
    if (COutputWnd* pPane = m_host.GetOutputWnd())
        pPane->GoToNextMessage(+1);
}

void CBuildCommands::OnPrevError()
{
    m_host.ShowOutput();
    if (COutputWnd* pPane = m_host.GetOutputWnd())
        pPane->GoToNextMessage(-1);
}

void CBuildCommands::OnUpdateNextError(CCmdUI* pCmdUI)
{
    const COutputWnd* pPane = m_host.GetOutputWnd();
    pCmdUI->Enable(pPane && pPane->HasMessages());
}
