#pragma once

// The Save As dialog of source files: the file dialog with a "Unix Format" check box.

#include "framework/CPrompts.h"

#include <QString>

class QWidget;

class CMyFileDialog
{
public:
    CMyFileDialog(BOOL bOpenFileDialog, const QString& defExt, const QString& fileName, UINT flags,
                  const QString& filter, QWidget* pParentWnd);

    void SetTitle(const QString& title) { m_request.title = title; }
    void SetInitialDir(const QString& dir) { m_request.initialDir = dir; }
    void SetFileName(const QString& name) { m_request.fileName = name; }

    // IDOK when the user confirmed a file; m_bUnixFormat then holds the box.
    int DoModal();
    QString GetPathName() const { return m_request.pathName; }

    BOOL m_bUnixFormat = FALSE;

private:
    FileDialogRequest m_request;
};
