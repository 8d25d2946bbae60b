#include "COutputWnd.h"

#include "CBuildEngine.h"
#include "CJavaToolchain.h"
#include "IOutputHost.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/EditorColours.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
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
#include <QScopedValueRollback>
#include <QTimer>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

namespace
{
// Markers of the pane's lines: a compiler message, and the current one.
constexpr int kMessageMarker = 0;
constexpr int kCurrentMarker = 1;

// What the pane reads with when no build gave it a toolchain.
const IToolchain& DefaultToolchain()
{
    static const CJavaToolchain s_javac;
    return s_javac;
}

// Each row gives a command, its handler and the function that sets its enabled state. A null
// handler means the pane only reports a state, and a null update function means it has no state
// rule of its own. Copy appears under two ids, the popup menu's and the Edit menu's.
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
    // QsciCommand's enumerators have the values of the Scintilla messages they send, so the
    // movement commands can be compared by message number. A command in neither switch loses its
    // keys, so a new reading key has to be added to one of them.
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
    // Copies from one LF to the next and adds a CR where it is lacking: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc". A CR without an LF is copied as it is. The reserve covers the worst case, in
    // which every LF needs a CR.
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
        // An LF at index 0 has no character before it, so that test must come first or text[-1]
        // would be read.
        if (lf == 0 || text[lf - 1] != u'\r')
            out += u'\r';
        out += u'\n';
        from = lf + 1;
    }
    return out;
}

COutputWnd::COutputWnd(const QFont* pFont, QWidget* parent)
    : QsciScintilla(parent), m_pToolchain(&DefaultToolchain())
{
    // No notices of the changes made: QScintilla would count the characters up to each
    // change for its accessibility reports, and the pane needs none of them. Assistive
    // technology reads the pane and hears of its changes through CScintillaAccessible.
    // The pane hears only of a change about to be made, to keep its lines' records with
    // them while the user deletes.
    SendScintilla(SCI_SETMODEVENTMASK, long(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int nPosition, int nType, const char*, int nLength, int, int, int, int, int,
                   int) { OnModified(nPosition, nType, nLength); });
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
    if (pFont) {
        // Scintilla takes sizes in points; the output font is given in pixels.
        QFont font = *pFont;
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

// Colours given to Scintilla do not follow the Qt palette by themselves, so a change of theme has
// to set them again, including the highlight mixed from the palette.
void COutputWnd::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        ApplyPaletteColours(this, palette());
        ApplyCurrentMessageColour();
    }
}

// Works in two passes: the first takes the keys from every command that IsReadingCommand rejects,
// the second binds the kept ones again after Scintilla's key table has been emptied. keyPressEvent
// relies on the result, because it lets through just the keys that still have a command.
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
        // Both keys are read before they are set to 0, since the command forgets a key once it is
        // cleared. Setting them again writes them into the emptied table.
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
    Append(text, nullptr, nullptr);
}

void COutputWnd::SetToolchain(const IToolchain* pToolchain)
{
    m_pToolchain = pToolchain ? pToolchain : &DefaultToolchain();
}

