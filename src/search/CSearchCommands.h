#pragma once

// The commands of the search across files: Find in Files, Replace in Files and Go to
// File. It owns the search engine and feeds the Search Results pane; it reaches the
// main window only through ISearchHost.

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QPointer>

class CFindInFilesDlg;
class CGotoFileDlg;
class CSearchEngine;
class CSearchResultsWnd;
class ISearchHost;
struct CSearchQuery;

class CSearchCommands : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    CSearchCommands(ISearchHost& host, CSearchResultsWnd& pane, QObject* pParent = nullptr);
    ~CSearchCommands() override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnFindInFiles();
    void OnReplaceInFiles();
    void OnUpdateFindInFiles(CCmdUI* pCmdUI);
    void OnGotoFile();
    void OnUpdateGotoFile(CCmdUI* pCmdUI);

    // Runs a search as the dialog asks for it (the project's files when it names no
    // folder); false when it could not start (the reason is in the pane).
    bool Search(const CSearchQuery& query);
    void Stop();
    // Makes the ticked replacements of the last Replace in Files.
    void ApplyReplacements();

    CSearchEngine& Engine() const { return *m_pEngine; }
    CFindInFilesDlg* Dialog() const;
    CGotoFileDlg* GotoFileDialog() const;

private:
    void OpenDialog(bool bReplace);
    void UpdateStatus();
    void OnFinished();
    void OpenPlace(const QString& strPath, int nLine, qsizetype nColumn, qsizetype nLength);

    ISearchHost& m_host;
    CSearchResultsWnd& m_pane;
    CSearchEngine* m_pEngine = nullptr;
    QPointer<CFindInFilesDlg> m_pDialog;
    QPointer<CGotoFileDlg> m_pGotoFile;
    bool m_bApplied = false;
};
