#pragma once

// The warm compiler of one folder: a JVM running Vesk's compiler service (a small Java
// program, vesk-compiler.jar) in the folder that the compiles run in, spoken to over its
// standard input and output. It compiles each request as javac run in that folder
// would. Like every compiler child it is in a process group of its own and ends with
// Vesk; it ends by itself when its input ends.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/types.h>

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
    // thread, which outlives the child (see StartChild).
    static std::unique_ptr<CCompilerService> Start(const Setup& setup, int* pError = nullptr);
    ~CCompilerService();
    CCompilerService(const CCompilerService&) = delete;
    CCompilerService& operator=(const CCompilerService&) = delete;

    const Setup& GetSetup() const { return m_setup; }
    pid_t ProcessId() const { return m_pid; }
    // Whether this service still compiles as javac would now: it runs, its JDK has a
    // compiler, it has not grown past its memory bound, and the environment (which javac
    // reads: CLASSPATH, JDK_JAVAC_OPTIONS, the locale...) is the one it started with.
    bool IsUsable() const;
    // The service answered that its JDK has no compiler it can use.
    bool IsUnavailable() const { return m_bUnavailable; }

    // Sends a compile with args; false when the service is gone.
    bool Send(const QStringList& args);

    enum class Reply { Result, Gone };
    // Waits for the reply to the request sent: javac's exit status and output. Gone when
    // the service ended first (it was killed, it failed, or it cannot compile). Called
    // on a worker thread.
    Reply ReadResult(int* pStatus, QByteArray* pOutput);

    // Ends the service at once; a ReadResult waiting returns Gone.
    void Kill();

    // The memory a service may hold before it is started afresh.
    static constexpr qint64 kMaxResidentBytes = qint64(1024) * 1024 * 1024;

private:
    CCompilerService(const Setup& setup, pid_t pid, int nRequests, int nReplies);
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
};

// The environment as the service is started with it, sorted.
QByteArrayList ServiceEnvironment();
