#include "CCompilerProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Frees the spawn attributes and file actions on every way out of Start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};
} // namespace

std::unique_ptr<CCompilerProcess> CCompilerProcess::Start(const QString& program,
                                                          const QStringList& args,
                                                          const QString& workDir, int nOutputFd,
                                                          int* pError)
{
    const QByteArray dir = QFile::encodeName(workDir);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(QFile::encodeName(program));
    for (const QString& arg : args)
        argBytes.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, nOutputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, nOutputFd, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&setup.actions, dir.constData());

    // A group of its own; signals as a freshly started program expects them.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setsigmask(&setup.attr, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attr, &allSignals);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int nError =
        posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
    if (nError != 0) {
        if (pError)
            *pError = nError;
        return nullptr;
    }
    return std::unique_ptr<CCompilerProcess>(new CCompilerProcess(pid));
}

CCompilerProcess::~CCompilerProcess()
{
    if (!m_bEnded)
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
    m_bEnded = true;
    return 0;
}

void CCompilerProcess::RunWorker(std::function<void()> fn)
{
    m_worker = std::thread(std::move(fn));
}

void CCompilerProcess::JoinWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}
