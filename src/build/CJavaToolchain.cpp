#include "CJavaToolchain.h"

#include "CCompilerProcess.h"
#include "CCompilerService.h"
#include "CScratchFolder.h"
#include "CWarmCompile.h"
#include "OutOfDate.h"
#include "project/JavaPackage.h"
#include "resources/Resource.h"

#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace
{
QString JavaHome()
{
    return qEnvironmentVariable("JAVA_HOME");
}

// A class name that java would read as an option or an argument file.
bool IsOptionLike(const QString& name)
{
    return name.startsWith(u'-') || name.startsWith(u'@');
}
} // namespace

CJavaToolchain::CJavaToolchain() = default;

CJavaToolchain::~CJavaToolchain()
{
    // No compiler writes into the scratch folder once the services have gone.
    EndServices();
    if (m_scratchRemover.joinable())
        m_scratchRemover.join();
    m_pScratch.reset();
}

void CJavaToolchain::DiscardScratchFolder(const QString& folder)
{
    if (m_scratchRemover.joinable())
        m_scratchRemover.join();
    m_scratchRemover = std::thread([folder] { QDir(folder).removeRecursively(); });
}

QString CJavaToolchain::NewScratchFolder()
{
    if (!m_pScratch)
        m_pScratch = std::make_unique<CScratchFolder>();
    if (!m_pScratch->IsValid())
        return QString();
    const QString folder = m_pScratch->Path() + u'/' + QString::number(++m_nScratchFolders);
    return QDir().mkpath(folder) ? folder : QString();
}

QString CJavaToolchain::ToolName(JavaTool tool)
{
    switch (tool) {
    case JavaTool::Compiler:
        return QStringLiteral("javac");
    case JavaTool::Interpreter:
        return QStringLiteral("java");
    case JavaTool::AppletViewer:
        return QStringLiteral("appletviewer");
    }
    return QString();
}

