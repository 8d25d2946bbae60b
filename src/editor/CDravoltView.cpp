#include "CDravoltView.h"

#include "CEditorPlaces.h"
#include "CEditorStyler.h"
#include "CFindReplaceDlg.h"
#include "EditorText.h"
#include "IEditorRegistry.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CScintillaAccessible.h"
#include "framework/CaretBlink.h"
#include "framework/ClipboardState.h"
#include "framework/DroppedFiles.h"
#include "framework/StatusLineColumn.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjava.h>

#include <algorithm>

qint64 CDravoltView::nMaxSize = CDravoltView::kDefaultMaxSize;

namespace
{
// The blank space between the margins and the text, in pixels.
constexpr int kTextMargin = 10;
// The line-number margin shows at least this many digits, plus a little room.
constexpr int kMinLineNumberDigits = 3;
constexpr int kLineNumberPadding = 8;
constexpr int kLineNumberMargin = 0;
constexpr int kSymbolMargin = 1;

const CmdEntry<CDravoltView> kViewCommands[] = {
    {ID_EDIT_UNDO, &CDravoltView::OnEditUndo, &CDravoltView::OnUpdateEditUndo},
    {ID_EDIT_REDO, &CDravoltView::OnEditRedo, &CDravoltView::OnUpdateEditRedo},
    {ID_EDIT_GOTO_LINE, &CDravoltView::OnEditGotoLine, nullptr},
    {ID_EDIT_CUT, &CDravoltView::OnEditCut, &CDravoltView::OnUpdateNeedSel},
    {ID_EDIT_COPY, &CDravoltView::OnEditCopy, &CDravoltView::OnUpdateNeedSel},
    {ID_EDIT_PASTE, &CDravoltView::OnEditPaste, &CDravoltView::OnUpdateEditPaste},
    {ID_EDIT_CLEAR, &CDravoltView::OnEditClear, &CDravoltView::OnUpdateNeedSel},
    {ID_EDIT_SELECT_ALL, &CDravoltView::OnEditSelectAll, &CDravoltView::OnUpdateNeedText},
    {ID_EDIT_FIND, &CDravoltView::OnEditFind, &CDravoltView::OnUpdateNeedText},
    {ID_EDIT_REPEAT, &CDravoltView::OnEditRepeat, &CDravoltView::OnUpdateNeedFind},
    {ID_EDIT_REPLACE, &CDravoltView::OnEditReplace, &CDravoltView::OnUpdateNeedText},
    {ID_FILE_SAVE_AS, &CDravoltView::OnFileSaveAs, nullptr},
    {ID_FILE_PRINT, &CDravoltView::OnFilePrint, nullptr},
    {ID_FILE_PRINT_DIRECT, &CDravoltView::OnFilePrintDirect, nullptr},
    {ID_FILE_PRINT_PREVIEW, &CDravoltView::OnFilePrintPreview, nullptr},
    {ID_INDICATOR_LINECOL, nullptr, &CDravoltView::OnUpdateLineColumn},
    {ID_INDICATOR_LINEENDS, nullptr, &CDravoltView::OnUpdateLineEnds},
    {ID_INDICATOR_ENCODING, nullptr, &CDravoltView::OnUpdateEncoding},
    {ID_HELP, &CDravoltView::OnHelpInfo, nullptr},
};

// The modification reports the editor needs: folding and markers. (A report goes out
// when any of its flags is in the mask, so the flags that insertions and deletions carry
// are all left out: QScintilla would count the characters before each change for its
// accessibility reports. Assistive technology gets its own, CScintillaAccessible.)
constexpr unsigned long kQuietModEvents = QsciScintillaBase::SC_MOD_CHANGEFOLD |
                                          QsciScintillaBase::SC_MOD_CHANGEMARKER |
                                          QsciScintillaBase::SC_MOD_CONTAINER;

int DigitCount(long n)
{
    int nDigits = 1;
    while (n >= 10) {
        n /= 10;
        ++nDigits;
    }
    return nDigits;
}

// The window the editors belong to once it is up; null before and after.
IEditorRegistry* UpWindow()
{
    IEditorRegistry* pWindow = CEditorPlaces::Registry();
    return pWindow && pWindow->IsWindowUp() ? pWindow : nullptr;
}

EditorLooks CurrentLooks()
{
    const IEditorRegistry* pWindow = CEditorPlaces::Registry();
    return pWindow ? pWindow->EditorAppearance() : EditorLooks{};
}
} // namespace

