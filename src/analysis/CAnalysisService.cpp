#include "CAnalysisService.h"

#include "AnalysisProtocol.h"
#include "build/CJavaToolchain.h"
#include "build/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
qint64 ResidentBytes(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() < 2 ? 0 : fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
}
} // namespace

// The child and its two threads: the writer takes the requests queued, the reader the
// replies, which it hands to the service object's thread.
struct CAnalysisService::Channel {
    pid_t pid = -1;
    int nRequests = -1;
    int nReplies = -1;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> queue;
    bool bClosing = false;
    std::thread writer;
    std::thread reader;

    ~Channel()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            bClosing = true;
        }
        wake.notify_all();
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        if (writer.joinable())
            writer.join();
        if (reader.joinable())
            reader.join();
        ::close(nRequests);
        ::close(nReplies);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    void Write()
    {
        // A service that has ended must not end Vesk with SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (;;) {
            QByteArray bytes;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return bClosing || !queue.empty(); });
                if (bClosing)
                    return;
                bytes = std::move(queue.front());
                queue.pop_front();
            }
            const char* pData = bytes.constData();
            qint64 nLeft = bytes.size();
            while (nLeft > 0) {
                const ssize_t n = ::write(nRequests, pData, static_cast<size_t>(nLeft));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                pData += n;
                nLeft -= n;
            }
        }
    }

    QByteArray pending;
    bool ReadLine(QByteArray* pLine)
    {
        for (;;) {
            const qsizetype nl = pending.indexOf('\n');
            if (nl >= 0) {
                *pLine = pending.left(nl);
                pending.remove(0, nl + 1);
                return true;
            }
            if (!Fill())
                return false;
        }
    }
    bool ReadExactly(qint64 nLength, QByteArray* pBytes)
    {
        while (pending.size() < nLength) {
            if (!Fill())
                return false;
        }
        *pBytes = pending.left(nLength);
        pending.remove(0, nLength);
        return true;
    }
    bool Fill()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(nReplies, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            pending.append(buffer, n);
            return true;
        }
    }
};

QString CAnalysisService::ServiceJar()
{
    if (qEnvironmentVariableIsSet("VESK_ANALYSIS_SERVICE"))
        return qEnvironmentVariable("VESK_ANALYSIS_SERVICE");
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/vesk-analysis.jar"),
                                     dir + QStringLiteral("/../share/vesk/vesk-analysis.jar")}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

CAnalysisService::Setup CAnalysisService::DefaultSetup()
{
    Setup setup;
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (!javac.isEmpty()) {
        const QFileInfo java(QFileInfo(QFileInfo(javac).canonicalFilePath()).absolutePath() +
                             QStringLiteral("/java"));
        if (java.isFile() && java.isExecutable())
            setup.java = java.absoluteFilePath();
    }
    setup.jar = ServiceJar();
    return setup;
}

CAnalysisService::CAnalysisService(QObject* pParent) : QObject(pParent), m_setup(DefaultSetup()) {}

CAnalysisService::~CAnalysisService()
{
    m_pChannel.reset();
}

void CAnalysisService::SetSetup(const Setup& setup)
{
    if (setup == m_setup)
        return;
    Stop();
    m_setup = setup;
}

bool CAnalysisService::IsRunning() const
{
    return m_pChannel != nullptr;
}

pid_t CAnalysisService::ProcessId() const
{
    return m_pChannel ? m_pChannel->pid : -1;
}

