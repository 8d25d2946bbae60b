#include "CEditorStyler.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <unordered_map>

struct CEditorStyler::DocumentState {
    // The text before this position is styled as a lexer going from the start would.
    long nStyledTo = 0;
    // The control's end of styling as it was left here; the control moves it back on
    // an edit before it.
    long nSeenEndStyled = 0;
    int nUsers = 0;
};

namespace
{
using Sci = QsciScintillaBase;

// Lines shown at most this far beyond the watermark are styled from it, the way a
// lexer going from the start would; further on they start plain.
constexpr long kExactLines = 2000;
// An idle piece takes about this long, so a key pressed meanwhile waits no longer.
constexpr qint64 kPieceNanoseconds = 3'000'000;
constexpr long kMinPieceLines = 64;
// The idle pieces start when the text has not changed and the view has not moved for
// this long: typing or scrolling is not slowed, and a key typed at the start of a large
// text does not start the styling of everything after it again at every key.
constexpr int kQuietMilliseconds = 250;
constexpr long kMaxPieceLines = 1L << 20;

// Windows on one text share its styles and the control's end of styling: what one of
// them styles ahead of the watermark must not count as styled in another.
std::unordered_map<const void*, CEditorStyler::DocumentState>& DocumentStates()
{
    static std::unordered_map<const void*, CEditorStyler::DocumentState> s_states;
    return s_states;
}

// The control redraws its whole window after every change of styles; the styles of
// lines not shown need no paint, and a paint asked for during a paint would start
// another. The lines shown are painted by the caller as needed.
class CNoRedraw
{
public:
    explicit CNoRedraw(QWidget* pViewport)
        : m_pViewport(pViewport), m_bWasDisabled(pViewport->testAttribute(Qt::WA_UpdatesDisabled))
    {
        // The attribute, not setUpdatesEnabled: enabling again that way repaints all.
        m_pViewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    ~CNoRedraw() { m_pViewport->setAttribute(Qt::WA_UpdatesDisabled, m_bWasDisabled); }
    CNoRedraw(const CNoRedraw&) = delete;
    CNoRedraw& operator=(const CNoRedraw&) = delete;

private:
    QWidget* m_pViewport;
    bool m_bWasDisabled;
};
} // namespace

CEditorStyler::CEditorStyler(QsciScintillaBase* pEditor)
    : QObject(pEditor), m_pEditor(pEditor), m_pTimer(new QBasicTimer)
{
    connect(pEditor, &QsciScintillaBase::SCN_STYLENEEDED, this, &CEditorStyler::OnStyleNeeded);
}

CEditorStyler::~CEditorStyler()
{
    Release();
    delete m_pTimer;
}

void CEditorStyler::Release()
{
    if (!m_pDocument)
        return;
    auto& states = DocumentStates();
    const auto it = states.find(m_pDocument);
    if (it != states.end() && --it->second.nUsers == 0)
        states.erase(it);
    m_pDocument = nullptr;
}

CEditorStyler::DocumentState& CEditorStyler::State()
{
    const void* pDocument = m_pEditor->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    auto& states = DocumentStates();
    if (pDocument != m_pDocument) {
        Release();
        m_pDocument = pDocument;
        // The text's styles come from here, not from a lexer of its own.
        if (m_bActive && m_pEditor->SendScintilla(Sci::SCI_GETLEXER) != Sci::SCLEX_CONTAINER)
            m_pEditor->SendScintilla(Sci::SCI_SETLEXER,
                                     static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
        DocumentState& state = states[pDocument];
        if (state.nUsers++ == 0)
            state.nSeenEndStyled = m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED);
        return state;
    }
    return states[pDocument];
}

void CEditorStyler::SetActive(bool bActive)
{
    if (bActive == m_bActive)
        return;
    m_bActive = bActive;
    const auto* pScintilla = qobject_cast<const QsciScintilla*>(m_pEditor);
    QsciLexer* pLexer = bActive && pScintilla ? pScintilla->lexer() : nullptr;
    m_lexer.Configure(pLexer);
    disconnect(m_lexerChanged);
    if (pLexer)
        m_lexerChanged =
            connect(pLexer, &QsciLexer::propertyChanged, this, [this] { Invalidate(0); });
    if (!bActive) {
        m_pTimer->stop();
        return;
    }
    // The editor's lexer gives the styles' looks and the lexing's settings; the text is
    // lexed piece by piece in CPieceLexer. (The paint finds the lines shown styled here.)
    m_pEditor->SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
    m_pEditor->SendScintilla(Sci::SCI_SETIDLESTYLING, Sci::SC_IDLESTYLING_NONE);
    Invalidate(0);
}

long CEditorStyler::LineStartOf(long nPos) const
{
    const long nLine =
        m_pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nPos));
    return m_pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine));
}

