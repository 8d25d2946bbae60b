#pragma once

// File > New Class: the package (proposed from the tree's selection or the active file),
// the name, the kind of type and whether it has a main method. OK refuses names javac
// would not take.

#include "JavaClassFile.h"

#include "framework/CDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CNewClassDlg : public CDialog
{
    Q_OBJECT
public:
    CNewClassDlg(const QString& package, const QString& root, QWidget* pParent = nullptr);

    QString Package() const;
    QString Name() const;
    JavaTypeKind Kind() const;
    bool HasMainMethod() const;

    QLineEdit* m_editPackage;
    QLineEdit* m_editName;
    QComboBox* m_comboKind;
    QCheckBox* m_checkMain;

protected:
    // The keyboard starts in the name, the package being proposed.
    BOOL OnInitDialog() override;
    void OnOK() override;
};
