#include "CCompileJob.h"

CCompileJob::~CCompileJob()
{
    JoinWorker();
}

void CCompileJob::RunWorker(std::function<void()> fn)
{
    m_worker = std::thread(std::move(fn));
}

void CCompileJob::JoinWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CCompileJob::SetEnded(ChildExit exit)
{
    m_exit = exit;
    m_bEnded = true;
}
