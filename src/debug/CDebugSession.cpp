#include "CDebugSession.h"

#include "CConsoleWnd.h"
#include "CLoopbackPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

CDebugSession::CDebugSession(QObject* parent) : QObject(parent) {}

CDebugSession::~CDebugSession()
{
    if (m_pConsole)
        m_pConsole->disconnect(this);
    if (IsActive() && m_pConsole)
        m_pConsole->Stop();
}

QString CDebugSession::ServiceJar()
{
    if (qEnvironmentVariableIsSet("VESK_DEBUG_SERVICE"))
        return qEnvironmentVariable("VESK_DEBUG_SERVICE");
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/vesk-debugger.jar"),
                                     dir + QStringLiteral("/../share/vesk/vesk-debugger.jar")}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

QString CDebugSession::AgentOption(const QString& address)
{
    return QStringLiteral("-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=") +
           address;
}

bool CDebugSession::Start(const Launch& launch, CConsoleWnd* pConsole)
{
    if (IsActive())
        return false;
    m_launch = launch;
    m_pConsole = pConsole;
    m_stop = DebugStop();
    m_bCollectingStop = m_bCollectingThreads = false;
    m_queries.clear();
    m_partial.clear();
    m_address.clear();
    m_serviceErrors.clear();
    const QString jar = launch.jar.isEmpty() ? ServiceJar() : launch.jar;
    if (jar.isEmpty()) {
        emit Message(
            QStringLiteral("The debugger (vesk-debugger.jar) is not installed beside Vesk."));
        return false;
    }
    int nError = 0;
    QString address; // where the program connects, when the service has said so ahead
    if (m_pSpare && m_pSpare->IsRunning() && m_spareJava == launch.java && m_spareJar == jar) {
        m_pSpare->disconnect(this);
        m_pService = std::move(m_pSpare);
        address = m_spareAddress;
    } else {
        m_pSpare.reset();
        m_pService = StartService(launch.java, jar, false, &nError);
    }
    m_bSpareReady = false;
    m_spareAddress.clear();
    m_spareLine.clear();
    m_bProgramStarted = false;
    if (!m_pService) {
        emit Message(QStringLiteral("The debugger could not be started with %1: %2.")
                         .arg(launch.java, QString::fromLocal8Bit(::strerror(nError))));
        return false;
    }
    connect(m_pService.get(), &CConsoleProcess::Output, this, &CDebugSession::OnServiceOutput);
    connect(m_pService.get(), &CConsoleProcess::Finished, this, [this] {
        if (IsActive()) {
            if (!m_serviceErrors.isEmpty())
                emit Message(QString::fromUtf8(m_serviceErrors.left(4000)));
            emit Message(QStringLiteral("The debugger ended."));
            if (m_pConsole)
                m_pConsole->Stop();
            Finish();
        }
    });
    SetState(State::Starting);
    for (const auto& [nId, breakpoint] : m_breakpoints)
        SetBreakpoint(breakpoint);
    if (m_bUncaught)
        Send({QStringLiteral("exceptions"), QStringLiteral("1")});
    Send({QStringLiteral("listen")});
    // A prepared service listens already: the program need not wait for its answer.
    if (!address.isEmpty())
        StartProgram(address);
    return true;
}

void CDebugSession::StartProgram(const QString& address)
{
    if (m_bProgramStarted)
        return;
    if (!m_pConsole) {
        Stop();
        return;
    }
    m_bProgramStarted = true;
    m_address = address;
    ChildSpec spec;
    spec.program = m_launch.java;
    spec.args = QStringList{AgentOption(address)} + m_launch.args;
    spec.workDir = m_launch.workDir;
    spec.environment = m_launch.environment;
    connect(m_pConsole, &CConsoleWnd::ProgramEnded, this, &CDebugSession::OnProgramEnded,
            Qt::UniqueConnection);
    if (!m_pConsole->Start(spec, m_launch.title))
        Finish();
}

std::unique_ptr<CConsoleProcess>
CDebugSession::StartService(const QString& java, const QString& jar, bool bAhead, int* pError)
{
    ChildSpec spec;
    spec.program = java;
    // The service is small and short-lived: a quick start matters more than its speed.
    spec.args = {QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-XX:+UseSerialGC"),
                 QStringLiteral("-jar"), jar};
    // Started ahead of the run, it debugs a program of its own once meanwhile, so that the
    // run's own start finds the debugger's code loaded.
    if (bAhead)
        spec.args << QStringLiteral("ahead");
    spec.removeFromEnvironment = {QStringLiteral("JDK_JAVA_OPTIONS"),
                                  QStringLiteral("JAVA_TOOL_OPTIONS")};
    return CConsoleProcess::Start(spec, pError);
}

