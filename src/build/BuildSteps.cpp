#include "BuildSteps.h"

#include "BuildState.h"
#include "CCompilerProcess.h"
#include "COutputWnd.h"
#include "CRedirectFile.h"
#include "app/CMainFrame.h"
#include "resources/Resource.h"

#include "framework/PostedMessage.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QStringDecoder>

const char* const kCompilerProgram = "javac";

void (*g_pfnBuildBeep)() = &QApplication::beep;

namespace
{
// Owns the compiler of the build in progress. Should the program end with a compile
// still running, the compiler is ended and its worker posts to no one.
struct CompilerHolder {
    std::unique_ptr<CCompilerProcess> pProcess;
    ~CompilerHolder()
    {
        g_buildState.m_hWndNotify = nullptr;
        pProcess.reset();
    }
};
CompilerHolder s_compiler;
QMetaObject::Connection s_windowGone;

// The window to notify goes away during a compile: the compiler is ended at once, and
// the worker, which then finds no window, is waited for.
void AbandonCompile()
{
    g_buildState.m_hWndNotify = nullptr;
    s_compiler.pProcess.reset();
    g_redirectFile.Remove();
    g_buildState.Reset();
}

void WatchNotifyWindow(QObject* pWindow)
{
    QObject::disconnect(s_windowGone);
    if (pWindow)
        s_windowGone = QObject::connect(pWindow, &QObject::destroyed, [] { AbandonCompile(); });
}

void Append(const QString& text)
{
    if (g_pMainFrame)
        g_pMainFrame->AppendOutput(text);
}
} // namespace

bool StartCompile(const QString& path, const QString& displayText, const NextFile& next,
                  bool bFreshPane)
{
    const SplitPathResult parts = SplitPath(path);
    if (!g_redirectFile.Create()) {
        Append(AfxLoadString(IDS_REDIRECT_CREATE_ERROR));
        return false;
    }
    if (bFreshPane && g_pMainFrame) {
        g_pMainFrame->ShowOutput();
        if (COutputWnd* pPane = g_pMainFrame->GetOutputWnd())
            pPane->clear();
    }
    s_compiler.pProcess.reset();
    // The file name is the compiler's one argument, however it is spelt.
    std::unique_ptr<CCompilerProcess> pProcess =
        CCompilerProcess::Start(QString::fromLatin1(kCompilerProgram), {parts.NameWithExt()},
                                parts.DriveDir(), g_redirectFile.Handle());
    if (!pProcess) {
        Append(MissingToolMessage(QString::fromLatin1(kCompilerProgram)));
        g_redirectFile.Remove();
        return false;
    }

    g_buildState.Reset();
    g_buildState.m_bBuilding = true;
    Append(AfxLoadString(IDS_COMPILING_FILE).arg(displayText));
    g_buildState.m_bRedirected = true;
    s_compiler.pProcess = std::move(pProcess);
    g_buildState.m_hProcess = s_compiler.pProcess.get();
    g_buildState.m_hWndNotify = g_pMainFrame;
    g_buildState.m_pRedirectFile = &g_redirectFile;
    g_buildState.m_posNextFile = next.pos;
    g_buildState.m_nFileListGeneration = next.nGeneration;
    WatchNotifyWindow(g_pMainFrame);
    s_compiler.pProcess->RunWorker([] { WaitForBuildProc(&g_buildState); });
    return true;
}

QString MissingToolMessage(const QString& program)
{
    // Today's development kits have no applet viewer; for the others the package
    // is the remedy.
    const UINT nHint = program == u"appletviewer" ? IDS_NO_APPLETVIEWER_HINT : IDS_INSTALL_JDK_HINT;
    return AfxLoadString(IDS_JDK_ERROR) + AfxLoadString(nHint);
}

UINT WaitForBuildProc(BuildState* pState)
{
    const WPARAM nResult = static_cast<WPARAM>(pState->m_hProcess->Wait());
    // Read after the wait: whoever ended the compiler set its flag before.
    const bool bAbort = pState->m_bUserAbort;
    const bool bClose = pState->m_bCloseRequested;
    QObject* pNotify = pState->m_hWndNotify;
    const LPARAM lParam = reinterpret_cast<LPARAM>(pState);
    if (!bAbort && !bClose) {
        AfxPostMessage(pNotify, WM_BUILD_FINISHED, nResult, lParam);
        return 0;
    }
    if (bClose)
        pState->m_bClosePosted = true;
    AfxPostMessage(pNotify, WM_BUILD_FINISHED, kBuildStoppedResult, lParam);
    if (bClose)
        AfxPostMessage(pNotify, WM_CLOSE, 0, 0);
    return 0;
}

void ReleaseCompiler()
{
    g_buildState.m_hProcess = nullptr;
    s_compiler.pProcess.reset();
}

void EndBuild()
{
    g_buildState.m_bBuilding = false;
    if (g_pfnBuildBeep)
        g_pfnBuildBeep();
}

QString DecodeToolOutput(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}
