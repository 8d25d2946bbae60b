#include "CWarmCompile.h"

#include "CCompilerService.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

std::unique_ptr<CWarmCompile> CWarmCompile::Start(std::shared_ptr<CCompilerService> pService,
                                                  const JavaCommand& command, int nOutputFd)
{
    if (!pService->Send(command.args))
        return nullptr;
    return std::unique_ptr<CWarmCompile>(new CWarmCompile(std::move(pService), command, nOutputFd));
}

CWarmCompile::CWarmCompile(std::shared_ptr<CCompilerService> pService, const JavaCommand& command,
                           int nOutputFd)
    : m_pService(std::move(pService)), m_command(command), m_nOutputFd(nOutputFd)
{
}

CWarmCompile::~CWarmCompile()
{
    if (!HasEnded())
        Terminate();
    JoinWorker();
}

void CWarmCompile::Terminate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bTerminated = true;
    m_pService->Kill();
    if (m_pProcess)
        m_pProcess->Terminate();
}

pid_t CWarmCompile::ProcessId() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pProcess ? m_pProcess->ProcessId() : m_pService->ProcessId();
}

int CWarmCompile::Wait()
{
    int nStatus = 0;
    QByteArray output;
    if (m_pService->ReadResult(&nStatus, &output) == CCompilerService::Reply::Result) {
        // What javac wrote, where it would have written it.
        const char* pData = output.constData();
        qint64 nLeft = output.size();
        while (nLeft > 0) {
            const ssize_t n = ::write(m_nOutputFd, pData, static_cast<size_t>(nLeft));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            pData += n;
            nLeft -= n;
        }
        SetEnded(ChildExit{false, nStatus});
        return 0;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bTerminated) {
            // This thread waits for the process, so the process may be started here.
            m_pProcess = CCompilerProcess::Start(m_command.program, m_command.args,
                                                 m_command.workDir, m_nOutputFd);
            m_bRanAsProcess = m_pProcess != nullptr;
        }
    }
    if (!m_pProcess) {
        SetEnded(ChildExit{true, SIGKILL});
        return 0;
    }
    m_pProcess->Wait();
    SetEnded(m_pProcess->Exit());
    return 0;
}
