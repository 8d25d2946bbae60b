#pragma once

// What Vesk knows of the Java development kit: where its programs are ($JAVA_HOME/bin
// when JAVA_HOME is set, else PATH), the command line and folder that compile or run a
// source, where a source's class file goes, the form of the compiler's messages, and
// what to tell the user when a program is missing. It compiles in one of two ways: a
// javac process per source, or a request to the warm compiler.

#include "ErrorLine.h"
#include "IToolchain.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class CCompileJob;
class CCompilerService;
class CScratchFolder;

enum class JavaTool { Compiler, Interpreter, AppletViewer };

// A program of the development kit with its arguments, and the folder it runs in.
struct JavaCommand {
    JavaTool tool = JavaTool::Compiler;
    QString program; // its path; empty when the program is not there
    QStringList args;
    QString workDir; // with its trailing '/'
    // A line for the output pane about this command (why it may fail), or empty.
    QString note;
    // When not empty the command must not run, and this line says why.
    QString refusal;

    bool operator==(const JavaCommand&) const = default;
};

// What a project adds to the run of its main class: its libraries, the options of
// java, the program's own arguments (each its own argument) and the folder it runs in.
struct JavaRunSettings {
    QStringList classPath; // absolute jars and class folders
    QStringList vmOptions;
    QStringList arguments;
    QString workDir; // empty: where the main class's class path begins

    bool operator==(const JavaRunSettings&) const = default;
};

class CJavaToolchain : public IToolchain
{
public:
    CJavaToolchain();
    ~CJavaToolchain() override;
    CJavaToolchain(const CJavaToolchain&) = delete;
    CJavaToolchain& operator=(const CJavaToolchain&) = delete;

    static QString ToolName(JavaTool tool);
    // The program's path, from $JAVA_HOME/bin when JAVA_HOME is set and from PATH
    // otherwise; empty when it is not there.
    static QString ToolPath(JavaTool tool);

    // javac with the source's name in its folder, for a source in the default package
    // (or one whose folders do not match its package); for a source in a named package,
    // javac in its source root with the root as source path and class path and the
    // source's path from the root.
    static JavaCommand CompileCommand(const QString& sourcePath);
    // The same with javac at program, as ToolPath found it (for many sources at once),
    // and the project's libraries (absolute paths) on the class path.
    static JavaCommand CompileCommand(const QString& sourcePath, const QString& program,
                                      const QStringList& libraries = {});
    // java with the class name in the main class's folder, or with the qualified name
    // from the source root for a class in a named package. The project's settings put
    // the options before the class, the program's arguments after it, and the
    // libraries on the class path; with a working folder of its own the class path
    // names the class's folder by its full path.
    static JavaCommand RunCommand(const QString& mainClassPath,
                                  const JavaRunSettings& settings = {});
    // appletviewer with the page's name in its folder.
    static JavaCommand AppletCommand(const QString& pagePath);

    // Where the compiler puts a source's class file: beside it, under its name.
    static QString ClassFilePath(const QString& sourcePath);
    // A source javac compiles: a ".java" file, the extension in any case. Every
    // question of whether a file is a Java source comes here.
    static bool IsJavaSource(const QString& path);

    // The toolchain's questions: IsJavaSource; javac's messages "name:line: text" (an
    // error or a warning when the line is javac's form, "path/Name.java:12: error:
    // text"), their column from the caret line under the source line javac prints.
    bool IsSource(const QString& path) const override { return IsJavaSource(path); }
    std::optional<MessageRecord> ReadMessage(QStringView line) const override;
    int FollowingLines() const override { return 2; }
    std::optional<int> MessageColumn(const MessageRecord& message,
                                     const QList<QStringView>& following) const override;

    // The output pane's text for a program that is not there or cannot be started:
    // string 104, then where the program was looked for and how to get it.
    static QString MissingToolMessage(JavaTool tool);