void CDebugSession::Prepare(const QString& java, const QString& jarIn)
{
    const QString jar = jarIn.isEmpty() ? ServiceJar() : jarIn;
    if (IsActive() || java.isEmpty() || jar.isEmpty() ||
        (m_pSpare && m_pSpare->IsRunning() && m_spareJava == java && m_spareJar == jar))
        return;
    m_bSpareReady = false;
    m_spareAddress.clear();
    m_spareLine.clear();
    m_pSpare = StartService(java, jar, true, nullptr);
    if (!m_pSpare)
        return;
    m_spareJava = java;
    m_spareJar = jar;
    // Until it is used, only its word that it is ready matters, with the address where
    // it listens.
    connect(m_pSpare.get(), &CConsoleProcess::Output, this,
            [this](CConsoleProcess::Stream stream, const QByteArray& bytes) {
                if (stream != CConsoleProcess::Stream::Output || m_bSpareReady)
                    return;
                m_spareLine += bytes.left(256);
                const qsizetype nEnd = m_spareLine.indexOf('\n');
                if (nEnd < 0)
                    return;
                const QStringList fields =
                    SplitDebugLine(QString::fromUtf8(m_spareLine.left(nEnd)));
                m_spareLine.clear();
                if (fields.value(0) == u"ready") {
                    m_bSpareReady = true;
                    m_spareAddress = fields.value(1);
                }
            });
}

void CDebugSession::Send(const QStringList& fields)
{
    if (!m_pService || !m_pService->IsInputOpen())
        return;
    QStringList escaped;
    for (const QString& field : fields)
        escaped << EscapeDebugField(field);
    m_pService->Write(escaped.join(u'\t').toUtf8() + '\n');
}

void CDebugSession::SetBreakpoint(const DebugBreakpoint& breakpoint)
{
    m_breakpoints[breakpoint.nId] = breakpoint;
    if (IsActive())
        Send({QStringLiteral("break"), QString::number(breakpoint.nId), breakpoint.source,
              QString::number(breakpoint.nLine), breakpoint.condition,
              QString::number(breakpoint.nHits)});
}

void CDebugSession::ClearBreakpoint(int nId)
{
    m_breakpoints.erase(nId);
    if (IsActive())
        Send({QStringLiteral("clear"), QString::number(nId)});
}

void CDebugSession::SetBreakOnUncaught(bool bBreak)
{
    m_bUncaught = bBreak;
    if (IsActive())
        Send({QStringLiteral("exceptions"), bBreak ? QStringLiteral("1") : QStringLiteral("0")});
}

void CDebugSession::Resume()
{
    if (m_state != State::Stopped)
        return;
    SetState(State::Running);
    Send({QStringLiteral("resume")});
}

void CDebugSession::Pause()
{
    if (m_state == State::Running)
        Send({QStringLiteral("pause")});
}

void CDebugSession::Step(StepKind kind)
{
    if (m_state != State::Stopped)
        return;
    SetState(State::Running);
    Send({QStringLiteral("step"), kind == StepKind::Into  ? QStringLiteral("into")
                                  : kind == StepKind::Out ? QStringLiteral("out")
                                                          : QStringLiteral("over")});
}

void CDebugSession::RunTo(const QString& source, int nLine)
{
    if (m_state != State::Stopped)
        return;
    SetState(State::Running);
    Send({QStringLiteral("runto"), source, QString::number(nLine)});
}

void CDebugSession::Stop()
{
    if (!IsActive())
        return;
    if (m_pConsole)
        m_pConsole->Stop();
    Finish();
}

void CDebugSession::RequestVariables(int nFrame, VariablesReply reply)
{
    if (m_state != State::Stopped) {
        reply({}, QStringLiteral("the program is not stopped"));
        return;
    }
    m_queries.push_back(Query{std::move(reply), {}, {}, {}, {}, {}, {}});
    Send({QStringLiteral("vars"), QString::number(nFrame)});
}

void CDebugSession::RequestChildren(qint64 nId, VariablesReply reply)
{
    if (m_state != State::Stopped) {
        reply({}, QStringLiteral("the program is not stopped"));
        return;
    }
    m_queries.push_back(Query{std::move(reply), {}, {}, {}, {}, {}, {}});
    Send({QStringLiteral("expand"), QString::number(nId)});
}

void CDebugSession::RequestToString(qint64 nId, TextReply reply)
{
    if (m_state != State::Stopped) {
        reply({}, QStringLiteral("the program is not stopped"));
        return;
    }
    m_queries.push_back(Query{{}, std::move(reply), {}, {}, {}, {}, {}});
    Send({QStringLiteral("tostring"), QString::number(nId)});
}

void CDebugSession::RequestThread(qint64 nThread, FramesReply reply)
{
    if (m_state != State::Stopped) {
        reply({}, QStringLiteral("the program is not stopped"));
        return;
    }
    m_queries.push_back(Query{{}, {}, std::move(reply), {}, {}, {}, {}});
    Send({QStringLiteral("thread"), QString::number(nThread)});
}