// A JAVA_HOME that lacks the tool gives an empty path and no search of PATH, so a different JDK is
// not used unnoticed.
QString CJavaToolchain::ToolPath(JavaTool tool)
{
    const QString name = ToolName(tool);
    const QString home = JavaHome();
    if (home.isEmpty())
        return QStandardPaths::findExecutable(name);
    const QFileInfo program(home + QStringLiteral("/bin/") + name);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

// The prefix names the same file but no longer looks like an option: -a.java becomes ./-a.java.
QString FileArgument(const QString& name)
{
    return IsOptionLike(name) ? QStringLiteral("./") + name : name;
}

QString RootClassPath(const QStringList& libraries, const QString& root)
{
    QString path = root;
    for (const QString& library : libraries)
        path += u':' + library;
    const QString classPath = qEnvironmentVariable("CLASSPATH");
    if (!classPath.isEmpty())
        path += u':' + classPath;
    return path;
}

JavaCommand CJavaToolchain::CompileCommand(const QString& sourcePath)
{
    return CompileCommand(sourcePath, ToolPath(JavaTool::Compiler));
}

JavaCommand CJavaToolchain::CompileCommand(const QString& sourcePath, const QString& program,
                                           const QStringList& libraries)
{
    JavaCommand command;
    command.tool = JavaTool::Compiler;
    command.program = program;
    const SplitPathResult parts = SplitPath(sourcePath);
    const QString package = ReadDeclaredPackage(sourcePath);
    const std::optional<QString> root = SourceRoot(sourcePath, package);
    if (!package.isEmpty() && root) {
        command.workDir = *root;
        command.args = QStringList{QStringLiteral("-sourcepath"), QStringLiteral("."),
                                   QStringLiteral("-classpath"), RootClassPath(libraries),
                                   sourcePath.mid(root->size())};
        return command;
    }
    command.workDir = parts.DriveDir();
    command.args = QStringList{FileArgument(parts.NameWithExt())};
    // Without libraries javac finds the classes as the Part's command line lets it: in
    // its folder, or on $CLASSPATH.
    if (!libraries.isEmpty())
        command.args =
            QStringList{QStringLiteral("-classpath"), RootClassPath(libraries)} + command.args;
    if (!package.isEmpty())
        command.note = AfxLoadString(IDS_PACKAGE_FOLDER_MISMATCH)
                           .arg(parts.NameWithExt(), package, QString(package).replace(u'.', u'/'));
    return command;
}

JavaCommand CJavaToolchain::RunCommand(const QString& mainClassPath,
                                       const JavaRunSettings& settings)
{
    JavaCommand command;
    command.tool = JavaTool::Interpreter;
    command.program = ToolPath(JavaTool::Interpreter);
    const SplitPathResult parts = SplitPath(mainClassPath);
    const QString className = parts.fname;
    command.workDir = parts.DriveDir();
    if (IsOptionLike(className)) {
        command.refusal =
            AfxLoadString(IDS_MAINCLASS_OPTION_LIKE).arg(className, className.left(1));
        return command;
    }
    const QString package = ReadDeclaredPackage(mainClassPath);
    const std::optional<QString> root = SourceRoot(mainClassPath, package);
    const bool bPackage = !package.isEmpty() && root;
    const QString classRoot = bPackage ? *root : parts.DriveDir();
    // Run elsewhere, the class path names the classes' folder in full.
    const bool bOwnFolder = !settings.workDir.isEmpty();
    const QString rootEntry = bOwnFolder ? QDir::cleanPath(classRoot) : QStringLiteral(".");
    command.workDir = bOwnFolder ? settings.workDir : classRoot;
    if (!command.workDir.endsWith(u'/'))
        command.workDir += u'/';
    command.args = settings.vmOptions;
    if (bPackage || bOwnFolder || !settings.classPath.isEmpty())
        command.args << QStringLiteral("-classpath")
                     << RootClassPath(settings.classPath, rootEntry);
    command.args << (bPackage ? package + u'.' + className : className) << settings.arguments;
    return command;
}

JavaCommand CJavaToolchain::AppletCommand(const QString& pagePath)
{
    JavaCommand command;
    command.tool = JavaTool::AppletViewer;
    command.program = ToolPath(JavaTool::AppletViewer);
    const SplitPathResult parts = SplitPath(pagePath);
    command.workDir = parts.DriveDir();
    command.args = QStringList{FileArgument(parts.NameWithExt())};
    return command;
}

QString CJavaToolchain::ClassFilePath(const QString& sourcePath)
{
    return ::ClassFilePath(sourcePath);
}

bool CJavaToolchain::IsJavaSource(const QString& path)
{
    return ExtEquals(SplitPath(path).ext, ".java");
}

std::optional<MessageRecord> CJavaToolchain::ReadMessage(QStringView line) const
{
    std::optional<ErrorLine> place = ParseErrorLine(line);
    if (!place)
        return std::nullopt;
    MessageRecord record;
    if (const std::optional<CompilerMessage> message = ParseCompilerMessage(line))
        record.kind = message->bWarning ? MessageKind::Warning : MessageKind::Error;
    record.fileName = std::move(place->fileName);
    record.filePart = std::move(place->filePart);
    record.nLine = place->nLine;
    return record;
}

std::optional<int> CJavaToolchain::MessageColumn(const MessageRecord& message,
                                                 const QList<QStringView>& following) const
{
    if (!message.IsCompilerMessage() || following.size() < 2)
        return std::nullopt;
    return CaretColumn(following[0], following[1]);
}

// The line about JAVA_HOME is added only when that variable is set, since ToolPath then looked
// nowhere else.
QString CJavaToolchain::MissingToolMessage(JavaTool tool)
{
    QString text = AfxLoadString(IDS_JDK_ERROR);
    const QString home = JavaHome();
    if (!home.isEmpty())
        text += u'\n' + AfxLoadString(IDS_JDK_NOT_IN_JAVA_HOME).arg(ToolName(tool), home);
    // Today's development kits have no applet viewer; for the others the package is
    // the remedy.
    text += AfxLoadString(tool == JavaTool::AppletViewer ? IDS_NO_APPLETVIEWER_HINT
                                                         : IDS_INSTALL_JDK_HINT);
    return text;
}

std::unique_ptr<CCompileJob> CJavaToolchain::StartCompile(const JavaCommand& command, int nOutputFd,
                                                          int* pError)
{
    if (command.program.isEmpty()) {
        if (pError)
            *pError = ENOENT;
        return nullptr;
    }
    if (std::shared_ptr<CCompilerService> pService = ServiceForCommand(command)) {
        if (std::unique_ptr<CWarmCompile> pJob =
                CWarmCompile::Start(pService, command, nOutputFd, m_nOutputLimit))
            return pJob;
        EndServices();
    }
    return CCompilerProcess::Start(command.program, command.args, command.workDir, nOutputFd,
                                   pError);
}

QString CJavaToolchain::ServiceJar()
{
    // The variable wins whenever it is set, even to nothing; an empty path makes ServiceForCommand
    // do without a service.
    if (qEnvironmentVariableIsSet("VESK_COMPILER_SERVICE"))
        return qEnvironmentVariable("VESK_COMPILER_SERVICE");
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/vesk-compiler.jar"),
                                     dir + QStringLiteral("/../share/vesk/vesk-compiler.jar")}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

void CJavaToolchain::SetWarmCompilerEnabled(bool bEnabled)
{
    m_bWarmEnabled = bEnabled;
    if (!bEnabled)
        EndServices();
}

void CJavaToolchain::EndServices()
{
    m_services.clear();
}

// Starts the service ahead of the compile and leaves it in m_services, where StartCompile finds
// it. A failure goes unreported, as the compile can still run as a process.
void CJavaToolchain::Prepare(const JavaCommand& command)
{
    ServiceForCommand(command);
}

// Matches on the folder alone and does not ask whether the service is usable. The pointer is
// borrowed: the next call that prunes m_services may end its object.
const CCompilerService* CJavaToolchain::ServiceFor(const QString& workDir) const
{
    for (const std::shared_ptr<CCompilerService>& pService : m_services) {
        if (pService->GetSetup().workDir == workDir)
            return pService.get();
    }
    return nullptr;
}

void CJavaToolchain::PrepareInBackground(const JavaCommand& command)
{
    if (ServiceFor(command.workDir) && ServiceFor(command.workDir)->IsUsable())
        return;
    const auto usable = std::count_if(m_services.begin(), m_services.end(),
                                      [](const auto& p) { return p->IsUsable(); });
    if (static_cast<std::size_t>(usable) < kMaxServices)
        ServiceForCommand(command, true);
}

std::shared_ptr<CCompilerService> CJavaToolchain::ServiceForCommand(const JavaCommand& command,
                                                                    bool bBatch)
{
    if (!m_bWarmEnabled || command.tool != JavaTool::Compiler || command.program.isEmpty())
        return nullptr;
    // Each of these makes the JVM say so at its start, as every javac process would.
    if (qEnvironmentVariableIsSet("JAVA_TOOL_OPTIONS") ||
        qEnvironmentVariableIsSet("_JAVA_OPTIONS"))
        return nullptr;
    // The service runs on the java of the JDK whose javac this is; a javac without a
    // java beside it is run as it is.
    const QFileInfo javac(QFileInfo(command.program).canonicalFilePath());
    const QFileInfo java(javac.absolutePath() + QStringLiteral("/java"));
    if (javac.fileName() != u"javac" || !java.isFile() || !java.isExecutable())
        return nullptr;
    CCompilerService::Setup setup;
    setup.java = java.absoluteFilePath();
    setup.jdkHome = QFileInfo(javac.absolutePath()).absolutePath();
    setup.jar = ServiceJar();
    setup.workDir = command.workDir;
    if (setup.jar.isEmpty() || m_unusableJava.count(setup.java))
        return nullptr;

    // Services that ended, grew too large or no longer match the environment go.
    for (auto it = m_services.begin(); it != m_services.end();) {
        if ((*it)->IsUnavailable())
            m_unusableJava.insert((*it)->GetSetup().java);
        it = (*it)->IsUsable() ? it + 1 : m_services.erase(it);
    }
    if (m_unusableJava.count(setup.java))
        return nullptr;
    const auto found = std::find_if(m_services.begin(), m_services.end(),
                                    [&setup](const auto& p) { return p->GetSetup() == setup; });
    if (found != m_services.end()) {
        std::shared_ptr<CCompilerService> pService = *found;
        m_services.erase(found);
        m_services.push_back(pService);
        return pService;
    }
    std::shared_ptr<CCompilerService> pService = CCompilerService::Start(setup, nullptr, bBatch);
    if (!pService) {
        m_unusableJava.insert(setup.java);
        return nullptr;
    }
    m_services.push_back(pService);
    while (m_services.size() > kMaxServices)
        m_services.erase(m_services.begin());
    return pService;
}
