#include "CCompilerService.h"

#include "CServiceArchive.h"
#include "ChildProcess.h"
#include "framework/WriteAll.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Options of the java launcher that javac's launcher does not read.
const char kLauncherOptions[] = "JDK_JAVA_OPTIONS";

// Writes to the service's input. A service that has ended must not end Vesk with
// SIGPIPE: the signal is held back on this thread for the write and taken back after it.
bool WriteToService(int fd, const char* pData, qint64 nLength)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool bWasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const bool bWritten = WriteAll(fd, pData, nLength);
    if (!bWritten && errno == EPIPE && !bWasPending) {
        const timespec noWait{};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return bWritten;
}

// The second field of statm is the resident size in pages: 1000 pages of 4096 bytes give 4096000.
// A process that cannot be read counts as 0, and so as within the bound.
qint64 ResidentBytes(pid_t pid)
{
    const QByteArray statm = [pid] {
        QFile file(QStringLiteral("/proc/%1/statm").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QList<QByteArray> fields = statm.split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE);
}
} // namespace

QByteArrayList ServiceEnvironment()
{
    QByteArrayList entries;
    for (char** pp = environ; *pp; ++pp) {
        const QByteArray entry(*pp);
        if (!entry.startsWith(QByteArray(kLauncherOptions) + '='))
            entries << entry;
    }
    // Sorted so that IsUsable compares the entries themselves and not their order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

CServiceArchive::Service CCompilerService::Archived(const Setup& setup)
{
    CServiceArchive::Service service{QStringLiteral("compiler"),        setup.java,   setup.jar, {},
                                     QStringLiteral("CompilerService"), setup.workDir};
    QStringList& args = service.jvmArgs;
    // As javac's own launcher starts its JVM: the class path of $CLASSPATH and the JDK's
    // home, which javac reads.
    if (qEnvironmentVariableIsSet("CLASSPATH"))
        args << QStringLiteral("-Denv.class.path=") + qEnvironmentVariable("CLASSPATH");
    // The parallel collector: compiles run side by side, and each makes much garbage. A
    // heap of its own size: a compile that finds it too small ends abnormally and is
    // compiled again as a javac process (see NeedsProcess).
    args << QStringLiteral("-Dapplication.home=") + setup.jdkHome
         << QStringLiteral("-XX:+UseParallelGC") << QStringLiteral("-Xmx1g");
    // javac's own classes that the service reads what a compile did through.
    for (const char* pszPackage : {"util", "file", "api", "code", "model", "main"})
        args << QStringLiteral("--add-exports=jdk.compiler/com.sun.tools.javac.%1=ALL-UNNAMED")
                    .arg(QLatin1String(pszPackage));
    return service;
}

std::unique_ptr<CCompilerService> CCompilerService::Start(const Setup& setup, int* pError,
                                                          bool bBatch)
{
    const CServiceArchive::Service service = Archived(setup);
    ChildSpec spec;
    spec.program = setup.java;
    spec.args = service.jvmArgs;
    // The classes it loads mapped from an archive of them (made once, in the background).
    spec.args << CServiceArchive::Options(service) << QStringLiteral("-cp") << setup.jar
              << service.mainClass;
    spec.workDir = setup.workDir;
    spec.removeFromEnvironment << QString::fromLatin1(kLauncherOptions);
    spec.bBatch = bBatch;
    const QByteArrayList environment = ServiceEnvironment();
    const PipedChild child = StartPipedChild(spec, kChildInput | kChildOutput, pError);
    if (child.pid < 0)
        return nullptr;
    std::unique_ptr<CCompilerService> pService(
        new CCompilerService(setup, child.pid, child.nInput, child.nOutput));
    pService->m_environment = environment;
    return pService;
}

CCompilerService::CCompilerService(const Setup& setup, pid_t pid, int nRequests, int nReplies)
    : m_setup(setup), m_pid(pid), m_nRequests(nRequests), m_nReplies(nReplies)
{
}

// The kill comes first, as the wait below would otherwise last as long as the service does. No
// thread may still be in ReadResult, which uses the descriptor closed here.
CCompilerService::~CCompilerService()
{
    Kill();
    ::close(m_nRequests);
    ::close(m_nReplies);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool CCompilerService::IsUsable() const
{
    if (m_bGone || m_bUnavailable || m_bTooLarge || m_environment != ServiceEnvironment())
        return false;
    // Ended by itself while waiting for a request (the child is reaped only when this
    // object goes).
    siginfo_t info{};
    // With WNOHANG the call succeeds and leaves si_pid at 0 while the child runs. WNOWAIT leaves
    // an ended child unreaped, so its id is not given to another process.
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

std::optional<quint64> CCompilerService::Send(const QStringList& args, qint64 nOutputBound,
                                              bool bBatch)
{
    if (m_bGone)
        return std::nullopt;
    const quint64 nId = m_nNextId++;
    QByteArray request = (bBatch ? "batch " : "compile ") + QByteArray::number(nId) + ' ' +
                         QByteArray::number(std::clamp<qint64>(nOutputBound, 0, kMaxOutputBound)) +
                         ' ' + QByteArray::number(args.size()) + '\n';
    for (const QString& arg : args) {
        const QByteArray bytes = QFile::encodeName(arg);
        request += QByteArray::number(bytes.size()) + '\n' + bytes + '\n';
    }
    if (!WriteToService(m_nRequests, request.constData(), request.size())) {
        m_bGone = true;
        return std::nullopt;
    }
    return nId;
}

// A reply already kept is dropped now. Otherwise the number is noted, and ReadResult discards the
// reply when it arrives; the lock keeps the two cases from crossing.
void CCompilerService::Abandon(quint64 nId)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_results.erase(nId) == 0)
        m_abandoned.insert(nId);
}

bool CCompilerService::ReadMore()
{
    // The deadline counts from the last byte heard: a service that sends nothing for
    // that long (stopped, or lost in its own collector) is given up.
    const int nDeadline = s_nReplyDeadlineMs;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        pollfd fd{m_nReplies, POLLIN, 0};
        const int nLeft = std::max<qint64>(0, nDeadline - waited.elapsed());
        const int nReady = ::poll(&fd, 1, nLeft);
        if (nReady < 0 && errno == EINTR)
            continue;
        if (nReady == 0 || nReady < 0) {
            if (nReady == 0)
                Kill();
            return false;
        }
        char buffer[65536];
        const ssize_t n = ::read(m_nReplies, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_pending.append(buffer, n);
        return true;
    }
}

bool CCompilerService::ReadLine(QByteArray* pLine)
{
    for (;;) {
        const qsizetype nl = m_pending.indexOf('\n');
        if (nl >= 0) {
            *pLine = m_pending.left(nl);
            m_pending.remove(0, nl + 1);
            return true;
        }
        if (!ReadMore())
            return false;
    }
}

bool CCompilerService::ReadExactly(char* pData, qint64 nLength)
{
    qint64 nDone = 0;
    while (nDone < nLength) {
        if (m_pending.isEmpty() && !ReadMore())
            return false;
        const qint64 nTaken = std::min<qint64>(nLength - nDone, m_pending.size());
        std::copy_n(m_pending.constData(), nTaken, pData + nDone);
        m_pending.remove(0, nTaken);
        nDone += nTaken;
    }
    return true;
}

namespace
{
CompileFacts ParseFacts(const QByteArray& bytes)
{
    CompileFacts facts;
    facts.bKnown = !bytes.isEmpty();
    CompileFacts::Unit* pUnit = nullptr;
    for (const QByteArray& record : bytes.split('\0')) {
        if (record.isEmpty())
            continue;
        const QString value = QString::fromUtf8(record.mid(1));
        if (record[0] == 'U') {
            facts.units.push_back({});
            pUnit = &facts.units.back();
            pUnit->source = value;
            continue;
        }
        if (record[0] == 'Z') {
            facts.bUnitsUnknown = true;
            continue;
        }
        if (pUnit) {
            switch (record[0]) {
            case 'T':
                pUnit->topLevel << value;
                break;
            case 'W':
                pUnit->generated << value;
                break;
            case 'D':
                pUnit->certain << value;
                break;
            case 'M':
                pUnit->possible << value;
                break;
            case 'N':
                pUnit->names << value;
                break;
            default:
                facts.bUnitsUnknown = true;
                break;
            }
            continue;
        }
        switch (record[0]) {
        case 'P':
            facts.parsed << value;
            break;
        case 'C':
            facts.classesRead << value;
            break;
        case 'G':
            facts.classesWritten << value;
            break;
        case 'N':
            facts.names << value;
            break;
        default:
            break;
        }
    }
    return facts;
}
} // namespace

CCompilerService::Reply CCompilerService::ReadResult(quint64 nId, CompileResult* pResult)
{
    // One reader at a time; one that came second finds its reply kept by the first.
    const std::lock_guard<std::mutex> reading(m_readMutex);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (auto it = m_results.find(nId); it != m_results.end()) {
            *pResult = std::move(it->second);
            m_results.erase(it);
            return Reply::Result;
        }
    }
    if (m_bGone)
        return Reply::Gone;
    QByteArray line;
    if (!m_bReady) {
        if (!ReadLine(&line) || line != "ready") {
            if (line.startsWith("unavailable"))
                m_bUnavailable = true;
            m_bGone = true;
            return Reply::Gone;
        }
        m_bReady = true;
    }
    // A reply that is not one leaves the rest unreadable: the service goes.
    auto fail = [this] {
        Kill();
        return Reply::Gone;
    };
    for (;;) {
        if (!ReadLine(&line))
            return fail();
        if (line == "busy")
            continue;
        if (!line.startsWith("result "))
            return fail();
        const QList<QByteArray> fields = line.split(' ');
        bool bId = false;
        bool bStatus = false;
        bool bKept = false;
        bool bLength = false;
        bool bFactsLength = false;
        const quint64 nReplyId = fields.value(1).toULongLong(&bId);
        const int nStatus = fields.value(2).toInt(&bStatus);
        const qint64 nKept = fields.value(3).toLongLong(&bKept);
        const qint64 nLength = fields.value(4).toLongLong(&bLength);
        const qint64 nFactsLength = fields.value(5).toLongLong(&bFactsLength);
        if (fields.size() != 6 || !bId || !bStatus || !bKept || !bLength || !bFactsLength ||
            nKept < 0 || nKept > kMaxOutputBound || nLength < nKept || nFactsLength < 0 ||
            nFactsLength > kMaxOutputBound)
            return fail();
        CompileResult result;
        result.nStatus = nStatus;
        result.nOutputLength = nLength;
        result.output = QByteArray(nKept, Qt::Uninitialized);
        QByteArray facts(nFactsLength, Qt::Uninitialized);
        if (!ReadExactly(result.output.data(), nKept) || !ReadExactly(facts.data(), nFactsLength))
            return fail();
        result.facts = ParseFacts(facts);
        if (nReplyId == nId) {
            if (ResidentBytes(m_pid) > kMaxResidentBytes)
                m_bTooLarge = true;
            *pResult = std::move(result);
            return Reply::Result;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_abandoned.erase(nReplyId) == 0)
            m_results[nReplyId] = std::move(result);
    }
}

void CCompilerService::Kill()
{
    // Set before the signals, so that Send takes no new request for a service about to end.
    m_bGone = true;
    // Not reaped before this object goes: the id is still the service's and its group's.
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
}
