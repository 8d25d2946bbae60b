#include "RecordingHost.h"

#include "TestSupport.h"
#include "app/CMainFrame.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"

#include "framework/PostedMessage.h"

#include <QElapsedTimer>
#include <QThread>

RecordingHost::RecordingHost() = default;

void RecordingHost::OpenProject(const QStringList& files, const QString& mainClass)
{
    project.m_bOpen = TRUE;
    project.m_strMainClass = mainClass;
    for (const QString& file : files)
        project.m_fileList.AddTail(file);
}
RecordingHost::~RecordingHost() = default;

bool RecordingHost::WaitForBuildEnd(int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (g_buildState.m_bBuilding) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        ProcessEvents();
        QThread::msleep(2);
    }
    ProcessEvents();
    return true;
}

void RecordingHost::AppendOutput(const QString& text)
{
    pane += text;
}

std::vector<MessageRecord> RecordingHost::AppendCompilerOutput(const QString& text,
                                                               const QString& workDir)
{
    pane += text;
    compilerOutput.append({text, workDir});
    static const CJavaToolchain s_javac;
    std::vector<MessageRecord> messages;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        std::optional<MessageRecord> message = s_javac.ReadMessage(line);
        if (message && message->IsCompilerMessage()) {
            message->workDir = workDir;
            messages.push_back(std::move(*message));
        }
    }
    return messages;
}

// Only the pane is emptied; compilerOutput keeps its entries from before.
void RecordingHost::ClearOutput()
{
    pane.clear();
}

void RecordingHost::SetBuildStatus(const QString& text)
{
    statuses << text;
}

CDravoltView* RecordingHost::OpenEditor(const QString& path)
{
    opened << path;
    return nullptr;
}

CDravoltView* RecordingHost::FindOrOpenEditor(const QString& name)
{
    // The prefix tells a lookup by name from a path given to OpenEditor: "A.java" is recorded as
    // "name:A.java".
    opened << QStringLiteral("name:") + name;
    return nullptr;
}

bool RecordingHost::event(QEvent* event)
{
    if (event->type() != CMessageEvent::EventType())
        return QObject::event(event);
    const CMessageEvent* pMessage = CMessageEvent::Received(event);
    // Without an engine the build messages are dropped, yet still count as handled.
    if (pMessage->m_message == WM_BUILD_FINISHED && pEngine)
        pEngine->OnBuildFinished(pMessage->m_wParam, pMessage->m_lParam);
    else if (pMessage->m_message == WM_BUILD_NEXT && pEngine)
        pEngine->OnBuildNext(pMessage->m_wParam, pMessage->m_lParam);
    else if (pMessage->m_message == WM_CLOSE)
        ++nClosePosted;
    return true;
}
