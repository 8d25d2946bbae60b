#pragma once

// A compile of Rebuild All that the warm compiler ran ahead of its turn, side by side
// with others, its class files put in a folder of its own. At its turn it counts only if
// javac would have done the same then: since it was sent, no compile of this build wrote
// a class file it read or one of a name it may have looked up (a name its sources use,
// a class it parsed or read), and no source it parsed has changed. Then its class files
// go where javac would have put them, beside their sources, and its output to the
// redirect file, as a compile in turn would have left them. Otherwise the source is
// compiled again now, in turn.

#include "CCompileJob.h"
#include "CCompilerProcess.h"
#include "CCompilerService.h"
#include "CJavaToolchain.h"

#include "framework/FileCheck.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// What the compiles of a build wrote, one after another, and the sources as the build
// found them.
struct BuildWrites {
    struct Write {
        QString path;          // canonical
        QString name;          // the simple name of its class ("Outer" for Outer$Inner)
        bool bUnknown = false; // a compile wrote what nobody knows
    };
    std::vector<Write> log;
    std::optional<std::size_t> nLastUnknown; // in log
    std::map<QString, FileStatus> sources;   // canonical path: status

    // The simple name of a class file's class: "Outer" for Outer$Inner.class.
    static QString ClassName(const QString& classFile);
};

class CSpeculativeCompile : public CCompileJob
{
public:
    struct Ahead {
        QString source;
        JavaCommand command;
        std::shared_ptr<CCompilerService> pService;
        quint64 nId = 0;
        QString outDir;          // the folder its class files went to
        FileStatus status;       // its source when it was sent
        qint64 nOutputLimit = 0; // the most of its output the pane shows
        std::size_t nSince = 0;  // the writes of the build logged when it was sent
    };

    // before: what the compiles of the build wrote; it does not change while this
    // compile runs.
    CSpeculativeCompile(Ahead ahead, const BuildWrites& before, int nOutputFd);
    ~CSpeculativeCompile() override;

    void Terminate() override;
    int Wait() override;
    pid_t ProcessId() const override;
    std::optional<std::vector<WrittenClass>> WrittenClasses() const override;

    // Whether the compile run ahead counted (false: compiled again in turn).
    bool CountedAsAhead() const { return m_bCounted; }

private:
    bool StillValid(const CompileFacts& facts) const;
    bool Commit(const CompileFacts& facts, std::vector<WrittenClass>* pWritten) const;
    // The compile in turn, when the one run ahead does not count.
    void CompileInTurn();

    Ahead m_ahead;
    const BuildWrites& m_before;
    int m_nOutputFd;
    mutable std::mutex m_mutex; // guards m_bTerminated and m_pProcess
    bool m_bTerminated = false;
    std::unique_ptr<CCompilerProcess> m_pProcess;
    std::optional<std::vector<WrittenClass>> m_written;
    std::atomic<bool> m_bCounted{false};
};
