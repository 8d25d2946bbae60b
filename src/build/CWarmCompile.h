#pragma once

// A compile by the warm compiler: the request is sent when the job is made, and the
// worker waits for the reply and writes javac's output into the redirect file, so the
// completion reads it as it reads a javac process's. Should the service end without a
// reply (it failed, or its JDK cannot compile in it), the compile is run again as a
// javac process, on the worker thread that then waits for that process.

#include "CCompileJob.h"
#include "CCompilerProcess.h"
#include "CCompilerService.h"
#include "CJavaToolchain.h"

#include <memory>
#include <mutex>

class CWarmCompile : public CCompileJob
{
public:
    // Sends command to pService; null when the service is gone. nOutputLimit is the most
    // of the output that the pane shows.
    static std::unique_ptr<CWarmCompile> Start(std::shared_ptr<CCompilerService> pService,
                                               const JavaCommand& command, int nOutputFd,
                                               qint64 nOutputLimit);
    ~CWarmCompile() override;

    // Ends the service (and a javac process run in its place).
    void Terminate() override;
    int Wait() override;
    pid_t ProcessId() const override;

    // Whether the compile was run as a javac process after all.
    bool RanAsProcess() const { return m_bRanAsProcess; }
    // What the compile read and wrote, once it has ended.
    const CompileFacts& Facts() const { return m_facts; }
    std::optional<std::vector<WrittenClass>> WrittenClasses() const override;

private:
    CWarmCompile(std::shared_ptr<CCompilerService> pService, quint64 nId,
                 const JavaCommand& command, int nOutputFd, qint64 nOutputLimit);

    std::shared_ptr<CCompilerService> m_pService;
    quint64 m_nId;
    CompileFacts m_facts;
    JavaCommand m_command;
    int m_nOutputFd;
    qint64 m_nOutputLimit;
    mutable std::mutex m_mutex; // guards m_bTerminated and m_pProcess
    bool m_bTerminated = false;
    std::unique_ptr<CCompilerProcess> m_pProcess;
    std::atomic<bool> m_bRanAsProcess{false};
};