void CEditorStyler::ShownRange(long& nFirstLine, long& nFrom, long& nTo) const
{
    const long nLen = m_pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    nFirstLine = m_pEditor->SendScintilla(
        Sci::SCI_DOCLINEFROMVISIBLE,
        static_cast<uintptr_t>(m_pEditor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)));
    // A line more than fits, for one shown in part.
    const long nLastLine = nFirstLine + m_pEditor->SendScintilla(Sci::SCI_LINESONSCREEN) + 2;
    nFrom = m_pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nFirstLine));
    nTo = m_pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLastLine));
    if (nTo < 0 || nTo > nLen)
        nTo = nLen;
}

void CEditorStyler::Update(DocumentState& state)
{
    const long nEndStyled = m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED);
    if (nEndStyled < state.nSeenEndStyled) {
        // An edit (or a change of the lexer's settings) before the end of styling.
        state.nStyledTo = std::min(state.nStyledTo, nEndStyled);
        m_quiet.start();
    } else if (nEndStyled > state.nSeenEndStyled && state.nSeenEndStyled <= state.nStyledTo) {
        // The control went on styling from where the styles were right.
        state.nStyledTo = nEndStyled;
    }
    state.nSeenEndStyled = nEndStyled;
    const long nLen = m_pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    state.nStyledTo = std::min(state.nStyledTo, nLen);
    // A lexer starts at the start of a line.
    if (state.nStyledTo < nLen)
        state.nStyledTo = LineStartOf(state.nStyledTo);
}

qint64 CEditorStyler::Colourise(DocumentState& state, long nFrom, long nTo, long nKeepEnd,
                                bool bPlainStart)
{
    QElapsedTimer timer;
    timer.start();
    {
        CNoRedraw noRedraw(m_pEditor->viewport());
        m_lexer.Style(m_pEditor, nFrom, nTo, bPlainStart);
        // Styling moves the control's end of styling to nTo; text beyond it that is
        // already shown styled stays counted as styled.
        if (nKeepEnd > nTo)
            m_pEditor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<uintptr_t>(nKeepEnd),
                                     0xffL);
    }
    state.nSeenEndStyled = m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED);
    return timer.nsecsElapsed();
}

void CEditorStyler::StyleShownLines()
{
    if (!m_bActive)
        return;
    DocumentState& state = State();
    Update(state);
    long nFirstLine = 0;
    long nShownFrom = 0;
    long nShownTo = 0;
    ShownRange(nFirstLine, nShownFrom, nShownTo);
    if (nFirstLine != m_nFirstShownLine) {
        m_nFirstShownLine = nFirstLine;
        m_quiet.start();
    }
    if (nShownTo > state.nStyledTo) {
        const long nStyledLine = m_pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                          static_cast<uintptr_t>(state.nStyledTo));
        if (nFirstLine - nStyledLine <= kExactLines) {
            Colourise(state, state.nStyledTo, nShownTo, state.nSeenEndStyled);
            state.nStyledTo = nShownTo;
        } else {
            // Styled again at every paint until the idle pieces arrive: what is typed
            // there is coloured at once.
            Colourise(state, nShownFrom, nShownTo, std::max(state.nSeenEndStyled, nShownTo), true);
        }
    }
    Schedule(state);
}

void CEditorStyler::Invalidate(long nPos)
{
    if (!m_bActive)
        return;
    DocumentState& state = State();
    Update(state);
    nPos = std::max(0L, nPos);
    state.nStyledTo = std::min(state.nStyledTo, nPos);
    m_quiet.start();
    if (m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED) > nPos) {
        m_pEditor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<uintptr_t>(nPos), 0xffL);
        state.nSeenEndStyled = m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED);
    }
    m_pEditor->viewport()->update();
    Schedule(state);
}