CDravoltView::CDravoltView()
{
    // The editor holds CR LF line ends: Enter and pasted text get them too.
    setEolMode(EolWindows);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1UL);
    setUtf8(true);
    SendScintilla(SCI_SETMARGINLEFT, 0UL, static_cast<long>(kTextMargin));
    SendScintilla(SCI_SETMARGINRIGHT, 0UL, 0L);
    setMarginWidth(kSymbolMargin, 0);
    setMarginLineNumbers(kLineNumberMargin, true);
    LeaveWindowShortcutsToFrame();

    m_pStyler = new CEditorStyler(this);
    const EditorLooks looks = CurrentLooks();
    m_font = looks.bHasFont ? looks.font : QApplication::font();
    ApplyEditorOptions();

    if (IEditorRegistry* pWindow = UpWindow()) {
        pWindow->AddEditor(this);
        m_bRegistered = true;
    }
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool bModified) {
        if (CDocument* pDoc = GetDocument())
            pDoc->SetModifiedFlag(bModified);
    });
    SendScintilla(SCI_SETMODEVENTMASK, kQuietModEvents);
    CScintillaAccessible::Attach(this, CScintillaAccessible::Access::Editable);
    FollowDesktopCaretBlink(this);
    // After every change of the text or the selection: the line-number margin's width,
    // and what the edit commands may do.
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &CDravoltView::OnCharAdded);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        UpdateLineNumberWidth();
        UpdateBraceMatch();
        // The caret moved by a command (Find, Go to Line, a compiler message) while
        // the editor has the focus: the pane follows it as it follows keys.
        if ((updated & SC_UPDATE_SELECTION) && hasFocus())
            UpdateLineColumn();
        if (IEditorRegistry* pWindow = UpWindow(); pWindow && pWindow->Frame())
            pWindow->Frame()->RequestUpdate();
    });
}

void CDravoltView::UpdateModificationEvents(bool bLoading)
{
    // A file being loaded is new as a whole: its pieces are not reported one by one.
    CScintillaAccessible::SetQuiet(this, bLoading);
}

CDravoltView::~CDravoltView()
{
    OnDestroyView();
}

void CDravoltView::OnInitialUpdate()
{
    // A second window on a document shows the same text: the first editor's buffer.
    CDocument* pDoc = GetDocument();
    if (!pDoc)
        return;
    for (CView* pView : pDoc->GetViews()) {
        auto* pFirst = dynamic_cast<CDravoltView*>(pView);
        if (!pFirst || pFirst == this)
            continue;
        const bool bModified = pDoc->IsModified();
        setDocument(pFirst->document());
        m_bUnixFormat = pFirst->m_bUnixFormat;
        m_nLineEnds = pFirst->m_nLineEnds;
        pDoc->SetModifiedFlag(bModified);
        UpdateLineNumberWidth();
        break;
    }
}

void CDravoltView::OnDestroyView()
{
    if (CFindReplaceDlg* pDlg = CFindReplaceDlg::Instance(); pDlg && pDlg->Target() == this)
        pDlg->SetTarget(nullptr);
    if (IEditorRegistry* pWindow = m_bRegistered ? UpWindow() : nullptr)
        pWindow->RemoveEditor(this);
    m_bRegistered = false;
}

BOOL CDravoltView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    // F1 looks the word up only while the editor has the focus; elsewhere it is the
    // framework's Help.
    if (nID == ID_HELP) {
        const QWidget* pFocus = QApplication::focusWidget();
        if (pFocus != this && !isAncestorOf(pFocus))
            return FALSE;
    }
    return DispatchCmd<CDravoltView>(this, kViewCommands, nID, pCmdUI);
}

// --- appearance --------------------------------------------------------------------

void CDravoltView::SetEditorFont(const QFont* pFont)
{
    m_font = pFont ? *pFont : QApplication::font();
    ApplyFont();
}

