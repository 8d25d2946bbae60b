#pragma once

// Document types. A template knows its document string (seven fields: window title,
// document name, File New name, filter name, filter extension, file type id and name)
// and, for the multiple-document kind, makes document, frame and view, and brings
// forward a document that is already open.

#include "Types.h"

#include <QString>
#include <functional>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CView;

class CDocTemplate
{
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    using DocFactory = std::function<CDocument*()>;

    CDocTemplate(UINT nIDResource, DocFactory docFactory);
    virtual ~CDocTemplate();

    UINT GetResourceId() const { return m_nIDResource; }
    QString GetDocString(DocStringIndex index) const;
    // "java (*.java)|*.java|All Files (*.*)|*.*||"
    QString FileDialogFilter() const;

    // Opens path (or a new document when path is empty); null when that fails.
    virtual CDocument* OpenDocumentFile(const QString& path, BOOL bMakeVisible = TRUE) = 0;

    void AddDocument(CDocument* pDoc);
    void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    // The open document of that file, if any.
    CDocument* FindOpenDocument(const QString& path) const;

    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

protected:
    UINT m_nIDResource;
    DocFactory m_docFactory;
    std::vector<CDocument*> m_docs;
};

class CMultiDocTemplate : public CDocTemplate
{
public:
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*(CDocument*)>;

    CMultiDocTemplate(UINT nIDResource, DocFactory docFactory, FrameFactory frameFactory,
                      ViewFactory viewFactory);

    CDocument* OpenDocumentFile(const QString& path, BOOL bMakeVisible = TRUE) override;

    CDocument* CreateNewDocument();
    // A new frame with a new view on pDoc, in the main window's editor area.
    CMDIChildWnd* CreateNewFrame(CDocument* pDoc);
    void InitialUpdateFrame(CMDIChildWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    void SetDefaultTitle(CDocument* pDoc);

private:
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    int m_nUntitledCount = 0;
};

// A document type that makes no frames: it only names the kind of document.
class CSingleDocTemplate : public CDocTemplate
{
public:
    CSingleDocTemplate(UINT nIDResource, DocFactory docFactory = {});
    CDocument* OpenDocumentFile(const QString& path, BOOL bMakeVisible = TRUE) override;
};
