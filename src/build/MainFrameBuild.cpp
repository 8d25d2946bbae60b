// The main window's part in a build: completion of a compile, Rebuild All, the text
// block message, and the search for the editor of a compiler message.

#include "BuildState.h"
#include "BuildSteps.h"
#include "COutputWnd.h"
#include "CRedirectFile.h"
#include "OutOfDate.h"
#include "OutputTextBlock.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/FileCheck.h"
#include "framework/PostedMessage.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <new>

namespace
{
constexpr WPARAM kWaitEnded = 0;
constexpr WPARAM kWaitTimedOut = 258;

const char kErrorsTail[] =
    "\n\n-----------------------------------------------------------------------------";
const char kRebuildSeparator[] = "\n\n--------------------------------------------\n";

QString Text(const char* psz)
{
    return QString::fromLatin1(psz);
}

// The compiler's output, read back from the redirect file into the pane. False when it
// could not be shown.
bool ShowCompilerOutput(CMainFrame* pFrame, CRedirectFile* pFile, WPARAM wParam)
{
    const qint64 nLength = pFile->GetLength();
    if (nLength == 0) {
        // A stopped compile without output shows no such line.
        if (wParam != kBuildStoppedResult)
            pFrame->AppendOutput(AfxLoadString(IDS_NO_ERRORS));
        return true;
    }
    pFrame->AppendOutput(AfxLoadString(IDS_ERRORS_HEAD));
    try {
        const std::optional<QByteArray> bytes = nLength > 0 ? pFile->Read(nLength) : std::nullopt;
        if (!bytes) {
            pFrame->AppendOutput(AfxLoadString(IDS_READ_OUTPUT_ERROR));
            return false;
        }
        pFrame->AppendOutput(DecodeToolOutput(*bytes));
    } catch (const std::bad_alloc&) {
        pFrame->AppendOutput(AfxLoadString(IDS_OUTPUT_MEMORY_ERROR));
        return false;
    }
    pFrame->AppendOutput(Text(kErrorsTail));
    pFrame->AppendOutput(AfxLoadString(IDS_ERRORS_HINT));
    return true;
}
} // namespace

LRESULT CMainFrame::OnBuildFinished(WPARAM wParam, LPARAM lParam)
{
    if (!g_buildState.m_bBuilding)
        return 0; // the build was given up already
    switch (wParam) {
    case kWaitEnded:
        AppendOutput(AfxLoadString(IDS_FILE_COMPILED));
        break;
    case kWaitTimedOut:
        AppendOutput(AfxLoadString(IDS_JAVAC_ERROR));
        break;
    case kBuildStoppedResult:
        AppendOutput(AfxLoadString(IDS_USER_ABORT));
        break;
    default:
        break;
    }
    bool bShown = true;
    if (CRedirectFile* pFile = g_buildState.m_pRedirectFile; pFile && g_buildState.m_bRedirected) {
        bShown = ShowCompilerOutput(this, pFile, wParam);
        pFile->Remove();
    }
    ReleaseCompiler();

    // A close confirmed after the compiler had ended by itself reached no worker: the
    // close goes on from here.
    const bool bClosing = g_buildState.m_bCloseRequested;
    if (bClosing && !g_buildState.m_bClosePosted)
        AfxPostMessage(this, WM_CLOSE, 0, 0);

    if (g_buildState.m_posNextFile && wParam == kWaitEnded && bShown && !bClosing &&
        !g_buildState.m_bUserAbort) {
        AfxPostMessage(this, WM_BUILD_NEXT, wParam, lParam);
        return 0;
    }
    EndBuild();
    return 0;
}

LRESULT CMainFrame::OnBuildNext(WPARAM, LPARAM)
{
    // A build that has ended meanwhile (the window was closed between two files) does
    // not go on.
    if (!g_buildState.m_bBuilding || !g_buildState.m_posNextFile)
        return 0;
    RebuildAll(g_buildState.m_posNextFile);
    return 0;
}

LRESULT CMainFrame::OnOutputText(WPARAM, LPARAM lParam)
{
    // The message carries the address of a block that belongs to the sender. Its bytes are copied
    // into a QByteArray by length, and the block is not kept after the call.
    const auto* pBlock = reinterpret_cast<const OutputTextBlock*>(lParam);
    if (!pBlock || !pBlock->pText || pBlock->nLength == 0)
        return 0;
    AppendOutput(DecodeToolOutput(QByteArray(pBlock->pText, pBlock->nLength)));
    return 0;
}

