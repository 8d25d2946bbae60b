#pragma once

// The build: the Compile of one file, Rebuild All's walk over the project's files, the
// completion of each compile, and stopping. It reaches the main window only through its
// host, and the development kit only through its toolchain. The compile in progress
// belongs to this object: when it goes, a running compiler is ended and its worker
// posts to no one.

#include "BuildSteps.h"
#include "CJavaToolchain.h"

#include "framework/CStringList.h"
#include "framework/Types.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class CBatchBuild;
class CCompileJob;
class CDravoltView;
class CSpeculation;
class IBuildHost;
struct ErrorLine;

// A line of a source that a compile reported on, 0-based.
struct MessageMark {
    int nLine = 0;
    bool bWarning = false;

    bool operator==(const MessageMark&) const = default;
};

class CBuildEngine
{
public:
    explicit CBuildEngine(IBuildHost& host);
    ~CBuildEngine();
    CBuildEngine(const CBuildEngine&) = delete;
    CBuildEngine& operator=(const CBuildEngine&) = delete;

    CJavaToolchain& Toolchain() { return m_toolchain; }
    IBuildHost& Host() { return m_host; }

    // Compiles the source at path, already saved: empties and shows the output pane,
    // starts the compiler and appends the progress line. False (with its line in the
    // pane) when the compile could not be started.
    bool Compile(const QString& path);
    // Rebuild All: a fresh start with a null position, or the walk resumed at pos.
    void RebuildAll(POSITION pos);
    // The handlers of WM_BUILD_FINISHED and WM_BUILD_NEXT.
    LRESULT OnBuildFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnBuildNext(WPARAM wParam, LPARAM lParam);
    // Stop Build.
    void Stop();
    // Starts the warm compilers for the folders of sources (Java sources that may be
    // compiled soon, the likeliest first) in the background, so that the first compile
    // there is warm; nothing while a build runs or with the warm compiler off.
    void PrepareCompilers(const QStringList& sources);

    // The most of one compiler's output that the pane shows; the rest is cut, and the
    // pane says where and how much there was.
    static constexpr qint64 kDefaultOutputLimit = qint64(64) << 20;
    void SetOutputLimit(qint64 nBytes)
    {
        m_nOutputLimit = nBytes;
        m_toolchain.SetOutputLimit(nBytes);
    }
    qint64 GetOutputLimit() const { return m_nOutputLimit; }
    // The user confirmed closing the main window during a build: the compiler is ended,
    // and the window is closed when its end has been reported.
    void StopForClose();

    // Error navigation: the editor of the source that a message names, opened when it is
    // not open; null when there is none. The message's folder is that of the compile that
    // printed it, empty for a line that no compile printed.
    CDravoltView* OpenMessageFile(const MessageRecord& message);
    // The lines of the source at path that the last compile to report on it named; they
    // stay marked in its editors until the next compile of that source.
    std::vector<MessageMark> MarksFor(const QString& path) const;
    // How many compiles of the last Rebuild All counted as run ahead of their turn.
    int CompilesTakenAhead() const { return m_nTakenAhead; }
    // How many compiles of the last Rebuild All were answered from its one compilation
    // of all the files it had to compile.
    int CompilesDerived() const { return m_nDerived; }

private:
    // The open project's libraries go on the class path of the compiles that follow.
    void TakeProjectLibraries();
    bool StartCompile(const QString& path, const QString& displayText, const NextFile& next,
                      bool bFreshPane);
    // The compiler's output, read back from the redirect file into the pane. False when
    // it could not be shown.
    bool ShowCompilerOutput(WPARAM wParam);
    // Appends the first nBytes of the redirect file as the compiler's messages, in pieces
    // of whole lines. False when the file cannot be read.
    using FoundMarks = std::map<QString, std::vector<MessageMark>>;
    bool AppendCompilerBytes(qint64 nBytes, FoundMarks* pFound);
    void ReleaseCompiler();
    void EndBuild();
    // After a compile: the marks of the sources its messages name, and of the source it
    // compiled, are replaced by the ones of its output.
    void MarkMessages();
    // The marks of the messages the pane read from a piece of output, and their taking
    // the place of the old marks of the files they name.
    void CollectMarks(const std::vector<MessageRecord>& messages, FoundMarks& found);
    void ApplyFoundMarks(FoundMarks& found);
    void ApplyMarks(const QString& path);
    QString LocateFile(const QString& filePart, const QString& workDir);

    IBuildHost& m_host;
    CJavaToolchain m_toolchain;
    // Rebuild All's one compilation, and its compiles sent ahead (once that compilation
    // has told nothing, those not compiled by then); they go before the toolchain.
    std::unique_ptr<CBatchBuild> m_pBatch;
    QStringList m_toSendAhead;
    std::unique_ptr<CSpeculation> m_pSpeculation;
    std::unique_ptr<CCompileJob> m_pJob;
    // The folder of the compile in progress, where its messages' file names start.
    QString m_strWorkDir;
    // The source of the compile in progress, and its command.
    QString m_strSource;
    JavaCommand m_command;
    std::map<QString, std::vector<MessageMark>> m_marks;
    // Rebuild All's progress: the files compiled so far and the files to compile as the
    // fresh start counted them.
    int m_nCompiled = 0;
    int m_nToCompile = 0;
    int m_nTakenAhead = 0;
    int m_nDerived = 0;
    qint64 m_nOutputLimit = kDefaultOutputLimit;
};
