#pragma once

// What the main window and the editor frames share: an active view, its document,
// activation and a caption made from the title.

#include "CCmdTarget.h"

#include <QString>

class CDocument;
class CView;
class QWidget;

class CFrameWnd : public CCmdTarget
{
public:
    virtual QWidget* GetFrameWidget() = 0;
    virtual CView* GetActiveView() const = 0;
    virtual CDocument* GetActiveDocument() const;
    virtual void ActivateFrame(int nCmdShow = -1) = 0;
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle) = 0;

    // Sets the caption; frames may adjust the text first.
    void SetWindowText(const QString& text);
    virtual void OnSetText(const QString& text);
};
