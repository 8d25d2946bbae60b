#pragma once

// A document: path name, title, modified flag and views, with the framework's open,
// save and close rules. Saving replaces the file atomically: a failed save leaves the
// old file whole.

#include "CCmdTarget.h"
#include "CPrompts.h"

#include <QString>
#include <vector>

class CArchive;
class CDocTemplate;
class CView;

class CDocument : public CCmdTarget
{
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const QString& path, BOOL bAddToMRU = TRUE);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, void* pHint = nullptr);

    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);

    // Shows the failed-open message when path names something that exists and is not a
    // regular file (a folder, a named pipe, a device), and returns TRUE then; such a path
    // is refused before anything else changes.
    static BOOL ReportIfNotRegular(const QString& path);

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    // Destroys the document's frames and, if it deletes itself, the document.
    virtual void OnCloseDocument();

    // Asks whether to save a modified document: FALSE for Cancel and for a failed save.
    virtual BOOL SaveModified();
    // Saves under the current name, or asks for one when there is none.
    virtual BOOL DoFileSave();
    // Saves under path, asking for a name when it is empty; bReplace makes the name the
    // document's.
    virtual BOOL DoSave(const QString& path, BOOL bReplace = TRUE);

    // The kind of files whose folder the document's save dialog starts in.
    virtual FolderKind GetFolderKind() const { return FolderKind::Sources; }

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    // A document whose last view goes away closes and deletes itself.
    BOOL m_bAutoDelete = TRUE;

protected:
    virtual void OnChangedViewList();
    void ReportSaveLoadError(BOOL bSaving, const QString& path, const QString& reason);

    QString m_strTitle;
    QString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;
    bool m_bClosing = false;
};
