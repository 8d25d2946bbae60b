#include "CSearchCommands.h"

#include "CFindInFilesDlg.h"
#include "CGotoFileDlg.h"
#include "CReplaceInFiles.h"
#include "CSearchEngine.h"
#include "CSearchResultsModel.h"
#include "CSearchResultsWnd.h"
#include "ISearchHost.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/StringTable.h"

#include <QFileInfo>
#include <QSet>

namespace
{
const CmdEntry<CSearchCommands> kSearchCommands[] = {
    {ID_SEARCH_FIND_IN_FILES, &CSearchCommands::OnFindInFiles,
     &CSearchCommands::OnUpdateFindInFiles},
    {ID_SEARCH_REPLACE_IN_FILES, &CSearchCommands::OnReplaceInFiles,
     &CSearchCommands::OnUpdateFindInFiles},
    {ID_SEARCH_GOTO_FILE, &CSearchCommands::OnGotoFile, &CSearchCommands::OnUpdateGotoFile},
};

// What to propose to find: the selection on one line, else the word at the caret.
QString ProposedText(CDravoltView* pView)
{
    if (!pView)
        return {};
    const long nStart = pView->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long nEnd = pView->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    if (nEnd > nStart) {
        const QByteArray bytes = pView->GetBytes().mid(nStart, nEnd - nStart);
        if (!bytes.contains('\n') && !bytes.contains('\r'))
            return pView->DecodeText(bytes.constData(), bytes.size());
        return {};
    }
    qsizetype nWordStart = 0;
    qsizetype nWordEnd = 0;
    pView->FindWordAtCaret(nWordStart, nWordEnd);
    if (nWordEnd <= nWordStart)
        return {};
    const QByteArray bytes = pView->GetBytes().mid(nWordStart, nWordEnd - nWordStart);
    return pView->DecodeText(bytes.constData(), bytes.size());
}
} // namespace

CSearchCommands::CSearchCommands(ISearchHost& host, CSearchResultsWnd& pane, QObject* pParent)
    : QObject(pParent), m_host(host), m_pane(pane), m_pEngine(new CSearchEngine(this))
{
    connect(m_pEngine, &CSearchEngine::FileSearched, m_pane.Model(), &CSearchResultsModel::AddFile);
    connect(m_pEngine, &CSearchEngine::Progress, this, &CSearchCommands::UpdateStatus);
    connect(m_pEngine, &CSearchEngine::Finished, this, &CSearchCommands::OnFinished);
    connect(&m_pane, &CSearchResultsWnd::StopRequested, this, &CSearchCommands::Stop);
    connect(&m_pane, &CSearchResultsWnd::ApplyRequested, this, &CSearchCommands::ApplyReplacements);
    connect(&m_pane, &CSearchResultsWnd::OpenPlace, this, &CSearchCommands::OpenPlace);
}

CSearchCommands::~CSearchCommands() = default;

CFindInFilesDlg* CSearchCommands::Dialog() const
{
    return m_pDialog;
}

CGotoFileDlg* CSearchCommands::GotoFileDialog() const
{
    return m_pGotoFile;
}

BOOL CSearchCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CSearchCommands>(this, kSearchCommands, nID, pCmdUI);
}

void CSearchCommands::OnFindInFiles()
{
    OpenDialog(false);
}

void CSearchCommands::OnReplaceInFiles()
{
    OpenDialog(true);
}

