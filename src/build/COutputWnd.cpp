#include "COutputWnd.h"

#include "ErrorLine.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/EditorColours.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CMDIChildWnd.h"
#include "framework/CScintillaAccessible.h"
#include "framework/ClipboardState.h"
#include "framework/DroppedFiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

namespace
{
const CmdEntry<COutputWnd> kOutputCommands[] = {
    {ID_OUTPUT_COPY, &COutputWnd::OnEditCopy, &COutputWnd::OnUpdateOutputCopy},
    {ID_OUTPUT_SELECTALL, &COutputWnd::OnEditSelectAll, nullptr},
    {ID_EDIT_COPY, &COutputWnd::OnEditCopy, &COutputWnd::OnUpdateOutputCopy},
    {ID_EDIT_CUT, &COutputWnd::OnEditCut, &COutputWnd::OnUpdateOutputCopy},
    {ID_EDIT_CLEAR, &COutputWnd::OnEditClear, &COutputWnd::OnUpdateOutputCopy},
    {ID_EDIT_PASTE, &COutputWnd::OnEditPaste, &COutputWnd::OnUpdateEditPaste},
    {ID_EDIT_SELECT_ALL, &COutputWnd::OnEditSelectAll, &COutputWnd::OnUpdateNeedText},
    {ID_EDIT_UNDO, &COutputWnd::OnEditUndo, &COutputWnd::OnUpdateEditUndo},
    {ID_INDICATOR_LINECOL, nullptr, &COutputWnd::OnUpdateLineColumn},
};

// The editing keys the pane keeps: moving and selecting, Delete, and the clipboard.
// Everything else that would change the text as typing does is unbound.
bool IsReadingCommand(QsciCommand::Command command)
{
    switch (command) {
    case QsciCommand::Delete:
    case QsciCommand::SelectionCut:
    case QsciCommand::SelectionCopy:
    case QsciCommand::Paste:
    case QsciCommand::Undo:
    case QsciCommand::SelectAll:
    case QsciCommand::Cancel:
        return true;
    default:
        break;
    }
    const unsigned int message = static_cast<unsigned int>(command);
    switch (message) {
    case QsciScintillaBase::SCI_LINEDOWN:
    case QsciScintillaBase::SCI_LINEDOWNEXTEND:
    case QsciScintillaBase::SCI_LINEUP:
    case QsciScintillaBase::SCI_LINEUPEXTEND:
    case QsciScintillaBase::SCI_LINESCROLLDOWN:
    case QsciScintillaBase::SCI_LINESCROLLUP:
    case QsciScintillaBase::SCI_CHARLEFT:
    case QsciScintillaBase::SCI_CHARLEFTEXTEND:
    case QsciScintillaBase::SCI_CHARRIGHT:
    case QsciScintillaBase::SCI_CHARRIGHTEXTEND:
    case QsciScintillaBase::SCI_WORDLEFT:
    case QsciScintillaBase::SCI_WORDLEFTEXTEND:
    case QsciScintillaBase::SCI_WORDRIGHT:
    case QsciScintillaBase::SCI_WORDRIGHTEXTEND:
    case QsciScintillaBase::SCI_HOME:
    case QsciScintillaBase::SCI_HOMEEXTEND:
    case QsciScintillaBase::SCI_VCHOME:
    case QsciScintillaBase::SCI_VCHOMEEXTEND:
    case QsciScintillaBase::SCI_LINEEND:
    case QsciScintillaBase::SCI_LINEENDEXTEND:
    case QsciScintillaBase::SCI_DOCUMENTSTART:
    case QsciScintillaBase::SCI_DOCUMENTSTARTEXTEND:
    case QsciScintillaBase::SCI_DOCUMENTEND:
    case QsciScintillaBase::SCI_DOCUMENTENDEXTEND:
    case QsciScintillaBase::SCI_PAGEUP:
    case QsciScintillaBase::SCI_PAGEUPEXTEND:
    case QsciScintillaBase::SCI_PAGEDOWN:
    case QsciScintillaBase::SCI_PAGEDOWNEXTEND:
        return true;
    default:
        return false;
    }
}
} // namespace

