#include "COutputWnd.h"

#include "CBuildEngine.h"
#include "ErrorLine.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/EditorColours.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CMDIChildWnd.h"
#include "framework/CScintillaAccessible.h"
#include "framework/CaretBlink.h"
#include "framework/ClipboardState.h"
#include "framework/DroppedFiles.h"
#include "framework/StatusLineColumn.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

namespace
{
// Markers of the pane's lines: a compiler message, and the current one.
constexpr int kMessageMarker = 0;
constexpr int kCurrentMarker = 1;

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

COutputWnd::COutputWnd(QWidget* parent) : QsciScintilla(parent)
{
    // No modification notices: QScintilla would count the characters up to each change
    // for its accessibility reports, and the pane needs none of them. Assistive
    // technology reads the pane and hears of its changes through CScintillaAccessible.
    SendScintilla(SCI_SETMODEVENTMASK, 0L);
    setAccessibleName(QStringLiteral("Output"));
    CScintillaAccessible::Attach(this, CScintillaAccessible::Access::ReadOnly);
    FollowDesktopCaretBlink(this);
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
    // The compiler messages are marked for Next Error, without a symbol; the current one
    // is highlighted.
    SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(kMessageMarker),
                  long(SC_MARK_EMPTY));
    SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(kCurrentMarker),
                  long(SC_MARK_BACKGROUND));
    ApplyCurrentMessageColour();
    // Text dropped or pasted with the middle button would change the pane as typing does.
    viewport()->setAcceptDrops(false);
    KeepOnlyReadingKeys();
}

COutputWnd::~COutputWnd() = default;

void COutputWnd::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        ApplyPaletteColours(this, palette());
        ApplyCurrentMessageColour();
    }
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
    HoldRepaints();
    const QByteArray bytes = ToPaneLineEnds(text).toUtf8();
    if (!bytes.isEmpty()) {
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
        // Appends are not undoable.
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
}

void COutputWnd::HoldRepaints()
{
    // The first append paints as it comes; the ones after it within the interval are
    // painted together at its end.
    if (!m_pRepaintTimer) {
        m_pRepaintTimer = new QTimer(this);
        m_pRepaintTimer->setSingleShot(true);
        connect(m_pRepaintTimer, &QTimer::timeout, this, &COutputWnd::ReleaseRepaints);
    }
    if (m_pRepaintTimer->isActive())
        setUpdatesEnabled(false);
    else
        m_pRepaintTimer->start(kRepaintIntervalMs);
}

void COutputWnd::ReleaseRepaints()
{
    if (m_pRepaintTimer)
        m_pRepaintTimer->stop();
    if (!updatesEnabled())
        setUpdatesEnabled(true); // repaints all of the pane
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
    long nLine = nFirst;
    // Each line is read once here: the messages among them are marked for Next Error.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (nLine > nLast)
            break;
        SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(nLine), nState);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (ParseCompilerMessage(line)) {
            SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(nLine), long(kMessageMarker));
            ++m_nMessages;
        }
        ++nLine;
    }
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
    m_nMessages = 0;
    m_nCurrentMessage = -1;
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
    GoToMessage(SendScintilla(SCI_LINEFROMPOSITION, pos));
}

bool COutputWnd::GoToMessage(long nLine)
{
    const QString text = LineText(nLine);
    const std::optional<ErrorLine> error = ParseErrorLine(text);
    if (!error || !g_pMainFrame)
        return false;
    if (SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(nLine)) & (1 << kMessageMarker))
        SetCurrentMessage(nLine);
    CDravoltView* pEditor = g_pMainFrame->Build().OpenMessageFile(*error, WorkDirOfLine(nLine));
    if (!pEditor)
        return false;
    // javac's caret line under the source line it prints shows the column.
    std::optional<int> column;
    if (ParseCompilerMessage(text))
        column = CaretColumn(LineText(nLine + 1), LineText(nLine + 2));
    CEditorPlaces::GoToPlace(pEditor, static_cast<long>(error->nLine) - 1, column.value_or(-1));
    return true;
}

void COutputWnd::GoToNextMessage(int nDirection)
{
    const unsigned long mask = 1UL << kMessageMarker;
    const long nCurrent = CurrentMessageLine();
    long nLine = -1;
    if (nDirection > 0)
        nLine = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(nCurrent + 1), mask);
    else if (nCurrent != 0)
        nLine =
            SendScintilla(SCI_MARKERPREVIOUS,
                          static_cast<unsigned long>(
                              nCurrent < 0 ? SendScintilla(SCI_GETLINECOUNT) - 1 : nCurrent - 1),
                          mask);
    if (nLine < 0) {
        if (g_pMainFrame)
            g_pMainFrame->SetStatusText(
                AfxLoadString(nDirection > 0 ? IDS_NO_NEXT_MESSAGE : IDS_NO_PREVIOUS_MESSAGE));
        return;
    }
    GoToMessage(nLine);
}

void COutputWnd::ApplyCurrentMessageColour()
{
    // The selection's colour, lightened (or darkened) towards the pane's background.
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor base = palette().color(QPalette::Base);
    const QColor colour((highlight.red() + 2 * base.red()) / 3,
                        (highlight.green() + 2 * base.green()) / 3,
                        (highlight.blue() + 2 * base.blue()) / 3);
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(kCurrentMarker), colour);
}

long COutputWnd::CurrentMessageLine() const
{
    if (m_nCurrentMessage < 0)
        return -1;
    return SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(m_nCurrentMessage));
}

void COutputWnd::SetCurrentMessage(long nLine)
{
    if (m_nCurrentMessage >= 0)
        SendScintilla(SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(m_nCurrentMessage));
    m_nCurrentMessage = static_cast<int>(
        SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(nLine), long(kCurrentMarker)));
    // The caret to the line's start, and the line in view.
    SendScintilla(SCI_GOTOLINE, static_cast<unsigned long>(nLine));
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
    const StatusLineColumn place = StatusLineColumnOf(*this);
    g_pMainFrame->SetLineColumn(place.nLine, place.nColumn);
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
