#pragma once

// The Go to Line dialog of the Edit menu: a line number between 1 and the text's count
// of lines, the caret's line to start with.

#include "framework/CDialog.h"

class QSpinBox;

class CGotoLineDlg : public CDialog
{
    Q_OBJECT
public:
    CGotoLineDlg(int nLine, int nLineCount, QWidget* pParent = nullptr);

    // The line chosen (1-based) once the dialog ended with OK.
    int m_nLine;
    QSpinBox* m_spinLine;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