void CDravoltView::ApplyFont()
{
    // Scintilla takes sizes in points; the editor font is given in pixels.
    QFont font = m_font;
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / logicalDpiY());
    if (QsciLexer* pLexer = lexer()) {
        pLexer->setDefaultFont(font);
        pLexer->setFont(font);
        // The colouring's own emphasis (keywords in bold) stays.
        QFont bold = font;
        bold.setBold(true);
        for (int style = 0; style <= STYLE_MAX; ++style) {
            if (!pLexer->description(style).isEmpty() && pLexer->defaultFont(style).bold())
                pLexer->setFont(bold, style);
        }
    } else {
        setFont(font);
    }
    setMarginsFont(font);
    m_nLineNumberDigits = 0;
    UpdateLineNumberWidth();
}

void CDravoltView::ApplyEditorOptions()
{
    const bool bColouring = CurrentLooks().bSyntaxColouring;
    if (bColouring && !lexer()) {
        // The lexer gives the looks of the styles; the styler lexes the text with its
        // settings (CEditorStyler).
        setLexer(new QsciLexerJava(this));
    } else if (!bColouring && lexer()) {
        QsciLexer* pLexer = lexer();
        setLexer(nullptr);
        delete pLexer;
    }
    m_pStyler->SetActive(lexer() != nullptr);
    ApplyFont();
    ApplyTabSettings();
    ApplyColours();
}

void CDravoltView::UpdateLineNumberWidth()
{
    if (!CurrentLooks().bLineNumbers) {
        m_nLineNumberDigits = -1;
        setMarginWidth(kLineNumberMargin, 0);
        return;
    }
    const int nDigits = std::max(kMinLineNumberDigits, DigitCount(lines()));
    if (nDigits == m_nLineNumberDigits)
        return;
    m_nLineNumberDigits = nDigits;
    const QByteArray sample(nDigits, '9');
    const long nWidth =
        SendScintilla(SCI_TEXTWIDTH, static_cast<uintptr_t>(STYLE_LINENUMBER), sample.constData());
    setMarginWidth(kLineNumberMargin, static_cast<int>(nWidth) + kLineNumberPadding);
}

void CDravoltView::recolor(int start, int /*end*/)
{
    // Styling a large file from start to end takes seconds: the styles from start on
    // are given up, and the lines shown are styled again before the next paint.
    if (m_pStyler)
        m_pStyler->Invalidate(start);
}

void CDravoltView::paintEvent(QPaintEvent* event)
{
    m_pStyler->StyleShownLines();
    QsciScintilla::paintEvent(event);
}

void CDravoltView::LeaveWindowShortcutsToFrame()
{
    // QScintilla claims the keys bound to its own commands before the window's
    // shortcuts see them. The window's keys (Ctrl+Z, Ctrl+C, ...) go to the window's
    // commands, which come back here with the framework's enabling rules.
    for (const AccelDef& accel : g_accelMainFrame) {
        const int key = accel.key.toCombined();
        for (QsciCommand* pCmd : standardCommands()->commands()) {
            if (pCmd->key() == key)
                pCmd->setKey(0);
            if (pCmd->alternateKey() == key)
                pCmd->setAlternateKey(0);
        }
    }
}

// --- text --------------------------------------------------------------------------

const char* CDravoltView::LockBuffer() const
{
    return static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
}

qsizetype CDravoltView::GetBufferLength() const
{
    return SendScintilla(SCI_GETLENGTH);
}

QByteArray CDravoltView::GetBytes() const
{
    QByteArray bytes;
    bytes.reserve(GetBufferLength());
    ForEachTextPiece([&](const char* p, qsizetype n) { bytes.append(p, n); });
    return bytes;
}

void CDravoltView::ForEachTextPiece(const std::function<void(const char*, qsizetype)>& sink) const
{
    const long nLen = SendScintilla(SCI_GETLENGTH);
    const long nGap = std::clamp(SendScintilla(SCI_GETGAPPOSITION), 0L, nLen);
    // A range on one side of the gap is handed out where it lies.
    const auto piece = [&](long nFrom, long nCount) {
        if (nCount > 0)
            sink(reinterpret_cast<const char*>(
                     SendScintilla(SCI_GETRANGEPOINTER, static_cast<uintptr_t>(nFrom), nCount)),
                 nCount);
    };
    piece(0, nGap);
    piece(nGap, nLen - nGap);
}

QString CDravoltView::DecodeText(const char* pText, qsizetype nLen) const
{
    return isUtf8() ? QString::fromUtf8(pText, nLen) : QString::fromLatin1(pText, nLen);
}

QByteArray CDravoltView::EncodeText(const QString& text) const
{
    return isUtf8() ? text.toUtf8() : text.toLatin1();
}

