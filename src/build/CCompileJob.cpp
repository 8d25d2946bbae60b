#include "CCompileJob.h"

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
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CCompileJob::SetEnded(ChildExit exit)
{
    m_exit = exit;
    m_bEnded = true;
}

void CCompileJob::WriteOutput(int fd, const QByteArray& output, qint64 nLength)
{
    WriteOutput(fd, output);
    m_nOutputLength = nLength > output.size() ? nLength : -1;
}

void CCompileJob::WriteOutput(int fd, const QByteArray& output)
{
    const char* pData = output.constData();
    qint64 nLeft = output.size();
    while (nLeft > 0) {
        const ssize_t n = ::write(fd, pData, static_cast<size_t>(nLeft));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pData += n;
        nLeft -= n;
    }
}
