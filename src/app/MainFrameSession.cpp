// What the main window keeps of a run for the next: its own size, place and maximized
// state, whether the output pane shows and its share of the height, and the editors
// open with the project (their files and carets' lines and columns), which come back
// when the next run starts with that project.

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "CMainSplitWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CRecentFileList.h"
#include "framework/FileCheck.h"

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>

namespace
{
const QString kWindowSection = QStringLiteral("Window");
const QString kEditorsSection = QStringLiteral("Editors");
} // namespace

void CMainFrame::SaveSession()
{
    if (!g_pApp)
        return;
    // One write of the profile for all of it.
    g_pApp->BeginProfileChanges();
    g_pApp->WriteProfileString(kWindowSection, QStringLiteral("Geometry"),
                               QString::fromLatin1(saveGeometry().toBase64()));

    // The editors from the bottom of the pile to the top, one per document: reopened in
    // this order, the one that was in front is in front again.
    const CProject* pProject = g_pApp->m_pProject;
    const bool bProject = pProject && pProject->m_bOpen;
    // The output pane's height as the share of the rows it takes (total over its own).
    const QList<int> rows = m_wndMainSplit ? m_wndMainSplit->sizes() : QList<int>();
    const double ratio = m_bOutputVisible && rows.value(1) > 0
                             ? double(rows.value(0) + rows.value(1)) / rows.value(1)
                             : double(m_fOutputRatio);
    g_pApp->WriteProfileInt(kWindowSection, QStringLiteral("Output"), m_bOutputVisible ? 1 : 0);
    g_pApp->WriteProfileString(kWindowSection, QStringLiteral("OutputRatio"),
                               QString::number(ratio, 'f', 4));

    QStringList files;
    QList<int> lines;
    QList<int> columns;
    bool bMaximized = false;
    if (bProject && MDIClient()) {
        std::vector<CDocument*> seen;
        const QList<QMdiSubWindow*> frames = MDIClient()->subWindowList(QMdiArea::StackingOrder);
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            auto* pFrame = dynamic_cast<CMDIChildWnd*>(*it);
            auto* pView = pFrame ? dynamic_cast<CDravoltView*>(pFrame->GetActiveView()) : nullptr;
            CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
            if (!pDoc || pDoc->GetPathName().isEmpty() || pFrame->IsDestroying() ||
                std::find(seen.begin(), seen.end(), pDoc) != seen.end())
                continue;
            seen.push_back(pDoc);
            if (seen.size() == 1)
                bMaximized = pFrame->isMaximized();
            const long nPos = pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
            const long nLine = pView->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, nPos);
            const long nLineStart =
                pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
            files.prepend(pDoc->GetPathName());
            lines.prepend(static_cast<int>(nLine + 1));
            // In characters, as the status bar counts them.
            columns.prepend(
                static_cast<int>(pView->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS,
                                                      static_cast<uintptr_t>(nLineStart), nPos) +
                                 1));
        }
    }
    g_pApp->WriteProfileString(kEditorsSection, QStringLiteral("Project"),
                               bProject ? pProject->m_strPath : QString());
    g_pApp->WriteProfileInt(kEditorsSection, QStringLiteral("Count"),
                            static_cast<int>(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        g_pApp->WriteProfileString(kEditorsSection, QStringLiteral("File%1").arg(i + 1), files[i]);
        g_pApp->WriteProfileInt(kEditorsSection, QStringLiteral("Line%1").arg(i + 1), lines[i]);
        g_pApp->WriteProfileInt(kEditorsSection, QStringLiteral("Column%1").arg(i + 1), columns[i]);
    }
    g_pApp->WriteProfileInt(kEditorsSection, QStringLiteral("Maximized"), bMaximized ? 1 : 0);
    g_pApp->EndProfileChanges();
}

void CMainFrame::RestoreWindowPlacement()
{
    if (!g_pApp)
        return;
    // The toolkit's own record puts the window back on a screen that is still there.
    const QByteArray geometry = QByteArray::fromBase64(
        g_pApp->GetProfileString(kWindowSection, QStringLiteral("Geometry")).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void CMainFrame::RestoreOutputPane()
{
    if (!g_pApp)
        return;
    // A share that no pane could have (damaged, hand-made) leaves the default.
    bool bOk = false;
    const double ratio =
        g_pApp->GetProfileString(kWindowSection, QStringLiteral("OutputRatio")).toDouble(&bOk);
    if (bOk && ratio > 1.0 && ratio <= 100.0)
        m_fOutputRatio = static_cast<float>(ratio);
    const bool bVisible = g_pApp->GetProfileInt(kWindowSection, QStringLiteral("Output"), 0) != 0;
    if (bVisible != bool(m_bOutputVisible))
        OnViewOutput();
}

void CMainFrame::RestoreEditors()
{
    const CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (!pProject || !pProject->m_bOpen ||
        g_pApp->GetProfileString(kEditorsSection, QStringLiteral("Project")) != pProject->m_strPath)
        return;
    // The count says how many were kept, but only entries that are there can be
    // restored: a count of a damaged or hand-made profile is bounded by them.
    const int nCount = std::min(g_pApp->GetProfileInt(kEditorsSection, QStringLiteral("Count"), 0),
                                g_pApp->GetProfileEntryCount(kEditorsSection));
    // Reopening is no new use of the files: the recent-file list stays as it was.
    CRecentFileList* pRecent = g_pApp->GetRecentFileList();
    QStringList recent;
    for (int i = 0; pRecent && i < pRecent->GetCount(); ++i)
        recent << pRecent->GetAt(i);
    CDravoltView* pLast = nullptr;
    for (int n = 0; n < nCount; ++n) {
        const int i = n + 1;
        const QString path =
            g_pApp->GetProfileString(kEditorsSection, QStringLiteral("File%1").arg(i));
        // A file gone since, or no longer a file, is left out without a word.
        if (path.isEmpty() || !StatFile(path).IsRegular())
            continue;
        CDocument* pDoc = g_pApp->OpenDocumentFile(path);
        auto* pView = pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
        if (!pView)
            continue;
        const int nLine =
            g_pApp->GetProfileInt(kEditorsSection, QStringLiteral("Line%1").arg(i), 1);
        pView->SendScintilla(QsciScintillaBase::SCI_GOTOLINE,
                             static_cast<long>(std::max(nLine, 1) - 1));
        // The column in characters, no further than the line's end (the file may have
        // changed since).
        const int nColumn =
            g_pApp->GetProfileInt(kEditorsSection, QStringLiteral("Column%1").arg(i), 1);
        if (nColumn > 1) {
            const long nStart = pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
            const long nEnd = pView->SendScintilla(
                QsciScintillaBase::SCI_GETLINEENDPOSITION,
                pView->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, nStart));
            const long nAvailable = pView->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS,
                                                         static_cast<uintptr_t>(nStart), nEnd);
            const long nPos = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                                   static_cast<uintptr_t>(nStart),
                                                   std::min<long>(nColumn - 1, nAvailable));
            pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<uintptr_t>(nPos));
        }
        pLast = pView;
    }
    if (pRecent) {
        while (pRecent->GetCount() > 0)
            pRecent->Remove(0);
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            pRecent->Add(*it);
    }
    if (pLast && g_pApp->GetProfileInt(kEditorsSection, QStringLiteral("Maximized"), 0) != 0) {
        if (CFrameWnd* pFrame = pLast->GetParentFrame())
            pFrame->GetFrameWidget()->showMaximized();
    }
}
