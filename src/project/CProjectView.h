#pragma once

// The project tree: the project as a root item with one item per file, the one view of
// the project document.

#include "framework/CView.h"

#include <QTreeWidget>

class CProjectView : public QTreeWidget, public CView
{
    Q_OBJECT
public:
    explicit CProjectView(QWidget* parent = nullptr);
    ~CProjectView() override;

    QWidget* GetWnd() override { return this; }
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void DeleteAllItems();
};
