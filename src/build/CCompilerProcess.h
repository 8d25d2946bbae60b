#pragma once

// A compile by a javac process of its own: started without a shell, its standard output
// and standard error in a given file, its standard input empty, in a process group of
// its own so that ending it also ends what it started, and ended with Vesk. The child is
// reaped only when this object goes, so its process id cannot pass to another process
// while anyone may still terminate it.

#include "CCompileJob.h"

#include <QString>
#include <QStringList>

#include <memory>

class CCompilerProcess : public CCompileJob
{
public:
    // Starts program (a path, or a name looked up on PATH) with args as they are, in
    // workDir, its output and errors written to nOutputFd. Null when it cannot be
    // started (pError gets the errno value).
    static std::unique_ptr<CCompilerProcess> Start(const QString& program, const QStringList& args,
                                                   const QString& workDir, int nOutputFd,
                                                   int* pError = nullptr);
    // Ends the compiler if it still runs, waits for the worker and reaps the child.
    ~CCompilerProcess() override;

    void Terminate() override;
    int Wait() override;
    pid_t ProcessId() const override { return m_pid; }

private:
    explicit CCompilerProcess(pid_t pid) : m_pid(pid) {}

    pid_t m_pid;
};
