#pragma once

// The Help Setup dialog: the path of the help file, typed or found with Browse. OK stores
// the field as it is in the application's help path; Cancel leaves the setting alone.

#include "framework/CDialog.h"

class QLineEdit;

class CHelpPathDlg : public CDialog
{
    Q_OBJECT
public:
    explicit CHelpPathDlg(QWidget* pParent = nullptr);

    QLineEdit* m_editPath;

    void OnBrowse();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
