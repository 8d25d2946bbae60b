#pragma once

// The About box: the logo, the version and a few words about the program.

#include "framework/CDialog.h"

class CAboutDlg : public CDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
