#include "ChildProcess.h"

#include "framework/FileSystemName.h"

#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// In the child between fork and exec only async-signal-safe calls are made: on a
// failure the errno value goes to the parent through the pipe, and the child ends.
[[noreturn]] void FailInChild(int nPipe)
{
    const int nError = errno;
    [[maybe_unused]] const ssize_t n = ::write(nPipe, &nError, sizeof nError);
    ::_exit(127);
}

bool MoveTo(int fd, int target)
{
    if (fd == target) {
        // Keep it across exec: it was opened with close-on-exec.
        const int flags = ::fcntl(fd, F_GETFD);
        return flags >= 0 && ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
    }
    return ::dup2(fd, target) >= 0;
}
} // namespace

pid_t StartChild(const ChildSpec& spec, int* pError)
{
    auto fail = [pError](int nError) {
        if (pError)
            *pError = nError;
        return pid_t(-1);
    };
    QString path = spec.program;
    if (!path.contains(u'/'))
        path = QStandardPaths::findExecutable(spec.program);
    if (path.isEmpty())
        return fail(ENOENT);

    // Everything the child needs is made before the fork.
    const QByteArray program = EncodeFileName(path);
    const QByteArray dir = EncodeFileName(spec.workDir);
    std::vector<QByteArray> argBytes{EncodeFileName(spec.program)};
    for (const QString& arg : spec.args)
        argBytes.push_back(EncodeFileName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> given;
    if (spec.environment) {
        for (const QString& entry : *spec.environment)
            given.push_back(entry.toLocal8Bit());
    }
    std::vector<char*> source;
    if (spec.environment) {
        for (QByteArray& entry : given)
            source.push_back(entry.data());
    } else {
        for (char** pp = environ; *pp; ++pp)
            source.push_back(*pp);
    }
    std::vector<char*> envp;
    for (char* pEntry : source) {
        const QByteArrayView entry(pEntry);
        bool bRemoved = false;
        for (const QString& name : spec.removeFromEnvironment)
            bRemoved = bRemoved || entry.startsWith(name.toLocal8Bit() + '=');
        if (!bRemoved)
            envp.push_back(pEntry);
    }
    envp.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(errno);
    const int nNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nNull < 0) {
        const int nError = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(nError);
    }
    const int nIn = spec.nStdin >= 0 ? spec.nStdin : nNull;
    const int nOut = spec.nStdout >= 0 ? spec.nStdout : nNull;
    const int nErr = spec.nStderr >= 0 ? spec.nStderr : nNull;
    const pid_t parent = ::getpid();
    const bool bBatch = spec.bBatch;

    // No handler of ours may run in the child before exec.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::setpgid(0, 0);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            FailInChild(report[1]);
        // Vesk may have ended before the signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
        // The three descriptors may be the same, or already in place.
        const int in = nIn < 3 ? ::fcntl(nIn, F_DUPFD_CLOEXEC, 3) : nIn;
        const int out = nOut < 3 ? ::fcntl(nOut, F_DUPFD_CLOEXEC, 3) : nOut;
        const int err = nErr < 3 ? ::fcntl(nErr, F_DUPFD_CLOEXEC, 3) : nErr;
        if (in < 0 || out < 0 || err < 0 || !MoveTo(in, STDIN_FILENO) ||
            !MoveTo(out, STDOUT_FILENO) || !MoveTo(err, STDERR_FILENO))
            FailInChild(report[1]);
        if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
            FailInChild(report[1]);
        // A class that cannot be had leaves the child in Vesk's.
        if (bBatch) {
            const sched_param param{};
            ::sched_setscheduler(0, SCHED_BATCH, &param);
        }
        // Signals as a freshly started program expects them.
        struct sigaction dfl {
        };
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.constData(), argv.data(), envp.data());
        FailInChild(report[1]);
    }
    const int nForkError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(report[1]);
    ::close(nNull);
    if (pid < 0) {
        ::close(report[0]);
        return fail(nForkError);
    }
    int nChildError = 0;
    ssize_t n;
    while ((n = ::read(report[0], &nChildError, sizeof nChildError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n > 0) {
        // The child has ended without running the program: reap it here.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return fail(nChildError != 0 ? nChildError : ENOEXEC);
    }
    return pid;
}

PipedChild StartPipedChild(ChildSpec spec, int nStreams, int* pError)
{
    // Per stream: the pipe, this process's end and the child's.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const int streams[3] = {kChildInput, kChildOutput, kChildError};
    auto closeAll = [&pipes] {
        for (auto& pipe : pipes) {
            for (int& fd : pipe) {
                if (fd >= 0)
                    ::close(fd);
                fd = -1;
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        if ((nStreams & streams[i]) && ::pipe2(pipes[i], O_CLOEXEC) != 0) {
            const int nError = errno;
            closeAll();
            if (pError)
                *pError = nError;
            return {};
        }
    }
    // The input's reading end and the outputs' writing ends are the child's.
    if (nStreams & kChildInput)
        spec.nStdin = pipes[0][0];
    if (nStreams & kChildOutput)
        spec.nStdout = pipes[1][1];
    if (nStreams & kChildError)
        spec.nStderr = pipes[2][1];
    const pid_t pid = StartChild(spec, pError);
    for (int* pChildEnd : {&pipes[0][0], &pipes[1][1], &pipes[2][1]}) {
        if (*pChildEnd >= 0)
            ::close(*pChildEnd);
        *pChildEnd = -1;
    }
    if (pid < 0) {
        closeAll();
        return {};
    }
    return PipedChild{pid, pipes[0][1], pipes[1][0], pipes[2][0]};
}