void CDebugSession::OnServiceOutput(CConsoleProcess::Stream stream, const QByteArray& bytes)
{
    if (stream == CConsoleProcess::Stream::Error) {
        // The JVM's own complaints; shown if the service ends.
        if (m_serviceErrors.size() < 64 * 1024)
            m_serviceErrors += bytes;
        return;
    }
    m_partial += bytes;
    qsizetype nFrom = 0;
    for (qsizetype nEnd; (nEnd = m_partial.indexOf('\n', nFrom)) >= 0; nFrom = nEnd + 1) {
        OnLine(SplitDebugLine(QString::fromUtf8(m_partial.constData() + nFrom, nEnd - nFrom)));
        if (!m_pService)
            return;
    }
    m_partial.remove(0, nFrom);
}

void CDebugSession::OnLine(const QStringList& f)
{
    const QString& kind = f[0];
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    if (kind == u"listening") {
        StartProgram(field(1));
    } else if (kind == u"connecting") {
        // The service takes the connection of the program's process alone.
        const pid_t nProgram = m_bProgramStarted && m_pConsole && m_pConsole->IsRunning()
                                   ? m_pConsole->ProcessId()
                                   : -1;
        const bool bHeld =
            CLoopbackPeer::IsHeldBy(nProgram, static_cast<quint16>(field(1).toUInt()),
                                    static_cast<quint16>(field(2).toUInt()));
        Send(
            {QStringLiteral("owner"), field(1), bHeld ? QStringLiteral("1") : QStringLiteral("0")});
    } else if (kind == u"refused") {
        emit Message(QStringLiteral("Debugger: ") + field(1) + u'.');
    } else if (kind == u"connected") {
        SetState(State::Running);
    } else if (kind == u"breakpoint") {
        emit BreakpointChanged(field(1).toInt(), field(2), field(3).toInt(), field(4));
    } else if (kind == u"condition") {
        emit ConditionFailed(field(1).toInt(), field(2));
    } else if (kind == u"stopped") {
        m_stop = DebugStop{
            field(1), {}, field(2), field(3).toInt(), field(4), {}, field(5).toLongLong(), {}};
        m_bCollectingStop = true;
    } else if (kind == u"threads") {
        m_stop.threads.clear();
        m_bCollectingThreads = true;
    } else if (kind == u"thread" && m_bCollectingThreads) {
        m_stop.threads.push_back(
            DebugThread{field(1).toLongLong(), field(2), field(3), field(4) == u"1"});
        if (m_stop.threads.back().bStopped)
            m_stop.thread = m_stop.threads.back().name;
    } else if (kind == u"frame" && (m_bCollectingStop || !m_queries.empty())) {
        const DebugFrame frame{field(1).toInt(), field(2), field(3), field(4), field(5).toInt()};
        if (m_bCollectingStop)
            m_stop.frames.push_back(frame);
        else
            m_queries.front().frameItems.push_back(frame);
    } else if (kind == u"var" && !m_queries.empty()) {
        m_queries.front().items.push_back(
            DebugVariable{field(1).toLongLong(), field(2), field(3), field(4), field(5) == u"1"});
    } else if (kind == u"string" && !m_queries.empty()) {
        m_queries.front().string = field(2);
    } else if (kind == u"error") {
        if (!m_queries.empty())
            m_queries.front().error = field(1);
        else
            emit Message(QStringLiteral("Debugger: ") + field(1));
    } else if (kind == u"end") {
        if (m_bCollectingStop) {
            m_bCollectingStop = false;
            SetState(State::Stopped);
            emit Stopped(m_stop);
        } else if (m_bCollectingThreads) {
            m_bCollectingThreads = false;
            emit ThreadsListed(m_stop);
        } else if (!m_queries.empty()) {
            Query query = std::move(m_queries.front());
            m_queries.pop_front();
            if (query.variables)
                query.variables(query.items, query.error);
            else if (query.text)
                query.text(query.string, query.error);
            else if (query.frames)
                query.frames(query.frameItems, query.error);
        }
    } else if (kind == u"ended") {
        // The program's own end is reported by the console, with its exit status.
        if (m_pConsole && m_pConsole->IsRunning())
            return;
        Finish();
    }
}

void CDebugSession::OnProgramEnded()
{
    if (IsActive())
        Finish();
}

void CDebugSession::SetState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged(state);
}

void CDebugSession::Finish()
{
    if (m_pConsole)
        m_pConsole->disconnect(this);
    // Questions still open are answered: nothing will come.
    std::deque<Query> queries = std::move(m_queries);
    m_queries.clear();
    for (Query& query : queries) {
        if (query.variables)
            query.variables({}, QStringLiteral("the program has ended"));
        else if (query.text)
            query.text({}, QStringLiteral("the program has ended"));
        else if (query.frames)
            query.frames({}, QStringLiteral("the program has ended"));
    }
    if (m_pService) {
        m_pService->disconnect(this);
        // Its input ends: it ends the program's connection and itself; the group is
        // ended with it in any case.
        m_pService->Kill();
        m_pService.release()->deleteLater();
    }
    SetState(State::Ended);
    emit Ended();
}