// --- Rebuild All ---------------------------------------------------------------------

void CMainFrame::RebuildAll(POSITION pos)
{
    if (!pos && g_buildState.m_bBuilding) {
        EndBuild();
        return;
    }
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (!pProject) {
        if (g_buildState.m_bBuilding)
            EndBuild();
        return;
    }
    CStringList& list = pProject->m_fileList;

    if (pos) {
        // A position is good only in the list it was taken from: opening another
        // project replaces the list.
        if (g_buildState.m_nFileListGeneration != list.GetGeneration()) {
            AppendOutput(AfxLoadString(IDS_FILE_LIST_CHANGED));
            EndBuild();
            return;
        }
        // A Stop Build between two files reached no compiler.
        if (g_buildState.m_bUserAbort) {
            AppendOutput(QLatin1Char('\n') + AfxLoadString(IDS_USER_ABORT));
            EndBuild();
            return;
        }
    }

    QString chosen;
    QString displayText;
    POSITION posNext;
    if (!pos) {
        if (m_pOutputWnd)
            m_pOutputWnd->clear();
        ShowOutput();
        AppendOutput(AfxLoadString(IDS_SEARCHING_MODIFIED));
        for (CDravoltView* pView : Editors()) {
            CDocument* pDoc = pView->GetDocument();
            if (pDoc && pDoc->IsModified() && !pDoc->DoFileSave())
                return;
        }
        pos = list.GetHeadPosition();
        // The main class first, whatever its state.
        for (POSITION posMain = pos; posMain;) {
            const QString& entry = list.GetNext(posMain);
            const QString name = SplitPath(entry).NameWithExt();
            if (!pProject->m_strMainClass.isEmpty() &&
                name.compare(pProject->m_strMainClass, Qt::CaseInsensitive) == 0) {
                chosen = entry;
                displayText = name;
                posNext = pos;
                break;
            }
        }
    }

    if (chosen.isEmpty()) {
        if (g_buildState.m_bBuilding)
            AppendOutput(Text(kRebuildSeparator));
        while (pos) {
            const QString& entry = list.GetNext(pos);
            if (!ExtEquals(SplitPath(entry).ext, ".java"))
                continue;
            if (SourceNeedsCompiling(entry)) {
                chosen = entry;
                displayText = entry;
                posNext = pos;
                break;
            }
        }
    }

    if (chosen.isEmpty()) {
        if (g_buildState.m_bBuilding)
            EndBuild();
        else
            AppendOutput(AfxLoadString(IDS_NO_MODIFIED_FILES));
        return;
    }

    const NextFile next{posNext, list.GetGeneration()};
    if (!StartCompile(chosen, displayText, next, false)) {
        // No worker will report this file: the build ends here.
        if (g_buildState.m_bBuilding)
            EndBuild();
    }
}

// --- error navigation ----------------------------------------------------------------

namespace
{
// Folders are ignored, so of two open files named Main.java the first in the order of Editors() is
// returned.
CDravoltView* FindOpenEditor(const QString& name)
{
    if (!g_pMainFrame)
        return nullptr;
    for (CDravoltView* pView : g_pMainFrame->Editors()) {
        const CDocument* pDoc = pView->GetDocument();
        if (pDoc && SplitPath(pDoc->GetPathName()).NameWithExt() == name)
            return pView;
    }
    return nullptr;
}
} // namespace

// An open editor wins even when its file is not in the project. The project's list is searched
// only when no open editor has the name and the project is open.
CDravoltView* CMainFrame::FindOrOpenEditor(const QString& name)
{
    if (CDravoltView* pView = FindOpenEditor(name))
        return pView;
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (!pProject || !pProject->m_bOpen)
        return nullptr;
    for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;) {
        // GetNext also moves pos on, so the continue below goes to the next entry.
        const QString entry = pProject->m_fileList.GetNext(pos);
        if (SplitPath(entry).NameWithExt() != name)
            continue;
        // A matching entry that is not on disk ends the search, even if a later entry has the same
        // name. One that exists but does not open lets the search go on.
        if (!StatFile(entry).Exists())
            return nullptr;
        if (g_pApp->OpenDocumentFile(entry))
            return FindOpenEditor(name);
    }
    return nullptr;
}
