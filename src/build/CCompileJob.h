#pragma once

// One compile of one source, as the build record holds it: a javac process, or a
// request to the warm compiler. A worker thread waits for it; whoever ends it sets the
// build's flag first. The object goes only after its worker has returned.

#include "ChildProcess.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

// A class file that a compile wrote, and whether there was none of that name before.
struct WrittenClass {
    QString path;
    bool bNew = true;
};

class CCompileJob
{
public:
    CCompileJob() = default;
    // A subclass ends its compile and joins the worker in its own destructor.
    virtual ~CCompileJob();
    CCompileJob(const CCompileJob&) = delete;
    CCompileJob& operator=(const CCompileJob&) = delete;

    // Ends the compile at once. No effect once it has ended.
    virtual void Terminate() = 0;
    // Waits without a time limit for the compile to end; returns 0 then, as a wait that
    // ended with the process does. Called on the worker thread.
    virtual int Wait() = 0;
    // Ends the compile on the calling thread when that takes no waiting (nothing is left
    // to run); true then, and Wait returns at once. Otherwise a worker waits for it.
    virtual bool EndsAtOnce() { return false; }
    // The process that compiles (the javac process, or the warm compiler).
    virtual pid_t ProcessId() const = 0;

    // The class files the compile wrote, once it has ended; nothing when they are not
    // known (a javac process does not say).
    virtual std::optional<std::vector<WrittenClass>> WrittenClasses() const { return std::nullopt; }

    // Whether Wait has returned, and then how the compiler ended.
    bool HasEnded() const { return m_bEnded; }
    ChildExit Exit() const { return m_exit; }
    // Once it has ended: how many bytes the compiler wrote in all, when the redirect file
    // holds only the first of them (the warm compiler keeps no more than the pane shows);
    // -1 when the redirect file holds all of its output.
    qint64 OutputLength() const { return m_nOutputLength; }

    // Runs fn on a thread of its own, which this object joins when it goes.
    void RunWorker(std::function<void()> fn);
    // Waits for the worker thread to return.
    void JoinWorker();

protected:
    // Called by Wait when the compile has ended.
    void SetEnded(ChildExit exit);
    // For a job that had another job compile: that job's OutputLength.
    void SetOutputLength(qint64 nLength) { m_nOutputLength = nLength; }
    // Writes a compiler's output where its standard output would have gone.
    static void WriteOutput(int fd, const QByteArray& output);
    // Writes the output of a warm compile, which may be cut: the length is kept.
    void WriteOutput(int fd, const QByteArray& output, qint64 nLength);

private:
    std::atomic<bool> m_bEnded{false};
    ChildExit m_exit;
    qint64 m_nOutputLength = -1;
    std::thread m_worker;
};