QString ToPaneLineEnds(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', from);
        if (lf < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, lf - from);
        if (lf == 0 || text[lf - 1] != u'\r')
            out += u'\r';
        out += u'\n';
        from = lf + 1;
    }
    return out;
}

void SelectEditorLine(QsciScintilla* pEditor, long nLine)
{
    const long caret = pEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (nLine < 0)
        nLine = pEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    if (nLine >= pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) {
        pEditor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
        return;
    }
    const long start = pEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
    const long end = pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nLine);
    pEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}

COutputWnd::COutputWnd(QWidget* parent) : QsciScintilla(parent)
{
    // No modification notices: QScintilla would count the characters up to each change
    // for its accessibility reports, and the pane needs none of them. Assistive
    // technology reads the pane and hears of its changes through CScintillaAccessible.
    SendScintilla(SCI_SETMODEVENTMASK, 0L);
    setAccessibleName(QStringLiteral("Output"));
    CScintillaAccessible::Attach(this, CScintillaAccessible::Access::ReadOnly);
    setUtf8(true);
    setEolMode(QsciScintilla::EolWindows);
    for (int margin = 0; margin < 3; ++margin)
        setMarginWidth(margin, 0);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    if (g_pApp && g_pApp->m_fontOutput.GetSafeHandle()) {
        // Scintilla takes sizes in points; the output font is given in pixels.
        QFont font = *g_pApp->m_fontOutput.GetSafeHandle();
        if (font.pixelSize() > 0)
            font.setPointSizeF(font.pixelSize() * 72.0 / logicalDpiY());
        setFont(font);
    }
    ApplyPaletteColours(this, palette());
    // Text dropped or pasted with the middle button would change the pane as typing does.
    viewport()->setAcceptDrops(false);
    KeepOnlyReadingKeys();
}

COutputWnd::~COutputWnd() = default;

void COutputWnd::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyPaletteColours(this, palette());
}

void COutputWnd::KeepOnlyReadingKeys()
{
    QsciCommandSet* pCommands = standardCommands();
    const QList<QsciCommand*> commands = pCommands->commands();
    for (QsciCommand* pCommand : commands) {
        if (!IsReadingCommand(pCommand->command())) {
            pCommand->setKey(0);
            pCommand->setAlternateKey(0);
        }
    }
    // Scintilla's own table may hold keys the command set does not know: start it
    // afresh with the kept ones.
    SendScintilla(SCI_CLEARALLCMDKEYS);
    for (QsciCommand* pCommand : commands) {
        if (!IsReadingCommand(pCommand->command()))
            continue;
        const int key = pCommand->key();
        const int alternate = pCommand->alternateKey();
        pCommand->setKey(0);
        pCommand->setAlternateKey(0);
        pCommand->setKey(key);
        pCommand->setAlternateKey(alternate);
    }
}

BOOL COutputWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<COutputWnd>(this, kOutputCommands, nID, pCmdUI);
}

void COutputWnd::AppendText(const QString& text)
{
    const QByteArray bytes = ToPaneLineEnds(text).toUtf8();
    if (!bytes.isEmpty()) {
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
        // Appends are not undoable.
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
}

void COutputWnd::AppendCompilerOutput(const QString& text, const QString& workDir)
{
    AppendText(text);
    if (text.isEmpty())
        return;
    // The lines the text filled, counted back from the end: the pane may have let go of
    // text at its start meanwhile.
    const long nLast = SendScintilla(SCI_GETLINECOUNT) - 1;
    const long nFirst = std::max(0L, nLast - static_cast<long>(text.count(u'\n')));
    if (m_workDirs.isEmpty() || m_workDirs.last() != workDir)
        m_workDirs << workDir;
    const long nState = static_cast<long>(m_workDirs.size());
    for (long nLine = nFirst; nLine <= nLast; ++nLine)
        SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(nLine), nState);
}