void COutputWnd::Append(const QString& text, const QString* pWorkDir,
                        std::vector<MessageRecord>* pRead)
{
    HoldRepaints();
    const QString paneText = ToPaneLineEnds(text);
    const QByteArray bytes = paneText.toUtf8();
    const long nLengthBefore = SendScintilla(SCI_GETLENGTH);
    const long nFirstLine = SendScintilla(SCI_LINEFROMPOSITION, nLengthBefore);
    // The append may continue a line that an append before it began.
    const bool bContinues = SendScintilla(SCI_POSITIONFROMLINE, nFirstLine) < nLengthBefore;
    if (!bytes.isEmpty()) {
        const QScopedValueRollback own(m_bOwnChange, true);
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
        // Appends are not undoable.
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
    if (bytes.isEmpty())
        return;
    const long nLastLine = SendScintilla(SCI_GETLINECOUNT) - 1;
    QList<QStringView> lines = QStringView(paneText).split(u'\n');
    // A CR alone ends a line in the pane too: then the lines are taken from the pane.
    const bool bSameLines = lines.size() == nLastLine - nFirstLine + 1;
    for (long nLine = nFirstLine; nLine <= nLastLine; ++nLine) {
        QString own;
        QStringView line;
        if (bSameLines) {
            line = lines[nLine - nFirstLine];
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        if (nLine == nFirstLine && bContinues) {
            // A line that was read already is read again only when the append added to it;
            // it keeps the folder of the compile that began it.
            if (bSameLines && line.isEmpty())
                continue;
            const MessageRecord* pBefore = RecordOfLine(nLine);
            const QString workDir = pBefore ? pBefore->workDir : QString();
            own = LineText(nLine);
            ReadLine(nLine, own, pWorkDir ? pWorkDir : (workDir.isEmpty() ? nullptr : &workDir),
                     pRead);
            continue;
        }
        if (!bSameLines) {
            own = LineText(nLine);
            line = own;
        }
        ReadLine(nLine, line, pWorkDir, pRead);
    }
}

void COutputWnd::ReadLine(long nLine, QStringView line, const QString* pWorkDir,
                          std::vector<MessageRecord>* pRead)
{
    DropRecord(nLine);
    std::optional<MessageRecord> record;
    if (!line.isEmpty())
        record = m_pToolchain->ReadMessage(line);
    if (record) {
        if (pWorkDir)
            record->workDir = *pWorkDir;
        record->nSpan = LineLength(nLine);
        // The messages of a compile are the ones Next Error walks.
        if (pWorkDir && record->IsCompilerMessage()) {
            SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(nLine), long(kMessageMarker));
            ++m_nMessages;
            if (pRead)
                pRead->push_back(*record);
        }
        m_records.push_back(std::move(*record));
        SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(nLine),
                      static_cast<long>(m_records.size()));
    }
    // The lines after a message may say more of it; this one may be the last of them.
    const int nFollowing = m_pToolchain->FollowingLines();
    const long nMessage = nLine - nFollowing;
    if (nFollowing <= 0 || nMessage < 0)
        return;
    const long nState = SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nMessage));
    if (nState <= 0 || nState > static_cast<long>(m_records.size()))
        return;
    MessageRecord& message = m_records[size_t(nState - 1)];
    QStringList before;
    for (long n = nMessage + 1; n < nLine; ++n)
        before << LineText(n);
    QList<QStringView> following(before.cbegin(), before.cend());
    following << line;
    message.nColumn = m_pToolchain->MessageColumn(message, following).value_or(-1);
}

void COutputWnd::OnModified(int nPosition, int nType, int nLength)
{
    if (m_bOwnChange || !(nType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    m_bEdited = true;
    if (!(nType & SC_MOD_BEFOREDELETE))
        return;
    const long nFirst = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(nPosition));
    const long nLast =
        SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(nPosition + nLength));
    if (nLast == nFirst)
        return; // a change within a line: its length tells
    // Scintilla keeps the first line's state and merges the marks of the others into it.
    for (long nLine = nFirst; nLine < nLast; ++nLine)
        DropRecord(nLine);
    if (nPosition == SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(nFirst)))
        SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(nFirst),
                      SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nLast)));
}

void COutputWnd::DropRecord(long nLine)
{
    const long nState = SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nLine));
    if (nState == 0)
        return;
    SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(nLine), 0L);
    const unsigned long mask = 1UL << kMessageMarker;
    if (SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(nLine)) & mask) {
        SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(nLine), long(kMessageMarker));
        --m_nMessages;
    }
}

const MessageRecord* COutputWnd::RecordOfLine(long nLine) const
{
    const long nState = SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nLine));
    return nState > 0 && nState <= static_cast<long>(m_records.size())
               ? &m_records[size_t(nState - 1)]
               : nullptr;
}

long COutputWnd::LineLength(long nLine) const
{
    return SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(nLine)) -
           SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(nLine));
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

std::vector<MessageRecord> COutputWnd::AppendCompilerOutput(const QString& text,
                                                            const QString& workDir)
{
    std::vector<MessageRecord> read;
    Append(text, &workDir, &read);
    return read;
}

void COutputWnd::clear()
{
    {
        const QScopedValueRollback own(m_bOwnChange, true);
        SendScintilla(SCI_CLEARALL);
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    // The marks and the state of the lines that went were merged into the one left.
    SendScintilla(SCI_MARKERDELETEALL, -1L);
    SendScintilla(SCI_SETLINESTATE, 0UL, 0L);
    m_bEdited = false;
    m_records.clear();
    m_nMessages = 0;
    m_nCurrentMessage = -1;
}

QString COutputWnd::LineText(long nLine) const
{
    const long start = SendScintilla(SCI_POSITIONFROMLINE, nLine);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, nLine);
    // Covers an empty line and a line number past the end. GoToMessage depends on the latter when
    // it reads the two lines below a message at the bottom of the pane.
    if (start < 0 || end <= start)
        return QString();
    // SCI_GETTEXTRANGE writes a terminating zero after the text, so the buffer needs one byte more
    // than the range. That byte is cut off again before decoding.
    QByteArray bytes(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.truncate(end - start);
    return QString::fromUtf8(bytes);
}

// --- error navigation ------------------------------------------------------------------

void COutputWnd::OnLButtonDblClk(const QPoint& point)
{
    // Scintilla returns the position nearest to the point, so a double click to the right of a
    // line's text still finds that line.
    const long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                   static_cast<long>(point.y()));
    GoToMessage(SendScintilla(SCI_LINEFROMPOSITION, pos));
}