bool CAnalysisService::EnsureStarted(bool bBatch)
{
    if (m_pChannel)
        return true;
    if (m_setup.java.isEmpty() || m_setup.jar.isEmpty())
        return false;
    int requests[2];
    int replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return false;
    }
    ChildSpec spec;
    spec.program = m_setup.java;
    // A heap well below the bound on the whole process; the serial collector keeps
    // what the JVM holds close to what it uses.
    spec.args << QStringLiteral("-Xmx640m") << QStringLiteral("-XX:+UseSerialGC")
              << QStringLiteral("-XX:-UsePerfData")
              << QStringLiteral("--add-exports=jdk.compiler/com.sun.tools.javac.api=ALL-UNNAMED")
              << QStringLiteral("--add-exports=jdk.compiler/com.sun.tools.javac.util=ALL-UNNAMED")
              << QStringLiteral("--add-exports=jdk.compiler/com.sun.tools.javac.code=ALL-UNNAMED")
              << QStringLiteral("-cp") << m_setup.jar << QStringLiteral("AnalysisService");
    spec.nStdin = requests[0];
    spec.nStdout = replies[1];
    spec.bBatch = bBatch;
    spec.removeFromEnvironment << QStringLiteral("JDK_JAVA_OPTIONS")
                               << QStringLiteral("JAVA_TOOL_OPTIONS")
                               << QStringLiteral("_JAVA_OPTIONS");
    int nError = 0;
    const pid_t pid = StartChild(spec, &nError);
    ::close(requests[0]);
    ::close(replies[1]);
    if (pid < 0) {
        ::close(requests[1]);
        ::close(replies[0]);
        return false;
    }
    m_pChannel = std::make_unique<Channel>();
    Channel* pChannel = m_pChannel.get();
    pChannel->pid = pid;
    pChannel->nRequests = requests[1];
    pChannel->nReplies = replies[0];
    const quint64 nGeneration = ++m_nGeneration;
    pChannel->writer = std::thread([pChannel] { pChannel->Write(); });
    pChannel->reader = std::thread([pChannel, nGeneration, this] {
        auto gone = [&] {
            QMetaObject::invokeMethod(
                this, [this, nGeneration] { OnGone(nGeneration); }, Qt::QueuedConnection);
        };
        QByteArray line;
        if (!pChannel->ReadLine(&line) || line != "ready")
            return gone();
        for (;;) {
            if (!pChannel->ReadLine(&line))
                return gone();
            const QList<QByteArray> fields = line.split(' ');
            bool bId = false;
            bool bLength = false;
            const quint64 nId = fields.value(1).toULongLong(&bId);
            const qint64 nLength = fields.value(3).toLongLong(&bLength);
            QByteArray payload;
            if (fields.size() != 4 || fields[0] != "reply" || !bId || !bLength || nLength < 0 ||
                !pChannel->ReadExactly(nLength, &payload))
                return gone();
            AnalysisReply reply;
            reply.status = fields[2] == "ok"        ? AnalysisReply::Status::Ok
                           : fields[2] == "dropped" ? AnalysisReply::Status::Dropped
                                                    : AnalysisReply::Status::Failed;
            reply.records = AnalysisProtocol::ParseRecords(payload);
            const bool bTooLarge = ResidentBytes(pChannel->pid) > kMaxResidentBytes;
            QMetaObject::invokeMethod(
                this,
                [this, nGeneration, nId, reply = std::move(reply)]() mutable {
                    OnReply(nGeneration, nId, std::move(reply));
                },
                Qt::QueuedConnection);
            if (bTooLarge)
                return gone();
        }
    });
    emit Started();
    return true;
}

void CAnalysisService::Send(const QByteArray& bytes)
{
    {
        const std::lock_guard<std::mutex> lock(m_pChannel->mutex);
        m_pChannel->queue.push_back(bytes);
    }
    m_pChannel->wake.notify_all();
}

quint64 CAnalysisService::Request(const QByteArray& verb, const QStringList& fields,
                                  Callback callback)
{
    if (!EnsureStarted())
        return 0;
    const quint64 nId = m_nNextId++;
    m_callbacks[nId] = std::move(callback);
    Send(AnalysisProtocol::EncodeRequest(verb, nId, fields));
    return nId;
}

void CAnalysisService::Cancel(quint64 nId)
{
    m_callbacks.erase(nId);
}

void CAnalysisService::SendText(const QString& path, const QString& text)
{
    if (EnsureStarted())
        Send(AnalysisProtocol::EncodeRequest("text", 0, {path, text}));
}

void CAnalysisService::StartInBackground()
{
    EnsureStarted(true);
}

void CAnalysisService::Forget(const QString& path)
{
    if (m_pChannel)
        Send(AnalysisProtocol::EncodeRequest("forget", 0, {path}));
}

void CAnalysisService::OnReply(quint64 nGeneration, quint64 nId, AnalysisReply reply)
{
    if (nGeneration != m_nGeneration)
        return;
    const auto it = m_callbacks.find(nId);
    if (it == m_callbacks.end())
        return;
    Callback callback = std::move(it->second);
    m_callbacks.erase(it);
    if (callback)
        callback(reply);
}

void CAnalysisService::OnGone(quint64 nGeneration)
{
    if (nGeneration == m_nGeneration)
        Stop();
}

void CAnalysisService::Stop()
{
    m_pChannel.reset();
    ++m_nGeneration;
    std::map<quint64, Callback> waiting;
    waiting.swap(m_callbacks);
    const AnalysisReply gone;
    for (auto& [nId, callback] : waiting) {
        if (callback)
            callback(gone);
    }
}
