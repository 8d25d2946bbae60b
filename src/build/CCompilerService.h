#pragma once

// The warm compiler of one folder: a JVM running Vesk's compiler service (a small Java
// program, vesk-compiler.jar) in the folder that the compiles run in, spoken to over its
// standard input and output. It compiles each request as javac run in that folder
// would. Like every compiler child it is in a process group of its own and ends with
// Vesk; it ends by itself when its input ends.

#include "CServiceArchive.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/types.h>
#include <vector>

// What a compile read and wrote, as the service reports it; known only when the
// service could watch the compile.
struct CompileFacts {
    bool bKnown = false;
    QStringList parsed;         // the sources parsed
    QStringList classesRead;    // the class files read
    QStringList classesWritten; // the class files written beside their sources
    QSet<QString> names;        // the names the sources parsed use

    // For one compilation of many sources (a batch): each source parsed, and what a
    // compile of its own would load.
    struct Unit {
        QString source;
        QStringList topLevel;  // binary names of its top-level classes
        QStringList generated; // binary names of the class files made of it
        QStringList certain;   // top-level classes of units it certainly loads
        QStringList possible;  // those it may load
        QSet<QString> names;   // the names it uses

        bool operator==(const Unit&) const = default;
    };
    std::vector<Unit> units;
    bool bUnitsUnknown = false; // what the units need could not be told

    bool operator==(const CompileFacts&) const = default;
};

// The service's answer to one compile.
struct CompileResult {
    int nStatus = 0;
    QByteArray output;        // the first bytes of javac's output, at most the bound sent
    qint64 nOutputLength = 0; // all that javac wrote, the bytes not kept too
    CompileFacts facts;
};

class CCompilerService
{
public:
    struct Setup {
        QString java;    // the JDK's java, beside its javac
        QString jdkHome; // the JDK's folder
        QString jar;     // the service's jar
        QString workDir; // the folder the compiles run in

        bool operator==(const Setup&) const = default;
    };

    // Starts the service; null when it cannot be started. Call it on the user-interface
    // thread, which outlives the child (see StartChild). bBatch puts it in the
    // scheduler's batch class (for one started before anyone asked for a compile).
    static std::unique_ptr<CCompilerService> Start(const Setup& setup, int* pError = nullptr,
                                                   bool bBatch = false);
    ~CCompilerService();
    CCompilerService(const CCompilerService&) = delete;
    // The service as its archive of classes is made for (see CServiceArchive).
    static CServiceArchive::Service Archived(const Setup& setup);
    CCompilerService& operator=(const CCompilerService&) = delete;

    const Setup& GetSetup() const { return m_setup; }
    pid_t ProcessId() const { return m_pid; }
    // Whether this service still compiles as javac would now: it runs, its JDK has a
    // compiler, it has not grown past its memory bound, and the environment (which javac
    // reads: CLASSPATH, JDK_JAVAC_OPTIONS, the locale...) is the one it started with.
    bool IsUsable() const;
    // The service answered that its JDK has no compiler it can use.
    bool IsUnavailable() const { return m_bUnavailable; }

    // Sends a compile with args, of whose output the service keeps the first
    // nOutputBound bytes (and counts the rest); its request number, or nothing when the
    // service is gone. The service compiles the requests it has side by side.
    // bBatch asks for one compilation of many sources, with what each would need on its
    // own (CompileFacts::units).
    std::optional<quint64> Send(const QStringList& args, qint64 nOutputBound, bool bBatch = false);
    // The most of a compile's output that a service holds: past it, when the output pane
    // would show more, the compile is run as a javac process.
    static constexpr qint64 kMaxOutputBound = qint64(64) << 20;
    // The bound to send for the pane's limit, and whether a reply with its output cut at
    // that bound shows what the pane would.
    static qint64 OutputBound(qint64 nPaneLimit) { return std::min(nPaneLimit, kMaxOutputBound); }
    static bool ShowsAsPane(const CompileResult& result, qint64 nPaneLimit)
    {
        return result.nOutputLength <= result.output.size() || result.output.size() >= nPaneLimit;
    }

    enum class Reply { Result, Gone };
    // Waits for the reply to request nId: javac's exit status and output, and what the
    // compile read and wrote. Gone when the service ended first (it was killed, it
    // failed, it cannot compile, or it said nothing for longer than the reply deadline,
    // when it is ended). Replies to other requests that come first are kept for their
    // turn. Called on a worker thread; a second reader waits for the first.
    Reply ReadResult(quint64 nId, CompileResult* pResult);
    // The reply to request nId is not wanted.
    void Abandon(quint64 nId);

    // Ends the service at once; a ReadResult waiting returns Gone.
    void Kill();

    // The memory a service may hold before it is started afresh (its heap is 1 GiB at
    // most; beyond that something grows that should not).
    static constexpr qint64 kMaxResidentBytes = qint64(1536) * 1024 * 1024;
    // javac's exit statuses 3 (a system error: an annotation processor that threw, a file
    // that could not be written) and 4 (abnormal: out of memory, a crash of its own) come
    // with a stack trace through the program that called javac, or leave the service in
    // doubt: such a compile is run again as a javac process, and the service goes.
    static bool NeedsProcess(int nStatus) { return nStatus >= 3; }

    // How long a reader waits for a word of the service (a running service says "busy"
    // every second while it compiles) before it ends it; for every service.
    static void SetReplyDeadline(int nMilliseconds) { s_nReplyDeadlineMs = nMilliseconds; }
    static int ReplyDeadline() { return s_nReplyDeadlineMs; }
    static constexpr int kDefaultReplyDeadlineMs = 60000;

private:
    CCompilerService(const Setup& setup, pid_t pid, int nRequests, int nReplies);
    // Reads into m_pending; false when the service ended or its deadline passed.
    bool ReadMore();
    bool ReadLine(QByteArray* pLine);
    bool ReadExactly(char* pData, qint64 nLength);

    Setup m_setup;
    pid_t m_pid;
    int m_nRequests; // the service's standard input
    int m_nReplies;  // its standard output
    QByteArrayList m_environment;
    bool m_bReady = false;
    std::atomic<bool> m_bGone{false};
    std::atomic<bool> m_bUnavailable{false};
    std::atomic<bool> m_bTooLarge{false};
    QByteArray m_pending; // bytes read past a line
    quint64 m_nNextId = 1;

    std::mutex m_readMutex; // held by the one thread that reads the replies
    std::mutex m_mutex;     // guards the replies kept and the requests abandoned
    std::map<quint64, CompileResult> m_results;
    std::set<quint64> m_abandoned;
    static inline std::atomic<int> s_nReplyDeadlineMs{kDefaultReplyDeadlineMs};
};

// The environment as the service is started with it, sorted.
QByteArrayList ServiceEnvironment();
