#pragma once

// The Tabs dialog of the Options menu: the tab width, which is also one level of
// indentation, and whether indenting writes tabs or spaces. The caller sets the two
// values before the dialog runs and takes them back after OK; Cancel leaves them alone.

#include "framework/CDialog.h"

class QRadioButton;
class QSpinBox;

class CTabsDlg : public CDialog
{
    Q_OBJECT
public:
    static constexpr int kMinTabWidth = 1;
    static constexpr int kMaxTabWidth = 16;

    explicit CTabsDlg(QWidget* pParent = nullptr);

    int m_nTabWidth = 4;
    bool m_bUseTabs = false;

    QSpinBox* m_spinTabWidth;
    QRadioButton* m_radioSpaces;
    QRadioButton* m_radioTabs;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
