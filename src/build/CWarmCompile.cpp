#include "CWarmCompile.h"

#include "CCompilerService.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

std::unique_ptr<CWarmCompile> CWarmCompile::Start(std::shared_ptr<CCompilerService> pService,
                                                  const JavaCommand& command, int nOutputFd,
                                                  qint64 nOutputLimit)
{
    const std::optional<quint64> nId =
        pService->Send(command.args, CCompilerService::OutputBound(nOutputLimit));
    if (!nId)
        return nullptr;
    return std::unique_ptr<CWarmCompile>(
        new CWarmCompile(std::move(pService), *nId, command, nOutputFd, nOutputLimit));
}

CWarmCompile::CWarmCompile(std::shared_ptr<CCompilerService> pService, quint64 nId,
                           const JavaCommand& command, int nOutputFd, qint64 nOutputLimit)
    : m_pService(std::move(pService)), m_nId(nId), m_command(command), m_nOutputFd(nOutputFd),
      m_nOutputLimit(nOutputLimit)
{
}

std::optional<std::vector<WrittenClass>> CWarmCompile::WrittenClasses() const
{
    // The facts come from the service's reply, so after a run as a process the list of written
    // files is unknown rather than empty.
    if (m_bRanAsProcess || !m_facts.bKnown)
        return std::nullopt;
    std::vector<WrittenClass> written;
    for (const QString& path : m_facts.classesWritten)
        written.push_back({path, true});
    return written;
}

CWarmCompile::~CWarmCompile()
{
    // Terminate comes before the join, since the worker may be blocked on the service or the
    // process.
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
    CompileResult result;
    const CCompilerService::Reply reply = m_pService->ReadResult(m_nId, &result);
    if (reply == CCompilerService::Reply::Result && CCompilerService::NeedsProcess(result.nStatus))
        m_pService->Kill(); // started afresh for the next compile
    else if (reply == CCompilerService::Reply::Result &&
             CCompilerService::ShowsAsPane(result, m_nOutputLimit)) {
        m_facts = std::move(result.facts);
        // What javac wrote, where it would have written it.
        WriteOutput(m_nOutputFd, result.output, result.nOutputLength);
        SetEnded(ChildExit{false, result.nStatus});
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
