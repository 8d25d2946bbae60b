// The main window's part in a build: the host the build reaches the window through,
// the build's messages, and the search for the editor of a compiler message.

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "build/BuildState.h"
#include "build/BuildSteps.h"
#include "build/CBuildCommands.h"
#include "build/CBuildEngine.h"
#include "build/COutputWnd.h"
#include "build/OutputTextBlock.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/FileCheck.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QTimer>

CDravoltView* CMainFrame::OpenMessageFile(const MessageRecord& message)
{
    return Build().OpenMessageFile(message);
}

CMDIFrameWnd* CMainFrame::Frame()
{
    return this;
}

void CMainFrame::Compile(CDravoltView* pView)
{
    if (m_pBuildCommands)
        m_pBuildCommands->Compile(pView);
}

CDravoltView* CMainFrame::ActiveEditor()
{
    CMDIChildWnd* pChild = MDIGetActive();
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

CBuildEngine& CMainFrame::Build()
{
    if (!m_pBuild) {
        m_pBuild = std::make_unique<CBuildEngine>(*this);
        // The pane reads the compiler's output as the build's toolchain writes it.
        if (m_pOutputWnd)
            m_pOutputWnd->SetToolchain(&m_pBuild->Toolchain());
        if (g_pApp)
            m_pBuild->SetOutputLimit(qint64(g_pApp->m_nCompilerOutputMB) << 20);
        // The profile may turn the warm compiler off ([Build] WarmCompiler=0).
        const bool bWarm = !g_pApp || g_pApp->GetProfileInt(QStringLiteral("Build"),
                                                            QStringLiteral("WarmCompiler"), 1) != 0;
        m_pBuild->Toolchain().SetWarmCompilerEnabled(bWarm);
    }
    return *m_pBuild;
}

void CMainFrame::PrepareCompilersSoon()
{
    if (m_bPrepareQueued)
        return;
    m_bPrepareQueued = true;
    // The project's list and the editors' files are read once they are in place.
    QTimer::singleShot(0, this, [this] {
        m_bPrepareQueued = false;
        QStringList sources;
        if (CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
            pProject && pProject->m_bOpen) {
            QStringList others;
            for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;) {
                const QString& entry = pProject->m_fileList.GetNext(pos);
                const bool bMain = !pProject->m_strMainClass.isEmpty() &&
                                   SplitPath(entry).NameWithExt().compare(pProject->m_strMainClass,
                                                                          Qt::CaseInsensitive) == 0;
                // The first few are enough to find the folders most compiles run in, and
                // each is looked into for its package.
                if (bMain)
                    sources << entry;
                else if (others.size() < 8)
                    others << entry;
            }
            sources += others;
        }
        if (auto* pActive = dynamic_cast<CDravoltView*>(GetActiveView());
            pActive && pActive->GetDocument())
            sources.prepend(pActive->GetDocument()->GetPathName());
        for (CDravoltView* pView : Editors()) {
            if (pView->GetDocument())
                sources << pView->GetDocument()->GetPathName();
        }
        Build().PrepareCompilers(sources);
    });
}

LRESULT CMainFrame::OnBuildFinished(WPARAM wParam, LPARAM lParam)
{
    return Build().OnBuildFinished(wParam, lParam);
}

LRESULT CMainFrame::OnBuildNext(WPARAM wParam, LPARAM lParam)
{
    return Build().OnBuildNext(wParam, lParam);
}

void CMainFrame::RebuildAll(POSITION pos)
{
    Build().RebuildAll(pos);
}

LRESULT CMainFrame::OnOutputText(WPARAM, LPARAM lParam)
{
    const auto* pBlock = reinterpret_cast<const OutputTextBlock*>(lParam);
    if (!pBlock || !pBlock->pText || pBlock->nLength == 0)
        return 0;
    AppendOutput(DecodeToolOutput(QByteArray(pBlock->pText, pBlock->nLength)));
    return 0;
}

// --- the build's host ----------------------------------------------------------------

std::vector<MessageRecord> CMainFrame::AppendCompilerOutput(const QString& text,
                                                            const QString& workDir)
{
    if (!m_pOutputWnd)
        return {};
    return m_pOutputWnd->AppendCompilerOutput(text, workDir);
}

void CMainFrame::ClearOutput()
{
    if (m_pOutputWnd)
        m_pOutputWnd->clear();
}

void CMainFrame::SetBuildStatus(const QString& text)
{
    // The window paints between the files of a build; a file every few milliseconds
    // shows at most ten times a second, and the last one always.
    constexpr int kStatusIntervalMs = 100;
    if (!m_pBuildStatusTimer) {
        m_pBuildStatusTimer = new QTimer(this);
        m_pBuildStatusTimer->setSingleShot(true);
        connect(m_pBuildStatusTimer, &QTimer::timeout, this,
                [this] { SetMessageText(m_strBuildStatus); });
    }
    m_strBuildStatus = text.isEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : text;
    if (text.isEmpty()) {
        m_pBuildStatusTimer->stop();
        SetMessageText(m_strBuildStatus);
    } else if (!m_pBuildStatusTimer->isActive()) {
        SetMessageText(m_strBuildStatus);
        m_pBuildStatusTimer->start(kStatusIntervalMs);
    }
}

QStringList CMainFrame::EditorPaths()
{
    QStringList paths;
    for (CDravoltView* pView : Editors()) {
        if (const CDocument* pDoc = pView->GetDocument())
            paths << pDoc->GetPathName();
    }
    return paths;
}

bool CMainFrame::SaveModifiedEditors()
{
    for (CDravoltView* pView : Editors()) {
        CDocument* pDoc = pView->GetDocument();
        if (pDoc && pDoc->IsModified() && !pDoc->DoFileSave())
            return false;
    }
    return true;
}

CProject* CMainFrame::Project()
{
    return g_pApp ? g_pApp->m_pProject : nullptr;
}

QObject* CMainFrame::NotifyWindow()
{
    return this;
}

void CMainFrame::Beep()
{
    if (g_pfnBuildBeep)
        g_pfnBuildBeep();
}
