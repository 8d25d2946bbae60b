#include "CConsoleProcess.h"

#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A write to a program that has closed its input must not end Vesk with SIGPIPE: the
// signal is held back on this thread for the write and taken back after it.
ssize_t WriteHoldingPipeSignal(int fd, const char* pData, size_t nLength)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool bWasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    ssize_t n;
    while ((n = ::write(fd, pData, nLength)) < 0 && errno == EINTR) {
    }
    const int nError = errno;
    if (n < 0 && nError == EPIPE && !bWasPending) {
        const timespec noWait{};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = nError;
    return n;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// How often the end of a program is looked for where the kernel has no pidfd.
constexpr int kExitPollMs = 100;
} // namespace

QString DescribeExit(const ChildExit& exit)
{
    if (!exit.bSignalled)
        return QStringLiteral("exit code %1").arg(exit.nCode);
    const char* pName = ::strsignal(exit.nCode);
    return pName
               ? QStringLiteral("signal %1 (%2)").arg(exit.nCode).arg(QString::fromLocal8Bit(pName))
               : QStringLiteral("signal %1").arg(exit.nCode);
}

std::unique_ptr<CConsoleProcess> CConsoleProcess::Start(const ChildSpec& spec, int* pError)
{
    const PipedChild child =
        StartPipedChild(spec, kChildInput | kChildOutput | kChildError, pError);
    if (child.pid < 0)
        return nullptr;
    for (int fd : {child.nInput, child.nOutput, child.nError})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<CConsoleProcess>(new CConsoleProcess(
        child.pid, child.nInput, child.nOutput, child.nError, OpenPidFd(child.pid)));
}

CConsoleProcess::CConsoleProcess(pid_t pid, int nInput, int nOutput, int nError, int nPidFd)
    : m_pid(pid), m_nInput(nInput), m_nPipes{nOutput, nError}, m_nPidFd(nPidFd)
{
    m_pInputNotifier = new QSocketNotifier(m_nInput, QSocketNotifier::Write, this);
    m_pInputNotifier->setEnabled(false);
    connect(m_pInputNotifier, &QSocketNotifier::activated, this, &CConsoleProcess::WriteInput);
    for (const Stream stream : {Stream::Output, Stream::Error}) {
        const int i = static_cast<int>(stream);
        m_pReadNotifiers[i] = new QSocketNotifier(m_nPipes[i], QSocketNotifier::Read, this);
        connect(m_pReadNotifiers[i], &QSocketNotifier::activated, this,
                [this, stream] { ReadFrom(stream, kReadPerTurn); });
    }
    if (m_nPidFd >= 0) {
        m_pExitNotifier = new QSocketNotifier(m_nPidFd, QSocketNotifier::Read, this);
        connect(m_pExitNotifier, &QSocketNotifier::activated, this, &CConsoleProcess::Reap);
    } else {
        auto* pPoll = new QTimer(this);
        connect(pPoll, &QTimer::timeout, this, &CConsoleProcess::Reap);
        pPoll->start(kExitPollMs);
    }
}

CConsoleProcess::~CConsoleProcess()
{
    if (!m_bReaped) {
        Kill();
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFd(m_nInput);
    CloseFd(m_nPipes[0]);
    CloseFd(m_nPipes[1]);
    CloseFd(m_nPidFd);
}

void CConsoleProcess::Kill()
{
    if (m_bReaped)
        return;
    // Not reaped yet, so the id is still the child's and its group's; a child that left
    // the group is ended by its own id.
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
}

void CConsoleProcess::Write(const QByteArray& bytes)
{
    if (!IsInputOpen() || bytes.isEmpty())
        return;
    m_input += bytes;
    WriteInput();
}

void CConsoleProcess::CloseInput()
{
    m_bCloseInput = true;
    WriteInput();
}

void CConsoleProcess::WriteInput()
{
    while (m_nInput >= 0 && m_nInputDone < m_input.size()) {
        const ssize_t n =
            WriteHoldingPipeSignal(m_nInput, m_input.constData() + m_nInputDone,
                                   static_cast<size_t>(m_input.size() - m_nInputDone));
        if (n < 0 && errno == EAGAIN) {
            m_pInputNotifier->setEnabled(true);
            return;
        }
        if (n <= 0) {
            // The program has closed its input (or ended): what is queued cannot go.
            m_input.clear();
            m_nInputDone = 0;
            m_bCloseInput = true;
            break;
        }
        m_nInputDone += n;
    }
    m_pInputNotifier->setEnabled(false);
    m_input.clear();
    m_nInputDone = 0;
    if (m_bCloseInput && m_nInput >= 0) {
        delete m_pInputNotifier;
        m_pInputNotifier = nullptr;
        CloseFd(m_nInput);
    }
}

void CConsoleProcess::ReadFrom(Stream stream, qint64 nMax)
{
    const int i = static_cast<int>(stream);
    if (m_nPipes[i] < 0)
        return;
    QByteArray bytes;
    constexpr qint64 kPiece = 64 * 1024;
    while (bytes.size() < nMax) {
        const qint64 nOld = bytes.size();
        bytes.resize(nOld + kPiece);
        ssize_t n;
        while ((n = ::read(m_nPipes[i], bytes.data() + nOld, kPiece)) < 0 && errno == EINTR) {
        }
        bytes.resize(nOld + std::max<ssize_t>(n, 0));
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            CloseReading(stream);
            break;
        }
    }
    if (!bytes.isEmpty())
        emit Output(stream, bytes);
}

void CConsoleProcess::CloseReading(Stream stream)
{
    const int i = static_cast<int>(stream);
    delete m_pReadNotifiers[i];
    m_pReadNotifiers[i] = nullptr;
    CloseFd(m_nPipes[i]);
}

void CConsoleProcess::Reap()
{
    if (m_bReaped)
        return;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG) != 0 ||
        info.si_pid == 0)
        return;
    m_bReaped = true;
    m_exit.bSignalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    m_exit.nCode = info.si_status;
    delete m_pExitNotifier;
    m_pExitNotifier = nullptr;
    // What the program wrote before it ended is in the pipes now; a program it started
    // that keeps them open does not hold the end back.
    for (const Stream stream : {Stream::Output, Stream::Error}) {
        ReadFrom(stream, kReadPerTurn);
        CloseReading(stream);
    }
    delete m_pInputNotifier;
    m_pInputNotifier = nullptr;
    CloseFd(m_nInput);
    m_bEnded = true;
    emit Finished(m_exit);
}
