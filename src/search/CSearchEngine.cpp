#include "CSearchEngine.h"

#include "CFileSearcher.h"
#include "editor/CTextScanner.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 CSearchEngine::nMaxFileSize = qint64(256) * 1024 * 1024;
int CSearchEngine::nThreads =
    static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

std::vector<QRegularExpression> CSearchQuery::PatternExpressions() const
{
    std::vector<QRegularExpression> expressions;
    for (const QString& pattern : strPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty())
            continue;
        expressions.emplace_back(QRegularExpression::wildcardToRegularExpression(
                                     trimmed, QRegularExpression::UnanchoredWildcardConversion),
                                 QRegularExpression::CaseInsensitiveOption);
        expressions.back().setPattern(QLatin1Char('^') + expressions.back().pattern() +
                                      QLatin1Char('$'));
    }
    return expressions;
}

namespace
{
enum class ReadResult { Ok, Unreadable };

// The whole file into buffer; a file that is not a regular one, or too large, is not read.
ReadResult ReadFile(const QString& path, std::vector<char>& buffer, qsizetype& nLen)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return ReadResult::Unreadable;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > CSearchEngine::nMaxFileSize) {
        ::close(fd);
        return ReadResult::Unreadable;
    }
    // One byte more than the size: a file grown since the stat is read to its end.
    nLen = 0;
    if (buffer.size() < static_cast<size_t>(st.st_size) + 1)
        buffer.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        if (static_cast<size_t>(nLen) == buffer.size()) {
            if (nLen >= CSearchEngine::nMaxFileSize) {
                ::close(fd);
                return ReadResult::Unreadable;
            }
            buffer.resize(buffer.size() * 2);
        }
        const ssize_t n =
            ::read(fd, buffer.data() + nLen, buffer.size() - static_cast<size_t>(nLen));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0)
            break;
        nLen += n;
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Whether the text is shown as UTF-8, as the editor decides it; most sources are ASCII
// throughout, which is seen in one pass at memory speed.
bool IsValidUtf8(const char* p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0)
            break;
    }
#endif
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == n)
        return true;
    CTextScanner scanner;
    scanner.Feed(p + i, n - i);
    scanner.Finish();
    return scanner.IsUtf8();
}
} // namespace

struct CSearchEngine::Run {
    CSearchQuery query;
    Snapshots snapshots;
    CSearchEngine* pEngine = nullptr;

    std::atomic<bool> bStop{false};
    std::atomic<qsizetype> nKept{0};
    std::atomic<int> nLive{0};

    std::mutex mutex;
    std::condition_variable cv;
    // Files to search with their order, and whether more will come.
    std::deque<std::pair<qsizetype, QString>> files;
    bool bAllQueued = false;
    // Found and not yet taken by the window's thread; whether a call to take them is on
    // its way; the counts so far.
    std::vector<CFileHits> found;
    bool bPosted = false;
    CSearchStats stats;

    std::vector<std::thread> threads;

    void Queue(qsizetype nOrder, QString path)
    {
        {
            const std::lock_guard lock(mutex);
            files.emplace_back(nOrder, std::move(path));
        }
        cv.notify_one();
    }
    void AllQueued()
    {
        {
            const std::lock_guard lock(mutex);
            bAllQueued = true;
        }
        cv.notify_all();
    }
    void Walk();
    void Work();
    void SearchOne(CFileSearcher& searcher, std::vector<char>& buffer, qsizetype nOrder,
                   const QString& path);
    void Hand(CFileHits* pHits, const CSearchStats& counts);
    void Ended();
};