void CSearchCommands::OnUpdateFindInFiles(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CSearchCommands::OpenDialog(bool bReplace)
{
    if (m_pDialog)
        m_pDialog->close();
    const QString strFolder = m_host.HasProject() ? m_host.ProjectFolder() : QString();
    auto* pDialog = new CFindInFilesDlg(m_host.DialogParent(), bReplace, m_host.HasProject(),
                                        ProposedText(m_host.ActiveEditor()), strFolder);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(pDialog, &CFindInFilesDlg::Search, this, &CSearchCommands::Search);
    m_pDialog = pDialog;
    pDialog->show();
    pDialog->raise();
    pDialog->activateWindow();
}

bool CSearchCommands::Search(const CSearchQuery& asked)
{
    CSearchQuery query = asked;
    QString strRoot = query.strFolder;
    if (query.strFolder.isEmpty()) {
        if (!m_host.HasProject()) {
            m_pane.SetStatus(AfxLoadString(IDS_SEARCH_NO_PROJECT));
            m_host.ShowResults();
            return false;
        }
        query.files = m_host.ProjectFiles();
        strRoot = m_host.ProjectFolder();
    }
    // The open editors' texts, as they are now, by their files' paths (and the paths
    // their links lead to).
    CSearchEngine::Snapshots snapshots;
    for (CDravoltView* pView : m_host.Editors()) {
        const CDocument* pDoc = pView->GetDocument();
        if (!pDoc || pDoc->GetPathName().isEmpty())
            continue;
        const CSearchEngine::Snapshot snapshot{pView->GetBytes(), pView->isUtf8()};
        snapshots.insert(pDoc->GetPathName(), snapshot);
        const QString canonical = QFileInfo(pDoc->GetPathName()).canonicalFilePath();
        if (!canonical.isEmpty())
            snapshots.insert(canonical, snapshot);
    }
    m_bApplied = false;
    m_pane.Model()->Reset(strRoot, query.bReplace);
    m_pane.SetApplyOffered(false);
    m_host.ShowResults();
    if (!m_pEngine->Start(query, snapshots)) {
        m_pane.SetRunning(false);
        m_pane.SetStatus(
            AfxLoadString(IDS_SEARCH_ERROR).trimmed().arg(m_pEngine->Stats().strError));
        return false;
    }
    m_pane.SetRunning(true);
    UpdateStatus();
    return true;
}

void CSearchCommands::Stop()
{
    m_pEngine->Stop();
}

void CSearchCommands::UpdateStatus()
{
    const CSearchQuery& query = m_pEngine->Query();
    const CSearchStats& stats = m_pEngine->Stats();
    const QString what = QStringLiteral("\"%1\"").arg(query.strFind);
    QString text;
    if (m_pEngine->IsRunning()) {
        text = AfxLoadString(IDS_SEARCH_RUNNING)
                   .arg(what)
                   .arg(stats.nHits)
                   .arg(stats.nFilesWithHits)
                   .arg(stats.nFilesSearched);
    } else if (stats.nHits == 0) {
        text = AfxLoadString(IDS_SEARCH_NOTHING).arg(what).arg(stats.nFilesSearched);
    } else if (query.bReplace) {
        text = AfxLoadString(IDS_REPLACE_PREVIEW)
                   .arg(what, QStringLiteral("\"%1\"").arg(query.strReplace))
                   .arg(stats.nHitsKept)
                   .arg(m_pane.Model()->FileCount());
    } else {
        text = AfxLoadString(IDS_SEARCH_DONE)
                   .arg(what)
                   .arg(stats.nHits)
                   .arg(stats.nFilesWithHits)
                   .arg(stats.nFilesSearched);
    }
    if (stats.HitsNotKept() > 0)
        text += AfxLoadString(IDS_SEARCH_MORE).arg(stats.nHitsKept).arg(stats.HitsNotKept());
    if (stats.bStopped)
        text += AfxLoadString(IDS_SEARCH_STOPPED);
    if (stats.nBinarySkipped > 0 || stats.nUnreadable > 0)
        text += AfxLoadString(IDS_SEARCH_SKIPPED).arg(stats.nBinarySkipped).arg(stats.nUnreadable);
    if (!stats.strError.isEmpty())
        text += AfxLoadString(IDS_SEARCH_ERROR).arg(stats.strError);
    m_pane.SetStatus(text);
}

void CSearchCommands::OnFinished()
{
    m_pane.SetRunning(false);
    UpdateStatus();
    // A stopped search offers no replacements: they would be of some files only.
    m_pane.SetApplyOffered(m_pEngine->Query().bReplace && m_pane.Model()->FileCount() > 0 &&
                           !m_pEngine->Stats().bStopped);
}

void CSearchCommands::ApplyReplacements()
{
    if (m_pEngine->IsRunning() || !m_pane.Model()->IsReplace() || m_bApplied)
        return;
    const CReplaceInFiles::Outcome outcome = CReplaceInFiles::Apply(*m_pane.Model(), m_host);
    m_bApplied = true;
    m_pane.SetApplyOffered(false);
    m_pane.SetStatus(outcome.Summary());
}

void CSearchCommands::OnGotoFile()
{
    if (m_pGotoFile)
        m_pGotoFile->close();
    auto* pDialog =
        new CGotoFileDlg(m_host.DialogParent(), m_host.ProjectFiles(), m_host.ProjectFolder());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(pDialog, &CGotoFileDlg::FileChosen, this,
            [this](const QString& path) { m_host.OpenEditor(path); });
    m_pGotoFile = pDialog;
    pDialog->show();
    pDialog->raise();
    pDialog->activateWindow();
}

void CSearchCommands::OnUpdateGotoFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_host.HasProject() && !m_host.ProjectFiles().isEmpty());
}

void CSearchCommands::OpenPlace(const QString& strPath, int nLine, qsizetype nColumn,
                                qsizetype nLength)
{
    CDravoltView* pView = m_host.OpenEditor(strPath);
    if (!pView)
        return;
    const long nLines = pView->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long nAt = std::clamp<long>(nLine - 1, 0, std::max<long>(nLines - 1, 0));
    const long nLineStart = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nAt);
    const long nLineEnd = pView->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nAt);
    const long nStart = std::min<long>(nLineStart + static_cast<long>(nColumn), nLineEnd);
    // A match over line ends is selected to its end, as far as the text goes.
    const long nTextLength = pView->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long nEnd = std::min<long>(nStart + static_cast<long>(nLength), nTextLength);
    pView->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<uintptr_t>(nStart), nEnd);
    pView->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    m_host.ShowEditor(pView);
}
