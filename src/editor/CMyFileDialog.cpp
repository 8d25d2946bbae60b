/*
 * Collects the dialog's settings in one request and passes it to the framework's file prompt,
 * carrying the check box state in and, on success, back out.
 */
#include "CMyFileDialog.h"

#include "framework/CWinApp.h"

CMyFileDialog::CMyFileDialog(BOOL bOpenFileDialog, const QString& defExt, const QString& fileName,
                             UINT flags, const QString& filter, QWidget*)
{
    m_request.bOpenFileDialog = bOpenFileDialog != FALSE;
    m_request.defExt = defExt;
    m_request.fileName = fileName;
    m_request.flags = flags;
    m_request.filter = filter;
    m_request.checkBoxText = QStringLiteral("Unix Format");
}

int CMyFileDialog::DoModal()
{
    m_request.bCheckBox = m_bUnixFormat != FALSE;
    // When the prompt is cancelled, m_bUnixFormat keeps the caller's value.
    if (!AfxPromptFileName(m_request, FolderKind::Sources))
        return IDCANCEL;
    m_bUnixFormat = m_request.bCheckBox ? TRUE : FALSE;
    return IDOK;
}
