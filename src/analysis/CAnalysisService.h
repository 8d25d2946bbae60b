#pragma once

// The code model's service: a JVM running Vesk's analysis service (vesk-analysis.jar,
// its Java side in service/) on the JDK whose javac compiles, spoken to over its
// standard input and output. Requests are written by a thread of their own and replies
// read by another, so the user-interface thread never waits on the service; each reply
// comes back to the callback on the user-interface thread. The service is started on the
// first request, started again after it died or grew past its memory bound (Started
// says so: the editors' texts must be sent again), and ends with this object or Vesk.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>

struct AnalysisReply {
    enum class Status { Ok, Dropped, Failed, Gone };
    Status status = Status::Gone;
    QList<QStringList> records;
};

class CAnalysisService : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        QString java; // the JDK's java, beside its javac
        QString jar;  // the service's jar
        bool operator==(const Setup&) const = default;
    };
    // The JDK's java beside the javac that compiles, and the jar beside the program;
    // empty members when either is not there.
    static Setup DefaultSetup();
    // $VESK_ANALYSIS_SERVICE when it is set, else vesk-analysis.jar beside the program
    // (a build tree) or in its share/vesk folder (installed); empty when not found.
    static QString ServiceJar();

    explicit CAnalysisService(QObject* pParent = nullptr);
    ~CAnalysisService() override;

    void SetSetup(const Setup& setup);
    const Setup& GetSetup() const { return m_setup; }
    bool IsRunning() const;
    pid_t ProcessId() const;

    using Callback = std::function<void(const AnalysisReply&)>;
    // Sends a request (starting the service when it is not running); its id, or 0 when
    // the service cannot be started. callback runs once, on this object's thread, unless
    // the request is cancelled first.
    quint64 Request(const QByteArray& verb, const QStringList& fields, Callback callback);
    void Cancel(quint64 nId);
    // The text of an editor, which the service reads in place of the file at path.
    void SendText(const QString& path, const QString& text);
    // The file at path is read from disk again.
    void Forget(const QString& path);
    // Ends the service; the requests waiting get Gone.
    void Stop();
    // Starts the service ahead of the first request (a project or a source was opened),
    // in the scheduler's batch class: it never preempts Vesk or the desktop.
    void StartInBackground();

    // The memory the service may hold before it is started afresh; its heap is smaller.
    static constexpr qint64 kMaxResidentBytes = qint64(1024) * 1024 * 1024;

signals:
    void Started();

private:
    struct Channel;
    bool EnsureStarted(bool bBatch = false);
    void Send(const QByteArray& bytes);
    void OnReply(quint64 nGeneration, quint64 nId, AnalysisReply reply);
    void OnGone(quint64 nGeneration);

    Setup m_setup;
    std::unique_ptr<Channel> m_pChannel;
    quint64 m_nGeneration = 0;
    quint64 m_nNextId = 1;
    std::map<quint64, Callback> m_callbacks;
};