void CSearchEngine::Run::Walk()
{
    const std::vector<QRegularExpression> patterns = query.PatternExpressions();
    const auto wanted = [&](const QString& name) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
    };
    qsizetype nOrder = 0;
    // Depth first, each folder's names in order: the results come in the order a
    // listing shows them.
    std::vector<QByteArray> folders{QFile::encodeName(query.strFolder)};
    while (!folders.empty() && !bStop.load(std::memory_order_relaxed)) {
        const QByteArray folder = std::move(folders.back());
        folders.pop_back();
        DIR* pDir = ::opendir(folder.constData());
        if (!pDir)
            continue;
        std::vector<QByteArray> names;
        std::vector<QByteArray> subfolders;
        while (const dirent* pEntry = ::readdir(pDir)) {
            if (pEntry->d_name[0] == '.')
                continue;
            QByteArray path = folder + '/' + pEntry->d_name;
            unsigned char type = pEntry->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK) {
                // A link to a file is searched; a link to a folder is not followed
                // (it may lead back up).
                struct stat st {
                };
                if (::stat(path.constData(), &st) != 0)
                    continue;
                if (S_ISREG(st.st_mode))
                    type = DT_REG;
                else if (S_ISDIR(st.st_mode) && pEntry->d_type == DT_UNKNOWN)
                    type = DT_DIR;
                else
                    continue;
            }
            if (type == DT_DIR) {
                if (query.bSubfolders)
                    subfolders.push_back(std::move(path));
            } else if (type == DT_REG && wanted(QFile::decodeName(pEntry->d_name))) {
                names.push_back(std::move(path));
            }
        }
        ::closedir(pDir);
        std::sort(names.begin(), names.end());
        std::sort(subfolders.begin(), subfolders.end(), std::greater<>());
        for (const QByteArray& name : names)
            Queue(nOrder++, QFile::decodeName(name));
        for (QByteArray& sub : subfolders)
            folders.push_back(std::move(sub));
    }
    AllQueued();
    Ended();
}

void CSearchEngine::Run::Work()
{
    CFileSearcher searcher(query);
    std::vector<char> buffer;
    for (;;) {
        std::pair<qsizetype, QString> next;
        {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return !files.empty() || bAllQueued || bStop.load(); });
            if (bStop.load() || files.empty())
                break;
            next = std::move(files.front());
            files.pop_front();
        }
        SearchOne(searcher, buffer, next.first, next.second);
    }
    Ended();
}

void CSearchEngine::Run::SearchOne(CFileSearcher& searcher, std::vector<char>& buffer,
                                   qsizetype nOrder, const QString& path)
{
    auto pHits = std::make_unique<CFileHits>();
    pHits->strPath = path;
    pHits->nOrder = nOrder;
    CSearchStats counts;
    counts.nFilesSearched = 1;

    const char* pText = nullptr;
    qsizetype nLen = 0;
    bool bUtf8 = true;
    const auto snapshot = snapshots.constFind(path);
    if (snapshot != snapshots.cend()) {
        pHits->bFromEditor = true;
        pText = snapshot->bytes.constData();
        nLen = snapshot->bytes.size();
        bUtf8 = snapshot->bUtf8;
    } else {
        if (query.bReplace)
            pHits->stamp = CFileStamp::Of(path);
        if (ReadFile(path, buffer, nLen) != ReadResult::Ok) {
            counts.nUnreadable = 1;
            Hand(nullptr, counts);
            return;
        }
        pText = buffer.data();
        if (CFileSearcher::IsBinary(pText, nLen)) {
            counts.nBinarySkipped = 1;
            Hand(nullptr, counts);
            return;
        }
        bUtf8 = IsValidUtf8(pText, nLen);
    }
    pHits->bUtf8 = bUtf8;
    const qsizetype nMax = query.nMaxHits;
    const bool bOk = searcher.Search(
        pText, nLen, bUtf8, *pHits,
        [&] { return nKept.fetch_add(1, std::memory_order_relaxed) < nMax; }, bStop);
    if (!bOk)
        counts.strError = searcher.FailureText();
    if (pHits->nTotal == 0) {
        Hand(nullptr, counts);
        return;
    }
    if (query.bReplace) {
        pHits->nTextLength = nLen;
        pHits->nTextHash = qHashBits(pText, static_cast<size_t>(nLen));
    }
    counts.nFilesWithHits = 1;
    counts.nHits = pHits->nTotal;
    counts.nHitsKept = static_cast<qsizetype>(pHits->hits.size());
    Hand(pHits.get(), counts);
}

