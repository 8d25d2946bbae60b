#include "CCompletion.h"

#include "CCompletionPopup.h"
#include "CJavadocSentences.h"
#include "CLiveAnalysis.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace
{
const CmdEntry<CCompletion> kCompletionCommands[] = {
    {ID_EDIT_COMPLETE_WORD, &CCompletion::OnEditCompleteWord,
     &CCompletion::OnUpdateEditCompleteWord},
};

bool IsListKey(int nKey)
{
    switch (nKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

long Caret(CDravoltView* pView)
{
    return pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

long LineOf(CDravoltView* pView, long nPos)
{
    return pView->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, nPos);
}

// The end of the word that the caret is in or before.
long WordEnd(CDravoltView* pView, long nFrom)
{
    const long nLength = pView->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long nEnd = nFrom;
    while (nEnd < nLength) {
        const long nNext = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER,
                                                static_cast<unsigned long>(nEnd));
        const QByteArray bytes = pView->TextRange(nEnd, nNext);
        const QString ch = pView->DecodeText(bytes.constData(), bytes.size());
        if (ch.isEmpty() || !IsJavaWordChar(ch[0]))
            break;
        nEnd = nNext;
    }
    return nEnd;
}
} // namespace

CCompletion::CCompletion(CMDIFrameWnd& frame, CLiveAnalysis& analysis,
                         std::function<QString()> helpPath)
    : m_frame(frame), m_analysis(analysis), m_helpPath(std::move(helpPath)),
      m_pSentences(std::make_unique<CJavadocSentences>())
{
    m_pPopup = new CCompletionPopup(&frame);
    connect(m_pPopup, &CCompletionPopup::Activated, this, [this](int nRow) {
        m_pPopup->SetCurrentRow(nRow);
        Accept(false);
    });
    connect(m_pPopup, &CCompletionPopup::CurrentChanged, this, &CCompletion::ShowDocumentation);
    m_pDotTimer = new QTimer(this);
    m_pDotTimer->setSingleShot(true);
    m_pDotTimer->setInterval(kDotPauseMs);
    connect(m_pDotTimer, &QTimer::timeout, this, &CCompletion::OnDotPause);
    // An editor is taken on when it first has the keyboard: before that nothing is typed
    // into it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* pNow) {
        if (auto* pView = qobject_cast<CDravoltView*>(pNow))
            Attach(pView);
        else if (IsShown() && pNow && pNow != m_pView && !m_pPopup->isAncestorOf(pNow))
            Close();
    });
    m_frame.RegisterCommandTarget(this);
}

CCompletion::~CCompletion()
{
    m_frame.UnregisterCommandTarget(this);
    m_analysis.Service().Cancel(m_nRequest);
}

BOOL CCompletion::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CCompletion>(this, kCompletionCommands, nID, pCmdUI);
}

CDravoltView* CCompletion::ActiveEditor() const
{
    CMDIChildWnd* pChild = m_frame.MDIGetActive();
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

void CCompletion::OnEditCompleteWord()
{
    if (CDravoltView* pView = ActiveEditor())
        Complete(pView);
}

void CCompletion::OnUpdateEditCompleteWord(CCmdUI* pCmdUI)
{
    CDravoltView* pView = ActiveEditor();
    pCmdUI->Enable(pView && m_analysis.IsEnabled() && !CLiveAnalysis::SourcePath(pView).isEmpty());
}

void CCompletion::Attach(CDravoltView* pView)
{
    m_attached.removeAll(nullptr);
    if (m_attached.contains(pView))
        return;
    m_attached << pView;
    pView->installEventFilter(this);
    pView->viewport()->installEventFilter(this);
    connect(pView, &QsciScintillaBase::SCN_CHARADDED, this,
            [this, pView](int ch) { OnCharAdded(pView, ch); });
}

QString CCompletion::Text(CDravoltView* pView, long nStart, long nEnd)
{
    const QByteArray bytes = pView->TextRange(nStart, nEnd);
    return pView->DecodeText(bytes.constData(), bytes.size());
}

void CCompletion::Complete(CDravoltView* pView)
{
    const QString path = CLiveAnalysis::SourcePath(pView);
    if (path.isEmpty() || !m_analysis.IsEnabled())
        return;
    Attach(pView);
    m_pDotTimer->stop();
    m_analysis.Service().Cancel(m_nRequest);
    m_analysis.SendText(pView);
    const long nCaret = Caret(pView);
    const int nCaretChars = CLiveAnalysis::CharOffset(pView, nCaret);
    // Whether the word is empty here, as it is after a '.' or before a word is begun.
    const long nBefore = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE,
                                              static_cast<unsigned long>(nCaret));
    const QString previous = Text(pView, nBefore, nCaret);
    const bool bEmptyWord = previous.isEmpty() || !IsJavaWordChar(previous[0]);
    QPointer<CDravoltView> pGuard(pView);
    m_nRequest = m_analysis.Service().Request(
        "complete",
        QStringList{path} + CLiveAnalysis::CompileFields(path, m_analysis.Libraries())
            << QString::number(nCaretChars),
        [this, pGuard, nCaret, nCaretChars, bEmptyWord](const AnalysisReply& reply) {
            m_nRequest = 0;
            if (pGuard && reply.status == AnalysisReply::Status::Ok)
                OnReply(pGuard, nCaret, nCaretChars, bEmptyWord, ParseCompletion(reply.records));
        });
}