bool COutputWnd::GoToMessage(long nLine)
{
    const MessageRecord* pRecord = RecordOfLine(nLine);
    if ((pRecord && pRecord->nSpan != LineLength(nLine)) || (!pRecord && m_bEdited)) {
        // The line was changed in the pane since it was read: it says what it says now.
        const QString workDir = pRecord ? pRecord->workDir : QString();
        ReadLine(nLine, LineText(nLine), workDir.isEmpty() ? nullptr : &workDir, nullptr);
        pRecord = RecordOfLine(nLine);
        if (pRecord) {
            QStringList texts;
            for (int n = 1; n <= m_pToolchain->FollowingLines(); ++n)
                texts << LineText(nLine + n);
            const QList<QStringView> following(texts.cbegin(), texts.cend());
            m_records[size_t(SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(nLine)) -
                             1)]
                .nColumn = m_pToolchain->MessageColumn(*pRecord, following).value_or(-1);
        }
    }
    if (!pRecord || !m_pHost)
        return false;
    const MessageRecord message = *pRecord;
    if (SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(nLine)) & (1 << kMessageMarker))
        SetCurrentMessage(nLine);
    CDravoltView* pEditor = m_pHost->OpenMessageFile(message);
    if (!pEditor)
        return false;
    CEditorPlaces::GoToPlace(pEditor, static_cast<long>(message.nLine) - 1, message.nColumn);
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
        if (m_pHost)
            m_pHost->SetStatusText(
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
    // One part highlight to two parts background in each channel: a highlight value of 30 on a
    // background of 255 gives (30 + 510) / 3 = 180.
    const QColor colour((highlight.red() + 2 * base.red()) / 3,
                        (highlight.green() + 2 * base.green()) / 3,
                        (highlight.blue() + 2 * base.blue()) / 3);
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(kCurrentMarker), colour);
}

long COutputWnd::CurrentMessageLine() const
{
    if (m_nCurrentMessage < 0)
        return -1;
    // The member holds a marker handle, not a line number, so the result stays right when lines
    // above the message are deleted. Scintilla answers -1 if the marker no longer exists.
    return SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(m_nCurrentMessage));
}

void COutputWnd::SetCurrentMessage(long nLine)
{
    // The old highlight goes first, so that one line at a time carries it. The message marker on
    // that line stays, and the searches still find it.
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
    // A key without a command is accepted here, which also keeps Qt from handing it to the parent
    // widget.
    if (standardCommands()->boundTo(key))
        QsciScintilla::keyPressEvent(event);
    else
        event->accept();
    UpdateLineColumn();
}

// Text composed by an input method does not come through keyPressEvent, so it is dropped here
// without reaching the control.
void COutputWnd::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}

void COutputWnd::mousePressEvent(QMouseEvent* event)
{
    // Press and release of the middle button are both held back, so the control does not see half
    // a click.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QsciScintilla::mousePressEvent(event);
    // Runs after the base class has moved the caret, so the status bar gets the new place.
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
    if (!m_pHost)
        return;
    const StatusLineColumn place = StatusLineColumnOf(*this);
    m_pHost->SetLineColumn(place.nLine, place.nColumn);
}

void COutputWnd::contextMenuEvent(QContextMenuEvent* event)
{
    CMDIFrameWnd* pFrame = m_pHost ? m_pHost->Frame() : nullptr;
    if (!pFrame)
        return;
    pFrame->ActivateFrame(-1);
    // The pane's own commands answer for the menu, as they do after a click into it.
    pFrame->SetActiveView(this);
    pFrame->TrackPopupMenu(g_popupOutput, event->globalPos());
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

// A paste by command or key does change the pane, unlike typing, dropping or a middle click.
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

// Reaches back no further than the last append or clear, since both empty the undo buffer.
void COutputWnd::OnEditUndo()
{
    undo();
}

// Shared by copy, cut and delete, which all need a selection that is not empty.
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

// The indicator has no command to run. Its numbers come from UpdateLineColumn; this just keeps it
// enabled.
void COutputWnd::OnUpdateLineColumn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void COutputWnd::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt offers an ignored drag to the parent widgets, which is how dropped files get past the
    // pane.
    if (!AfxDroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}
