#pragma once

// Starting a program of the development kit as a child that never outlives Vesk: it
// runs in a process group of its own (so that ending the group ends whatever it
// started) and gets SIGKILL when Vesk ends, however Vesk ends. No shell sees its
// arguments.

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

struct ChildSpec {
    QString program; // a path, or a name looked up on PATH
    QStringList args;
    QString workDir; // empty: this process's working directory
    int nStdin = -1; // -1: /dev/null
    int nStdout = -1;
    int nStderr = -1;
    // Names of environment variables the child does not get.
    QStringList removeFromEnvironment;
    // The child's whole environment ("NAME=value" each) instead of this process's.
    std::optional<QStringList> environment;
    // The child runs in the scheduler's batch class: its share of the processors is
    // Vesk's, but it never preempts a task that wakes up (Vesk's own, the desktop's).
    bool bBatch = false;
};

// The child's process id, or -1 with *pError set to the errno value of what failed
// (the program not found, the folder not there, ...). The parent-death signal is tied
// to the thread that starts the child: start children from a thread that lives as long
// as they may (the user-interface thread, or the thread that waits for the child).
pid_t StartChild(const ChildSpec& spec, int* pError);

// A child whose standard streams named in the mask are pipes of its own: this process's
// ends of them (close-on-exec, -1 for a stream that is not piped), and the child's id, -1
// with *pError set when a pipe or the child could not be made (nothing is left open).
// The other streams are spec's.
enum ChildStream { kChildInput = 1, kChildOutput = 2, kChildError = 4 };
struct PipedChild {
    pid_t pid = -1;
    int nInput = -1;  // to write the child's standard input
    int nOutput = -1; // to read its standard output
    int nError = -1;  // to read its standard error
};
PipedChild StartPipedChild(ChildSpec spec, int nStreams, int* pError);

// How a child ended.
struct ChildExit {
    bool bSignalled = false; // ended by a signal rather than by exiting
    int nCode = 0;           // the exit status, or the signal's number
};
