#pragma once

// Rebuild All at the cost of one compilation: the sources the walk will compile are sent
// to the warm compiler as one compilation, into a folder of its own, and the service says
// of each source what compiling it on its own would load. The walk still goes one file
// after another as it always does; at each file it asks here for that file's compile.
// Which out-of-date sources a javac of that file alone would bring along follows from
// what each of them loads: when the classes they certainly load and those they may load
// bring along the same sources, the class files of those sources are put beside them and
// the compile ends without a word, as javac's would have. Otherwise that file is compiled
// in turn, and only that one.
//
// It answers only for a compilation that printed nothing and ran no annotation
// processor, of sources in one folder and one command, each declaring one top-level
// class named after its file, while no source changes and the walk's rule for a class
// file (whole seconds) says what javac's (milliseconds) does. Otherwise every file is
// compiled in turn.

#include "CCompileJob.h"
#include "CCompilerService.h"
#include "CJavaToolchain.h"
#include "CSpeculativeCompile.h"

#include "framework/FileCheck.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class CBatchBuild
{
public:
    // javaSources: the project's Java sources.
    CBatchBuild(CJavaToolchain& toolchain, const QStringList& javaSources);
    ~CBatchBuild();
    CBatchBuild(const CBatchBuild&) = delete;
    CBatchBuild& operator=(const CBatchBuild&) = delete;

    // Sends the one compilation of sources (the main class first, then the out-of-date
    // sources in the walk's order). False when they cannot be compiled as one.
    bool Start(const QStringList& sources);
    // The compile of source at its turn in the walk; null when it is not one of this
    // compilation's, or the compilation cannot tell (the file is compiled as usual).
    std::unique_ptr<CCompileJob> Take(const QString& source, const JavaCommand& command,
                                      int nOutputFd);
    // Whether the compilation turned out to tell nothing: every further file is
    // compiled as usual.
    bool HasGivenUp() const { return m_bGivenUp; }
    // How many compiles of the walk were answered from the one compilation.
    int Derived() const { return m_nDerived; }

    // Called by a job on its worker thread: puts in place what compiling source on its
    // own writes and says so, or says that it must be compiled in turn.
    bool Answer(const QString& source, std::vector<WrittenClass>* pWritten);
    // The same without waiting: nothing while the reply has still to come.
    std::optional<bool> AnswerAtOnce(const QString& source, std::vector<WrittenClass>* pWritten);
    // The first file's compile of its own sent beside the compilation, when source is
    // that file and it has not been taken; it counts only if nothing was written since.
    std::unique_ptr<CCompileJob> TakeFirstAhead(const QString& source, int nOutputFd);
    // A job was ended (Stop Build): the service goes, a reply not read with it.
    void Stop();
    // From now on every file is compiled in turn.
    void GiveUp() { m_bGivenUp = true; }

private:
    // A source of the project that the compiles can find, and, when the compilation
    // compiled it, what a compile of it alone loads (indices of nodes).
    struct Node {
        QString source;
        QString classFile; // where the walk looks for it
        QString binaryName;
        FileStatus status; // when the compilation was sent
        int nUnit = -1;
    };
    struct Unit {
        int nNode = -1;
        QStringList generated;
        std::vector<int> certain;
        std::vector<int> possible;
    };
    void SendFirstAhead(const QString& source, const JavaCommand& command);
    // Answer with m_mutex held.
    bool AnswerLocked(const QString& source, std::vector<WrittenClass>* pWritten);
    // Waits for the reply and reads it; false when it tells nothing.
    bool ReadReply();
    // Whether a node's source is out of date now (1 or 0), or kNotKnown when it has
    // changed or the walk's rule and javac's disagree on it; looked at once per answer.
    static constexpr signed char kUnknown = -1;
    static constexpr signed char kNotKnown = -2;
    int OutOfDate(int nNode, std::vector<signed char>& known) const;
    // The out-of-date sources (nodes) that compiling the unit of node nFrom alone brings
    // along; nothing when that cannot be told.
    std::optional<std::set<int>> BroughtAlong(int nFrom, std::vector<signed char>& known,
                                              bool bPossible) const;
    bool Commit(const Unit& unit, std::vector<WrittenClass>* pWritten) const;

    CJavaToolchain& m_toolchain;
    QStringList m_javaSources;
    std::vector<Node> m_nodes;
    std::map<QString, int> m_nodeBySource;
    std::shared_ptr<CCompilerService> m_pService;
    quint64 m_nId = 0;
    QString m_strOutDir;
    QString m_strWorkDir;

    std::optional<CSpeculativeCompile::Ahead> m_first;
    BuildWrites m_firstWrites; // none: the sources as the compilation was sent
    QString m_strFirstOutDir;

    std::mutex m_mutex; // one answer at a time
    bool m_bReplyRead = false;
    std::vector<Unit> m_units;
    std::atomic<bool> m_bGivenUp{false};
    std::atomic<int> m_nDerived{0};
};

// A compile of the walk answered by the one compilation, or compiled in turn by the
// warm compiler (or a javac process) when it cannot be.
class CBatchCompile : public CCompileJob
{
public:
    CBatchCompile(CBatchBuild& batch, QString source, JavaCommand command,
                  std::shared_ptr<CCompilerService> pService, int nOutputFd, qint64 nOutputLimit);
    ~CBatchCompile() override;

    void Terminate() override;
    bool EndsAtOnce() override;
    int Wait() override;
    pid_t ProcessId() const override;
    std::optional<std::vector<WrittenClass>> WrittenClasses() const override;
    bool WasDerived() const { return m_bDerived; }

private:
    CBatchBuild& m_batch;
    QString m_strSource;
    JavaCommand m_command;
    std::shared_ptr<CCompilerService> m_pService;
    int m_nOutputFd;
    qint64 m_nOutputLimit;
    mutable std::mutex m_mutex; // guards m_bTerminated and m_pInTurn
    bool m_bTerminated = false;
    std::unique_ptr<CCompileJob> m_pInTurn;
    std::optional<std::vector<WrittenClass>> m_written;
    std::atomic<bool> m_bDerived{false};
    bool m_bAnswered = false; // by EndsAtOnce: compiled in turn
};
