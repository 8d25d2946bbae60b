#pragma once

// The editor of a Java source: a Scintilla buffer that holds the file's bytes.

#include "framework/CView.h"

#include <Qsci/qsciscintilla.h>

class CArchive;

class CDravoltView : public QsciScintilla, public CView
{
    Q_OBJECT
public:
    CDravoltView();
    ~CDravoltView() override;

    QWidget* GetWnd() override { return this; }
    void OnDestroyView() override;
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    virtual void Serialize(CArchive& ar);

    // Compile (its bodies live with the build).
    void OnCompile();
    void OnUpdateCompile(CCmdUI* pCmdUI);
    void SetEditorFont(const QFont* pFont);

    BOOL m_bUnixFormat = FALSE;

private:
    bool m_bRegistered = false;
};
