#pragma once

// Rename and Move to Package: one field, the new name of the source's class or the
// package it goes to.

#include "framework/CDialog.h"

class QLineEdit;

class CRenameDlg : public CDialog
{
    Q_OBJECT
public:
    CRenameDlg(const QString& title, const QString& label, const QString& text,
               QWidget* pParent = nullptr);

    QString Text() const;

    QLineEdit* m_editText;

protected:
    // The keyboard starts in the field, its text selected.
    BOOL OnInitDialog() override;
};
