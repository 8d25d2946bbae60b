#pragma once

// One run of a program under the debugger. Vesk's debugger service (vesk-debugger.jar, a
// small Java program on jdk.jdi, spoken to over its standard input and output) listens
// on the loopback interface, on a port the system picks, and takes the connection of the
// program alone: it asks the session about each connection, which finds the peer socket
// by its ports (CLoopbackPeer) and refuses one the program's process does not hold. The
// program is started in the Console pane with the JDWP agent told to
// connect there, and stays suspended until its breakpoints are in place. The session
// passes the user's breakpoints, steps and questions to the service and reports what
// comes back; the service and the program are children of Vesk's that end with it.

#include "CConsoleProcess.h"
#include "DebugTypes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class CConsoleWnd;

class CDebugSession : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Stopped, Ended };
    enum class StepKind { Over, Into, Out };

    struct Launch {
        QString java;     // the JDK's java
        QStringList args; // its arguments after the debugger's agent: options, the class, ...
        QString workDir;  // the folder the program runs in
        QString jar;      // the service's jar; empty: ServiceJar()
        QString title;    // the Console pane's first line
        std::optional<QStringList> environment; // the program's, when not Vesk's
    };

    explicit CDebugSession(QObject* parent = nullptr);
    ~CDebugSession() override;

    // Starts the service, then the program in console. False, with Message sent, when
    // the service cannot start. A service prepared with the same java and jar is used.
    bool Start(const Launch& launch, CConsoleWnd* pConsole);
    // Starts a service ahead of the next Start (while the sources compile, say), so that
    // the run does not wait for its JVM; it waits idle until then and ends with the
    // session. Nothing when one is prepared or the session is active.
    void Prepare(const QString& java, const QString& jar = QString());
    // A prepared service has loaded what a run needs.
    bool IsPrepared() const { return m_pSpare && m_bSpareReady; }
    // The process id of the service in use, or else of the one prepared; -1 when none.
    pid_t ServiceProcessId() const
    {
        return m_pService ? m_pService->ProcessId() : m_pSpare ? m_pSpare->ProcessId() : -1;
    }
    State GetState() const { return m_state; }
    bool IsActive() const { return m_state != State::Idle && m_state != State::Ended; }
    const DebugStop& LastStop() const { return m_stop; }
    // Where the service listens for the program: "127.0.0.1:port"; empty before.
    QString ListenAddress() const { return m_address; }

    // Breakpoints may be set before Start; they are put in place before the program runs.
    void SetBreakpoint(const DebugBreakpoint& breakpoint);
    void ClearBreakpoint(int nId);
    void SetBreakOnUncaught(bool bBreak);

    void Resume();
    // Stops a running program where it is (its main thread shown).
    void Pause();
    void Step(StepKind kind);
    void RunTo(const QString& source, int nLine);
    // Ends the program and the service.
    void Stop();

    using VariablesReply =
        std::function<void(const std::vector<DebugVariable>&, const QString& error)>;
    using TextReply = std::function<void(const QString& text, const QString& error)>;
    using FramesReply = std::function<void(const std::vector<DebugFrame>&, const QString& error)>;
    // Shows another thread of the stopped program: its frames; the variables asked for
    // after are its frames' (until the program runs on).
    void RequestThread(qint64 nThread, FramesReply reply);
    // The variables of frame nFrame of the stopped thread: this, the locals (or, in a
    // static method, the class's static fields).
    void RequestVariables(int nFrame, VariablesReply reply);
    // The fields of an object, the items of an array.
    void RequestChildren(qint64 nId, VariablesReply reply);
    // What toString() of an object returns, called in the stopped thread.
    void RequestToString(qint64 nId, TextReply reply);

    // The service's jar: $VESK_DEBUG_SERVICE when it is set, else beside the program (a
    // build tree) or in its share/vesk folder (installed); empty when there is none.
    static QString ServiceJar();
    // The option that has the program's JDWP agent connect to address.
    static QString AgentOption(const QString& address);

signals:
    void StateChanged(CDebugSession::State state);
    // The program stopped: where, and the stopped thread's frames. Its threads follow
    // with ThreadsListed, when the program has named them.
    void Stopped(const DebugStop& stop);
    // The threads of the last stop, the stopped one's name with them (in LastStop()
    // from now on).
    void ThreadsListed(const DebugStop& stop);
    // state: "verified", "pending" or "invalid"; nLine is where it stands in the class.
    void BreakpointChanged(int nId, const QString& state, int nLine, const QString& note);
    void ConditionFailed(int nId, const QString& text);
    // A line for the Console pane: what went wrong.
    void Message(const QString& text);
    void Ended();

private:
    void Send(const QStringList& fields);
    static std::unique_ptr<CConsoleProcess> StartService(const QString& java, const QString& jar,
                                                         bool bAhead, int* pError);
    void OnServiceOutput(CConsoleProcess::Stream stream, const QByteArray& bytes);
    void OnLine(const QStringList& fields);
    void OnProgramEnded();
    // Starts the program with its agent connecting to address (once a run).
    void StartProgram(const QString& address);
    void SetState(State state);
    void Finish();

    State m_state = State::Idle;
    std::unique_ptr<CConsoleProcess> m_pService;
    std::unique_ptr<CConsoleProcess> m_pSpare; // prepared, not yet in use
    QString m_spareJava, m_spareJar;
    bool m_bSpareReady = false;
    QString m_spareAddress; // where the prepared service listens, from its "ready"
    QByteArray m_spareLine; // its first line, while it comes
    bool m_bProgramStarted = false;
    QPointer<CConsoleWnd> m_pConsole;
    Launch m_launch;
    QString m_address;
    QByteArray m_partial;
    QByteArray m_serviceErrors;
    std::map<int, DebugBreakpoint> m_breakpoints;
    bool m_bUncaught = false;
    DebugStop m_stop;
    bool m_bCollectingStop = false;
    bool m_bCollectingThreads = false;

    // The questions asked, answered in order, each ended by "end".
    struct Query {
        VariablesReply variables;
        TextReply text;
        FramesReply frames;
        std::vector<DebugVariable> items;
        std::vector<DebugFrame> frameItems;
        QString error;
        QString string;
    };
    std::deque<Query> m_queries;
};
