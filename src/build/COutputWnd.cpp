#include "COutputWnd.h"

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"

#include <QTextCursor>

COutputWnd::COutputWnd(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    if (g_pApp && g_pApp->m_fontOutput.GetSafeHandle())
        setFont(*g_pApp->m_fontOutput.GetSafeHandle());
}

COutputWnd::~COutputWnd()
{
    if (g_pMainFrame && g_pMainFrame->m_pOutputWnd == this)
        g_pMainFrame->m_pOutputWnd = nullptr;
}

BOOL COutputWnd::OnCmdMsg(UINT, CCmdUI*)
{
    return FALSE;
}

void COutputWnd::AppendText(const QString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void COutputWnd::Clear()
{
    clear();
}
