#include "CCompileJob.h"

#include "framework/WriteAll.h"

#include <cerrno>
#include <unistd.h>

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
    // A thread that joins itself fails with an exception, so a call from the worker skips the
    // join.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CCompileJob::SetEnded(ChildExit exit)
{
    m_exit = exit;
    // Set after m_exit, so whoever sees true can read the finished exit.
    m_bEnded = true;
}

void CCompileJob::WriteOutput(int fd, const QByteArray& output, qint64 nLength)
{
    WriteOutput(fd, output);
    m_nOutputLength = nLength > output.size() ? nLength : -1;
}

void CCompileJob::WriteOutput(int fd, const QByteArray& output)
{
    WriteAll(fd, output.constData(), output.size());
}
