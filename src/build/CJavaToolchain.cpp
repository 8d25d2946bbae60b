#include "CJavaToolchain.h"

#include "CCompilerProcess.h"
#include "JavaPackage.h"
#include "OutOfDate.h"
#include "resources/Resource.h"

#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QFileInfo>
#include <QStandardPaths>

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
CJavaToolchain::~CJavaToolchain() = default;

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

QString CJavaToolchain::ToolPath(JavaTool tool)
{
    const QString name = ToolName(tool);
    const QString home = JavaHome();
    if (home.isEmpty())
        return QStandardPaths::findExecutable(name);
    const QFileInfo program(home + QStringLiteral("/bin/") + name);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

QString FileArgument(const QString& name)
{
    return IsOptionLike(name) ? QStringLiteral("./") + name : name;
}

QString RootClassPath()
{
    QString path = QStringLiteral(".");
    const QString classPath = qEnvironmentVariable("CLASSPATH");
    if (!classPath.isEmpty())
        path += u':' + classPath;
    return path;
}

JavaCommand CJavaToolchain::CompileCommand(const QString& sourcePath)
{
    JavaCommand command;
    command.tool = JavaTool::Compiler;
    command.program = ToolPath(JavaTool::Compiler);
    const SplitPathResult parts = SplitPath(sourcePath);
    const QString package = ReadDeclaredPackage(sourcePath);
    const std::optional<QString> root = SourceRoot(sourcePath, package);
    if (!package.isEmpty() && root) {
        command.workDir = *root;
        command.args = QStringList{QStringLiteral("-sourcepath"), QStringLiteral("."),
                                   QStringLiteral("-classpath"), RootClassPath(),
                                   sourcePath.mid(root->size())};
        return command;
    }
    command.workDir = parts.DriveDir();
    command.args = QStringList{FileArgument(parts.NameWithExt())};
    if (!package.isEmpty())
        command.note = AfxLoadString(IDS_PACKAGE_FOLDER_MISMATCH)
                           .arg(parts.NameWithExt(), package, QString(package).replace(u'.', u'/'));
    return command;
}

JavaCommand CJavaToolchain::RunCommand(const QString& mainClassPath)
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
    if (!package.isEmpty() && root) {
        command.workDir = *root;
        command.args =
            QStringList{QStringLiteral("-classpath"), RootClassPath(), package + u'.' + className};
        return command;
    }
    command.args = QStringList{className};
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

std::optional<ErrorLine> CJavaToolchain::ParseMessage(QStringView line)
{
    return ParseErrorLine(line);
}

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
    return CCompilerProcess::Start(command.program, command.args, command.workDir, nOutputFd,
                                   pError);
}