void CEditorStyler::StyleAll()
{
    if (!m_bActive)
        return;
    DocumentState& state = State();
    Update(state);
    const long nLen = m_pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    if (state.nStyledTo < nLen) {
        Colourise(state, state.nStyledTo, nLen, 0);
        state.nStyledTo = nLen;
        m_pEditor->viewport()->update();
    }
    m_pTimer->stop();
}

void CEditorStyler::OnStyleNeeded(int nPos)
{
    if (!m_bActive)
        return;
    DocumentState& state = State();
    Update(state);
    const long nTo = std::min<long>(nPos, m_pEditor->SendScintilla(Sci::SCI_GETLENGTH));
    const long nFrom = LineStartOf(m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED));
    if (nTo <= nFrom)
        return;
    const long nFromLine =
        m_pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nFrom));
    const long nToLine =
        m_pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nTo));
    if (nToLine - nFromLine > kExactLines) {
        // Far ahead (the view jumped there): the lines shown, as before a paint.
        StyleShownLines();
        return;
    }
    // Going on from the control's end of styling, as its own lexer would. (This may come
    // in the middle of the control's paint, which redraws what changes.)
    m_lexer.Style(m_pEditor, nFrom, nTo, false);
    state.nSeenEndStyled = m_pEditor->SendScintilla(Sci::SCI_GETENDSTYLED);
    if (nFrom <= state.nStyledTo)
        state.nStyledTo = std::max(state.nStyledTo, nTo);
    Schedule(state);
}

long CEditorStyler::StyledTo()
{
    DocumentState& state = State();
    if (m_bActive)
        Update(state);
    return state.nStyledTo;
}

bool CEditorStyler::IsStylingPending() const
{
    return m_pTimer->isActive();
}

int CEditorStyler::QuietLeft() const
{
    return m_quiet.isValid() ? std::max(0, kQuietMilliseconds - int(m_quiet.elapsed())) : 0;
}

void CEditorStyler::Schedule(const DocumentState& state)
{
    if (m_bActive && !m_pTimer->isActive() &&
        state.nStyledTo < m_pEditor->SendScintilla(Sci::SCI_GETLENGTH))
        m_pTimer->start(QuietLeft(), this);
}

void CEditorStyler::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    DocumentState& state = State();
    const long nLen = m_pEditor->SendScintilla(Sci::SCI_GETLENGTH);
    if (m_bActive)
        Update(state);
    if (!m_bActive || state.nStyledTo >= nLen) {
        m_pTimer->stop();
        return;
    }
    if (const int nLeft = QuietLeft(); nLeft > 0) {
        m_pTimer->start(nLeft, this);
        return;
    }
    // Piece after piece while nothing else happens.
    m_pTimer->start(0, this);
    const long nFrom = state.nStyledTo;
    const long nFromLine =
        m_pEditor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nFrom));
    long nTo = m_pEditor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                        static_cast<uintptr_t>(nFromLine + m_nPieceLines));
    if (nTo < 0 || nTo > nLen)
        nTo = nLen;
    const qint64 nElapsed = Colourise(state, nFrom, nTo, state.nSeenEndStyled);
    state.nStyledTo = nTo;
    // The next piece is sized to take about the time wanted, changing by half at most.
    const double fScale =
        std::clamp(double(kPieceNanoseconds) / double(std::max<qint64>(nElapsed, 1)), 0.5, 2.0);
    m_nPieceLines =
        std::clamp(static_cast<long>(m_nPieceLines * fScale), kMinPieceLines, kMaxPieceLines);

    // Lines shown among those styled: their colours may have changed.
    long nFirstLine = 0;
    long nShownFrom = 0;
    long nShownTo = 0;
    ShownRange(nFirstLine, nShownFrom, nShownTo);
    if (nFrom < nShownTo && nTo > nShownFrom)
        m_pEditor->viewport()->update();
    if (state.nStyledTo >= nLen)
        m_pTimer->stop();
}
