#pragma once

// The Support box: where to turn with questions and reports.

#include "framework/CDialog.h"

class CSupportDlg : public CDialog
{
    Q_OBJECT
public:
    explicit CSupportDlg(QWidget* pParent = nullptr);
};
