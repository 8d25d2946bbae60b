#include "CDravoltView.h"

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "resources/Resource.h"

#include "framework/CArchive.h"
#include "framework/CDocument.h"

#include <QIODevice>

CDravoltView::CDravoltView()
{
    setUtf8(true);
    if (g_pApp)
        SetEditorFont(g_pApp->m_fontEditor.GetSafeHandle());
    if (g_pMainFrame) {
        g_pMainFrame->AddEditor(this);
        m_bRegistered = true;
    }
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool bModified) {
        if (bModified && GetDocument())
            GetDocument()->SetModifiedFlag(TRUE);
    });
}

CDravoltView::~CDravoltView()
{
    OnDestroyView();
}

void CDravoltView::OnDestroyView()
{
    if (m_bRegistered && g_pMainFrame)
        g_pMainFrame->RemoveEditor(this);
    m_bRegistered = false;
}

namespace {
const CmdEntry<CDravoltView> kViewCommands[] = {
    {ID_BUILD_COMPILE, &CDravoltView::OnCompile, &CDravoltView::OnUpdateCompile},
};
} // namespace

BOOL CDravoltView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CDravoltView>(this, kViewCommands, nID, pCmdUI);
}

void CDravoltView::SetEditorFont(const QFont* pFont)
{
    if (pFont)
        setFont(*pFont);
}

void CDravoltView::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        const QByteArray bytes = ar.Read(ar.BytesLeft());
        SendScintilla(SCI_CLEARALL);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
        SendScintilla(SCI_EMPTYUNDOBUFFER);
        SendScintilla(SCI_SETSAVEPOINT);
        return;
    }
    const long len = SendScintilla(SCI_GETLENGTH);
    QByteArray bytes(len + 1, Qt::Uninitialized);
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(len + 1), bytes.data());
    bytes.truncate(len);
    ar.Write(bytes);
}