void CSearchEngine::Run::Hand(CFileHits* pHits, const CSearchStats& counts)
{
    bool bPost = false;
    {
        const std::lock_guard lock(mutex);
        stats.nFilesSearched += counts.nFilesSearched;
        stats.nFilesWithHits += counts.nFilesWithHits;
        stats.nHits += counts.nHits;
        stats.nHitsKept += counts.nHitsKept;
        stats.nBinarySkipped += counts.nBinarySkipped;
        stats.nUnreadable += counts.nUnreadable;
        if (stats.strError.isEmpty())
            stats.strError = counts.strError;
        if (pHits && !pHits->hits.empty())
            found.push_back(std::move(*pHits));
        // Counts alone are told with the next hits or at the end.
        if (pHits && !bPosted) {
            bPosted = true;
            bPost = true;
        }
    }
    if (bPost) {
        CSearchEngine* pTo = pEngine;
        // By name, with nothing of ours in the call: what it hands over goes through the
        // mutex (ThreadSanitizer sees that; it does not see Qt's own locking).
        QMetaObject::invokeMethod(pTo, "Deliver", Qt::QueuedConnection);
    }
}

void CSearchEngine::Run::Ended()
{
    if (nLive.fetch_sub(1) != 1)
        return;
    CSearchEngine* pTo = pEngine;
    QMetaObject::invokeMethod(pTo, "Finish", Qt::QueuedConnection);
}

CSearchEngine::CSearchEngine(QObject* pParent) : QObject(pParent) {}

CSearchEngine::~CSearchEngine()
{
    Stop();
    Wait();
}

bool CSearchEngine::Start(const CSearchQuery& query, const Snapshots& snapshots)
{
    Stop();
    Wait();
    m_query = query;
    m_stats = CSearchStats();
    {
        const CFileSearcher check(query);
        if (!check.IsValid()) {
            m_stats.strError = check.ErrorText();
            return false;
        }
    }
    auto pRun = std::make_shared<Run>();
    pRun->query = query;
    pRun->snapshots = snapshots;
    pRun->pEngine = this;
    const bool bWalk = !query.strFolder.isEmpty();
    if (bWalk) {
        pRun->query.strFolder = QDir::cleanPath(QDir(query.strFolder).absolutePath());
    } else {
        qsizetype nOrder = 0;
        for (const QString& path : query.files)
            pRun->files.emplace_back(nOrder++, path);
        pRun->bAllQueued = true;
    }
    const int nWorkers = std::max(1, nThreads);
    pRun->nLive = nWorkers + (bWalk ? 1 : 0);
    m_pRun = pRun;
    Run* p = pRun.get();
    if (bWalk)
        pRun->threads.emplace_back([p] { p->Walk(); });
    for (int i = 0; i < nWorkers; ++i)
        pRun->threads.emplace_back([p] { p->Work(); });
    return true;
}

void CSearchEngine::Stop()
{
    if (!m_pRun)
        return;
    {
        const std::lock_guard lock(m_pRun->mutex);
        m_pRun->bStop = true;
    }
    m_pRun->cv.notify_all();
}

bool CSearchEngine::IsRunning() const
{
    return m_pRun != nullptr;
}

void CSearchEngine::Wait()
{
    if (!m_pRun)
        return;
    for (std::thread& thread : m_pRun->threads) {
        if (thread.joinable())
            thread.join();
    }
}

// A call posted by a run that has been replaced since reaches the one that runs now:
// taking its hits early or telling of its end once all its workers have ended does no
// harm.
void CSearchEngine::Deliver()
{
    if (!m_pRun)
        return;
    std::vector<CFileHits> found;
    {
        const std::lock_guard lock(m_pRun->mutex);
        found.swap(m_pRun->found);
        m_pRun->bPosted = false;
        m_stats = m_pRun->stats;
    }
    m_stats.bStopped = m_pRun->bStop.load();
    for (const CFileHits& hits : found)
        emit FileSearched(hits);
    emit Progress();
}

void CSearchEngine::Finish()
{
    if (!m_pRun || m_pRun->nLive.load() != 0)
        return;
    Wait();
    Deliver();
    m_pRun.reset();
    emit Finished();
}