    // Starts the compile of command with its output and errors written to nOutputFd:
    // by the warm compiler of the command's folder when it can compile as this javac
    // does, else by a javac process. Null when the compiler cannot be started (pError
    // gets the errno value). Call it on the user-interface thread.
    std::unique_ptr<CCompileJob> StartCompile(const JavaCommand& command, int nOutputFd,
                                              int* pError = nullptr);

    // The most of one compile's output that the pane shows (the warm compiler keeps no
    // more of it than that).
    void SetOutputLimit(qint64 nBytes) { m_nOutputLimit = nBytes; }
    qint64 OutputLimit() const { return m_nOutputLimit; }
    // The libraries of the project the build is for: the compiles of CompileCommandFor
    // have them on their class path.
    void SetLibraries(const QStringList& libraries) { m_libraries = libraries; }
    const QStringList& Libraries() const { return m_libraries; }
    JavaCommand CompileCommandFor(const QString& sourcePath) const
    {
        return CompileCommand(sourcePath, ToolPath(JavaTool::Compiler), m_libraries);
    }

    // The warm compiler: on (the default) or off, as the profile says.
    void SetWarmCompilerEnabled(bool bEnabled);
    bool IsWarmCompilerEnabled() const { return m_bWarmEnabled; }
    // Starts the warm compiler for the folder that command compiles in, when it is not
    // running yet, so that the next compile there finds it warm.
    void Prepare(const JavaCommand& command);
    // The same before anyone asked for a compile (a project or a source was opened): the
    // service starts at a lower priority, in the scheduler's batch class (so that it
    // never preempts Vesk or the desktop; a nice value, which cannot be taken back, would
    // slow every later compile on a busy machine), and only when fewer than kMaxServices
    // run, so that it ends none that is in use.
    void PrepareInBackground(const JavaCommand& command);
    // The warm compiler for the folder that command compiles in, started when it is not
    // running; null when command is not one for the warm compiler.
    std::shared_ptr<CCompilerService> WarmService(const JavaCommand& command)
    {
        return ServiceForCommand(command);
    }
    // A new folder for the class files of compiles run ahead of their turn, inside one
    // temporary folder that goes with this object (once no warm compiler runs any more);
    // empty when none can be made.
    QString NewScratchFolder();
    // Removes a folder made by NewScratchFolder on a thread of its own: a folder of
    // many class files takes a while, and the build has ended.
    void DiscardScratchFolder(const QString& folder);
    // The warm compiler running for folder workDir, or null.
    const CCompilerService* ServiceFor(const QString& workDir) const;
    // Ends every warm compiler.
    void EndServices();

    // The jar of the compiler service: $VESK_COMPILER_SERVICE when it is set (empty: none),
    // else beside the program (a build tree) or in its share/vesk folder (installed).
    static QString ServiceJar();
    // How many warm compilers (each for one folder) run at most.
    static constexpr std::size_t kMaxServices = 2;

private:
    // The warm compiler of command's folder, started when there is none; null when this
    // command is not one for the warm compiler.
    std::shared_ptr<CCompilerService> ServiceForCommand(const JavaCommand& command,
                                                        bool bBatch = false);

    bool m_bWarmEnabled = true;
    qint64 m_nOutputLimit = qint64(64) << 20;
    QStringList m_libraries;
    std::unique_ptr<CScratchFolder> m_pScratch;
    int m_nScratchFolders = 0;
    std::thread m_scratchRemover;
    // The most recently used last.
    std::vector<std::shared_ptr<CCompilerService>> m_services;
    // The JDKs (by their java) whose service cannot compile.
    std::set<QString> m_unusableJava;
};

// A file name as the one argument of a program: one that begins with '-' or '@' would
// be read as an option or an argument file, so it is given as "./name".
QString FileArgument(const QString& name);

// The class path for a source root: the root ("." or the folder given), the libraries,
// then $CLASSPATH when it is set.
QString RootClassPath(const QStringList& libraries = {}, const QString& root = QStringLiteral("."));
