#pragma once

// A compile of Rebuild All that the warm compiler ran ahead of its turn, side by side
// with others, its class files put in a folder of its own. At its turn it counts only if
// javac would have done the same then: the compile parsed no source but its own, read no
// class file that an earlier compile of this build wrote, and uses no name of a class that
// an earlier compile made; its source is as it was. Then its class files go beside the
// source and its output to the redirect file, as a compile in turn would have left them.
// Otherwise the source is compiled again now, in turn.

#include "CCompileJob.h"
#include "CCompilerProcess.h"
#include "CCompilerService.h"
#include "CJavaToolchain.h"

#include "framework/FileCheck.h"

#include <memory>
#include <mutex>
#include <set>

// What the compiles of a build before this one wrote.
struct BuildWrites {
    std::set<QString> classFiles; // canonical paths
    std::set<QString> newNames;   // simple names of classes that were not there before
    bool bUnknown = false;        // a compile wrote what nobody knows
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
    };

    // before: what the earlier compiles of the build wrote; it does not change while
    // this compile runs.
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
    bool Commit(std::vector<WrittenClass>* pWritten) const;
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
