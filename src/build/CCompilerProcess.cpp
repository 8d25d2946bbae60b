#include "CCompilerProcess.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

std::unique_ptr<CCompilerProcess> CCompilerProcess::Start(const QString& program,
                                                          const QStringList& args,
                                                          const QString& workDir, int nOutputFd,
                                                          int* pError)
{
    ChildSpec spec;
    spec.program = program;
    spec.args = args;
    spec.workDir = workDir;
    spec.nStdout = nOutputFd;
    spec.nStderr = nOutputFd;
    const pid_t pid = StartChild(spec, pError);
    if (pid < 0)
        return nullptr;
    return std::unique_ptr<CCompilerProcess>(new CCompilerProcess(pid));
}

CCompilerProcess::~CCompilerProcess()
{
    if (!HasEnded())
        Terminate();
    JoinWorker();
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void CCompilerProcess::Terminate()
{
    // The child is not reaped before this object goes, so its id is still its own and
    // its group's. A child that left the group is ended by its own id.
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
}

int CCompilerProcess::Wait()
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    ChildExit exit;
    exit.bSignalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    exit.nCode = info.si_status;
    SetEnded(exit);
    return 0;
}
