#pragma once

// The compiler of the build in progress, as the build record holds it: a child process
// started without a shell, its standard output and standard error in a given file, its
// standard input empty, in a process group of its own so that ending it also ends what
// it started. The child is reaped only when this object goes, so its process id cannot
// pass to another process while anyone may still terminate it.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <thread>

class CCompilerProcess
{
public:
    // Starts program, looked up on PATH, with args as they are, in workDir, its output
    // and errors written to nOutputFd. Null when it cannot be started (pError gets the
    // errno value).
    static std::unique_ptr<CCompilerProcess> Start(const QString& program, const QStringList& args,
                                                   const QString& workDir, int nOutputFd,
                                                   int* pError = nullptr);
    // Ends the compiler if it still runs, waits for the worker and reaps the child.
    ~CCompilerProcess();
    CCompilerProcess(const CCompilerProcess&) = delete;
    CCompilerProcess& operator=(const CCompilerProcess&) = delete;

    // Ends the compiler and its children at once. Whoever calls this sets the build's
    // flag first. No effect once the compiler has ended.
    void Terminate();
    // Waits without a time limit for the compiler to end; returns 0 then, as a wait that
    // ended with the process does. Called on the worker thread.
    int Wait();
    // Whether Wait has returned.
    bool HasEnded() const { return m_bEnded; }
    pid_t ProcessId() const { return m_pid; }

    // Runs fn on a thread of its own, which this object joins when it goes.
    void RunWorker(std::function<void()> fn);
    // Waits for the worker thread to return.
    void JoinWorker();

private:
    explicit CCompilerProcess(pid_t pid) : m_pid(pid) {}

    pid_t m_pid;
    std::atomic<bool> m_bEnded{false};
    std::thread m_worker;
};
