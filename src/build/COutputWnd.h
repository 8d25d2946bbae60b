#pragma once

// The output pane below the tree and the editor area: progress lines, the compiler's
// messages and error lines.

#include "framework/CView.h"

#include <QPlainTextEdit>

class COutputWnd : public QPlainTextEdit, public CView
{
    Q_OBJECT
public:
    explicit COutputWnd(QWidget* parent = nullptr);
    ~COutputWnd() override;

    QWidget* GetWnd() override { return this; }
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void AppendText(const QString& text);
    // Empties the pane.
    void Clear();
};