void CCompletion::OnReply(CDravoltView* pView, long nCaret, int nCaretChars, bool bEmptyWord,
                          const CompletionReply& reply)
{
    if (reply.nWordStart < 0 || reply.nWordStart > nCaretChars || !pView->hasFocus())
        return;
    // The word's start in the editor's bytes, counted back from where the caret was.
    const long nStart = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                             static_cast<unsigned long>(nCaret),
                                             static_cast<long>(reply.nWordStart - nCaretChars));
    if (nStart < 0 || (nStart == 0 && reply.nWordStart != 0))
        return;
    m_pView = pView;
    m_nWordStart = nStart;
    m_candidates = reply.candidates;
    // Asked before a word was begun and not after a '.': the types that an import would
    // bring in come only for a first letter, so that letter asks again.
    const QString before = Text(pView,
                                pView->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE,
                                                     static_cast<unsigned long>(nStart)),
                                nStart);
    m_bAskAgainOnFirstChar = bEmptyWord && nStart == nCaret && before != QLatin1String(".");
    Narrow();
}

bool CCompletion::IsShown() const
{
    return m_pPopup->isVisible();
}

QStringList CCompletion::ShownLabels() const
{
    QStringList labels;
    for (const CompletionCandidate& c : m_shown)
        labels << c.label;
    return labels;
}

void CCompletion::Close()
{
    m_pPopup->hide();
    m_pView = nullptr;
    m_nWordStart = -1;
    m_candidates.clear();
    m_shown.clear();
}

void CCompletion::UpdateSoon()
{
    if (m_bUpdateQueued)
        return;
    m_bUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bUpdateQueued = false;
        if (m_pView)
            Narrow();
    });
}

void CCompletion::Narrow()
{
    CDravoltView* pView = m_pView;
    if (!pView || m_nWordStart < 0)
        return Close();
    const long nCaret = Caret(pView);
    const QString typed = Text(pView, m_nWordStart, nCaret);
    // The caret left the word: before its start, onto another line, or past a character
    // that ends it.
    const bool bInWord =
        nCaret >= m_nWordStart && LineOf(pView, nCaret) == LineOf(pView, m_nWordStart) &&
        std::all_of(typed.begin(), typed.end(), [](QChar c) { return IsJavaWordChar(c); });
    if (!bInWord)
        return Close();
    if (m_bAskAgainOnFirstChar && typed.size() == 1) {
        m_bAskAgainOnFirstChar = false;
        Complete(pView);
    }
    m_shown.clear();
    for (int i : NarrowCompletion(m_candidates, typed))
        m_shown << m_candidates[i];
    if (m_shown.isEmpty()) {
        m_pPopup->hide();
        return;
    }
    m_pPopup->SetEntries(ShownLabels());
    const long nLineHeight = pView->SendScintilla(
        QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(LineOf(pView, m_nWordStart)));
    const int x =
        int(pView->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, m_nWordStart));
    const int y =
        int(pView->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, m_nWordStart));
    QWidget* pViewport = pView->viewport();
    m_pPopup->ShowNear(pViewport, QPoint(x, y + int(nLineHeight)), QPoint(x, y));
    emit ListShown();
}

void CCompletion::OnCharAdded(CDravoltView* pView, int ch)
{
    if (ch == '.') {
        if (IsShown())
            Close();
        if (!m_analysis.IsEnabled() || CLiveAnalysis::SourcePath(pView).isEmpty())
            return;
        m_pDotView = pView;
        m_nDot = Caret(pView);
        m_pDotTimer->start();
        return;
    }
    // Keys typed after the '.' before the pause are part of the word asked for.
    if (m_pDotTimer->isActive() && pView == m_pDotView)
        m_pDotTimer->start();
    if (pView == m_pView)
        Narrow();
}

void CCompletion::OnDotPause()
{
    CDravoltView* pView = m_pDotView;
    if (!pView || !pView->hasFocus())
        return;
    const long nCaret = Caret(pView);
    const QString typed = Text(pView, m_nDot, nCaret);
    if (nCaret < m_nDot || LineOf(pView, nCaret) != LineOf(pView, m_nDot) ||
        !std::all_of(typed.begin(), typed.end(), [](QChar c) { return IsJavaWordChar(c); }))
        return;
    Complete(pView);
}