void CDravoltView::FindWordAtCaret(qsizetype& nStart, qsizetype& nEnd) const
{
    const qsizetype nCaret = SendScintilla(SCI_GETCURRENTPOS);
    ::FindWordAtCaret(LockBuffer(), GetBufferLength(), nCaret, nStart, nEnd);
}

// --- events ------------------------------------------------------------------------

void CDravoltView::UpdateLineColumn()
{
    IEditorRegistry* pWindow = UpWindow();
    if (!pWindow)
        return;
    const StatusLineColumn place = StatusLineColumnOf(*this);
    pWindow->SetLineColumn(place.nLine, place.nColumn);
}

void CDravoltView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool bEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (bEnter && mods == Qt::NoModifier && !isReadOnly() && !isListActive()) {
        event->accept();
        NewLineIndented();
    } else {
        QsciScintilla::keyPressEvent(event);
    }
    UpdateLineColumn();
}

bool CDravoltView::event(QEvent* event)
{
    // The window's shortcuts are looked up after this: their commands' enabled state
    // must be that of this very moment, not of the last update pass.
    const bool bResult = QsciScintilla::event(event);
    if (event->type() == QEvent::ShortcutOverride && !event->isAccepted()) {
        if (IEditorRegistry* pWindow = UpWindow(); pWindow && pWindow->Frame())
            pWindow->Frame()->UpdateCmdUI();
    }
    return bResult;
}

void CDravoltView::mousePressEvent(QMouseEvent* event)
{
    m_nCaretBeforePress = SendScintilla(SCI_GETCURRENTPOS);
    m_bButtonDown = true;
    QsciScintilla::mousePressEvent(event);
    UpdateLineColumn();
}

void CDravoltView::mouseReleaseEvent(QMouseEvent* event)
{
    QsciScintilla::mouseReleaseEvent(event);
    m_bButtonDown = false;
    if (m_nWordStart >= 0) {
        // The control has ended its own handling of the click: the word stays selected.
        SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(m_nWordStart), m_nWordEnd);
        m_nWordStart = m_nWordEnd = -1;
    }
}

void CDravoltView::focusInEvent(QFocusEvent* event)
{
    QsciScintilla::focusInEvent(event);
    UpdateLineColumn();
}

void CDravoltView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The editor's own word rule, at the caret where the first click put it; the
    // control's word selection does not count. (Where the second click also arrives as
    // a press, the control has already acted on it: the caret from before it is used.)
    event->accept();
    const qsizetype nCaret = m_bButtonDown ? m_nCaretBeforePress : SendScintilla(SCI_GETCURRENTPOS);
    qsizetype nStart = 0;
    qsizetype nEnd = 0;
    ::FindWordAtCaret(LockBuffer(), GetBufferLength(), nCaret, nStart, nEnd);
    nEnd = std::min(nEnd, GetBufferLength());
    m_nWordStart = static_cast<long>(nStart);
    m_nWordEnd = static_cast<long>(nEnd);
    m_bButtonDown = true;
    SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nStart), static_cast<long>(nEnd));
    SendScintilla(SCI_SCROLLCARET);
}

void CDravoltView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The menu's commands go to the active editor: make it this one first.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ActivateFrame();
    if (IEditorRegistry* pWindow = UpWindow(); pWindow && pWindow->Frame())
        pWindow->Frame()->TrackPopupMenu(g_popupEditor, event->globalPos());
}

void CDravoltView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AfxDroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

// --- edit commands -----------------------------------------------------------------

void CDravoltView::OnEditUndo()
{
    undo();
}

void CDravoltView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(isUndoAvailable());
}

void CDravoltView::OnEditRedo()
{
    redo();
}

void CDravoltView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(isRedoAvailable());
}

void CDravoltView::OnEditCut()
{
    cut();
}

void CDravoltView::OnEditCopy()
{
    copy();
}

void CDravoltView::OnEditClear()
{
    removeSelectedText();
}

void CDravoltView::OnUpdateNeedSel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(hasSelectedText());
}

void CDravoltView::OnEditPaste()
{
    paste();
}

void CDravoltView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!isReadOnly() && ClipboardHasText());
}

void CDravoltView::OnEditSelectAll()
{
    selectAll();
}

void CDravoltView::OnUpdateNeedText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetBufferLength() != 0);
}

void CDravoltView::OnUpdateLineColumn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