QString COutputWnd::WorkDirOfLine(long nLine) const
{
    const long nState = SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nLine));
    return nState > 0 && nState <= m_workDirs.size() ? m_workDirs[nState - 1] : QString();
}

void COutputWnd::clear()
{
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_workDirs.clear();
}

QString COutputWnd::LineText(long nLine) const
{
    const long start = SendScintilla(SCI_POSITIONFROMLINE, nLine);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, nLine);
    if (start < 0 || end <= start)
        return QString();
    QByteArray bytes(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.truncate(end - start);
    return QString::fromUtf8(bytes);
}

// --- error navigation ------------------------------------------------------------------

void COutputWnd::OnLButtonDblClk(const QPoint& point)
{
    const long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                   static_cast<long>(point.y()));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, pos);
    const std::optional<ErrorLine> error = ParseErrorLine(LineText(line));
    if (!error || !g_pMainFrame)
        return;
    CDravoltView* pEditor = g_pMainFrame->FindOrOpenEditor(error->fileName);
    if (!pEditor)
        return;
    SelectEditorLine(pEditor, static_cast<long>(error->nLine) - 1);
    if (auto* pFrame = dynamic_cast<CMDIChildWnd*>(pEditor->GetParentFrame()))
        pFrame->ActivateFrame();
    pEditor->setFocus();
}

void COutputWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The control never sees the double click: it would select a word.
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

// --- keys, mouse, focus -----------------------------------------------------------------

void COutputWnd::keyPressEvent(QKeyEvent* event)
{
    // Only the kept keys reach the control: any other key would type its character
    // (Enter, Tab and Backspace among them), and typing does not change the pane.
    const int key = event->key() | (event->modifiers() & ~Qt::KeypadModifier).toInt();
    if (standardCommands()->boundTo(key))
        QsciScintilla::keyPressEvent(event);
    else
        event->accept();
    UpdateLineColumn();
}

void COutputWnd::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}

void COutputWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QsciScintilla::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        UpdateLineColumn();
}

void COutputWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QsciScintilla::mouseReleaseEvent(event);
}

void COutputWnd::focusInEvent(QFocusEvent* event)
{
    QsciScintilla::focusInEvent(event);
    // The pane starts hidden at no height and may get the window's first focus then;
    // a caret nobody sees has no place in the status bar.
    if (height() > 0)
        UpdateLineColumn();
}

void COutputWnd::UpdateLineColumn()
{
    if (!g_pMainFrame)
        return;
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, end);
    const long caretLine = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, caretLine);
    g_pMainFrame->SetLineColumn(static_cast<int>(line + 1), static_cast<int>(end - lineStart + 1));
}

void COutputWnd::contextMenuEvent(QContextMenuEvent* event)
{
    if (!g_pMainFrame)
        return;
    g_pMainFrame->ActivateFrame(-1);
    // The pane's own commands answer for the menu, as they do after a click into it.
    g_pMainFrame->SetActiveView(this);
    g_pMainFrame->TrackPopupMenu(g_popupOutput, event->globalPos());
}

// --- commands --------------------------------------------------------------------------

void COutputWnd::OnEditCopy()
{
    copy();
}

void COutputWnd::OnEditCut()
{
    cut();
}

void COutputWnd::OnEditPaste()
{
    paste();
}

void COutputWnd::OnEditClear()
{
    removeSelectedText();
}

void COutputWnd::OnEditSelectAll()
{
    selectAll();
}

void COutputWnd::OnEditUndo()
{
    undo();
}

void COutputWnd::OnUpdateOutputCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SendScintilla(SCI_GETSELECTIONEND) > SendScintilla(SCI_GETSELECTIONSTART));
}

void COutputWnd::OnUpdateNeedText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SendScintilla(SCI_GETLENGTH) > 0);
}

void COutputWnd::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ClipboardHasText());
}

void COutputWnd::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(isUndoAvailable());
}

void COutputWnd::OnUpdateLineColumn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void COutputWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AfxDroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}