void CCompletion::ShowDocumentation(int nRow)
{
    if (nRow < 0 || nRow >= m_shown.size() || !m_helpPath) {
        m_pPopup->SetDocumentation(QString());
        return;
    }
    const CompletionCandidate& c = m_shown[nRow];
    const bool bDocumented = c.kind == u"method" || c.kind == u"field" || c.kind == u"type";
    m_pPopup->SetDocumentation(bDocumented ? m_pSentences->Sentence(m_helpPath(), c.owner, c.anchor)
                                           : QString());
}

bool CCompletion::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A list asked for in this editor, shown or (while nothing matches) hidden.
    const bool bSession = m_pView && (pWatched == m_pView || pWatched == m_pView->viewport());
    const bool bShownHere = bSession && IsShown();
    switch (pEvent->type()) {
    case QEvent::ShortcutOverride:
        // The list's keys are the list's while it is shown, not a menu's shortcut.
        if (bShownHere && IsListKey(static_cast<QKeyEvent*>(pEvent)->key()) &&
            static_cast<QKeyEvent*>(pEvent)->modifiers() == Qt::NoModifier) {
            pEvent->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        if (!bSession)
            break;
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (!bShownHere || (pKey->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
            UpdateSoon();
            break;
        }
        switch (pKey->key()) {
        case Qt::Key_Up:
            m_pPopup->MoveBy(-1);
            return true;
        case Qt::Key_Down:
            m_pPopup->MoveBy(1);
            return true;
        case Qt::Key_PageUp:
            m_pPopup->MoveBy(-m_pPopup->PageRows());
            return true;
        case Qt::Key_PageDown:
            m_pPopup->MoveBy(m_pPopup->PageRows());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Accept(false);
            return true;
        case Qt::Key_Tab:
            Accept(true);
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        default:
            // Backspace, Delete, the arrows: the list follows once the editor has moved.
            UpdateSoon();
            break;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // The list stays by the word it completes: a click elsewhere or a scroll ends it.
        if (bSession)
            Close();
        break;
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CCompletion::Accept(bool bWholeWord)
{
    CDravoltView* pView = m_pView;
    const int nRow = m_pPopup->CurrentRow();
    if (!pView || nRow < 0 || nRow >= m_shown.size()) {
        Close();
        return;
    }
    const CompletionCandidate chosen = m_shown[nRow];
    const long nStart = m_nWordStart;
    Close();
    const long nCaret = Caret(pView);
    const long nEnd = bWholeWord ? WordEnd(pView, nCaret) : nCaret;
    QString insert = chosen.insert;
    int nBack = chosen.nBack;
    // A call whose parentheses are there already keeps them.
    if (insert.endsWith(QLatin1String("()")) && Text(pView, nEnd, nEnd + 1) == QLatin1String("(")) {
        insert.chop(2);
        nBack = 0;
    }
    const QByteArray bytes = pView->EncodeText(insert);
    const QByteArray tail = pView->EncodeText(insert.right(nBack));
    pView->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    pView->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(nStart),
                         nEnd);
    pView->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                         static_cast<unsigned long>(bytes.size()), bytes.constData());
    long nNewCaret = nStart + long(bytes.size()) - long(tail.size());
    if (!chosen.import.isEmpty())
        AddImport(pView, chosen.import, &nNewCaret);
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(nNewCaret));
    pView->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

void CCompletion::AddImport(CDravoltView* pView, const QString& qualifiedName, long* pCaret)
{
    const QString eol =
        pView->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE) == QsciScintillaBase::SC_EOL_LF
            ? QStringLiteral("\n")
            : QStringLiteral("\r\n");
    // After the last import, else after the package clause (a blank line between), else
    // at the start (a blank line after); none when the file imports it already.
    const long nLines = LineOf(pView, *pCaret);
    long nLastImport = -1;
    long nPackage = -1;
    for (long nLine = 0; nLine <= nLines; ++nLine) {
        const long nFrom = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
        const long nTo = pView->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nLine);
        const QString line = Text(pView, nFrom, nTo).trimmed();
        if (line.startsWith(QLatin1String("import "))) {
            const QString name = line.mid(7).remove(u';').trimmed();
            if (name == qualifiedName ||
                name == qualifiedName.left(qualifiedName.lastIndexOf(u'.')) + QLatin1String(".*"))
                return;
            nLastImport = nLine;
        } else if (line.startsWith(QLatin1String("package "))) {
            nPackage = nLine;
        }
    }
    const QString statement = QStringLiteral("import %1;").arg(qualifiedName);
    long nAt = 0;
    QString text;
    if (nLastImport >= 0 || nPackage >= 0) {
        const long nLine = nLastImport >= 0 ? nLastImport : nPackage;
        nAt = pView->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nLine);
        text = (nLastImport >= 0 ? eol : eol + eol) + statement;
    } else {
        text = statement + eol + eol;
    }
    const QByteArray bytes = pView->EncodeText(text);
    pView->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(nAt),
                         bytes.constData());
    if (nAt <= *pCaret)
        *pCaret += long(bytes.size());
}
