#include "CScintillaAccessible.h"

#include <QMdiSubWindow>

#include <QAccessible>
#include <QTextBoundaryFinder>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
using Sci = QsciScintillaBase;

// Scintilla announces every insertion and deletion before it happens. Only these two
// notices are asked for: with the notices after a change in the mask, QScintilla would
// make reports of its own, counting the characters from the start of the text to the
// change.
constexpr unsigned long kReportedChanges = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

// Any other code page is treated as one byte per character: offsets then equal positions, and the
// text is decoded as Latin-1.
bool IsUtf8(const Sci* pSci)
{
    return pSci->SendScintilla(Sci::SCI_GETCODEPAGE) == Sci::SC_CP_UTF8;
}

long Length(const Sci* pSci)
{
    return pSci->SendScintilla(Sci::SCI_GETLENGTH);
}

bool HasLineIndex(const Sci* pSci)
{
    return (pSci->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX) &
            Sci::SC_LINECHARACTERINDEX_UTF16) != 0;
}

// Scintilla keeps the index of each line's first code unit only while it is asked for:
// it is made at the first question and given back when assistive technology goes away.
void EnsureLineIndex(const Sci* pSci)
{
    // Scintilla counts allocations, so asking only when the index is absent keeps one release
    // enough. The index belongs to the document, and another document put into the widget may lack
    // it, so the test is repeated at each use.
    if (!HasLineIndex(pSci))
        pSci->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX,
                            static_cast<unsigned long>(Sci::SC_LINECHARACTERINDEX_UTF16));
}

QString Decode(const Sci* pSci, const char* pBytes, qsizetype nLen)
{
    return IsUtf8(pSci) ? QString::fromUtf8(pBytes, nLen) : QString::fromLatin1(pBytes, nLen);
}

QString TextRange(const Sci* pSci, long nFrom, long nTo)
{
    // An empty or reversed range gives an empty string, so callers need not compare the two ends
    // first.
    if (nTo <= nFrom)
        return QString();
    // Scintilla ends the copy with a NUL.
    QByteArray bytes(nTo - nFrom + 1, '\0');
    pSci->SendScintilla(Sci::SCI_GETTEXTRANGE, nFrom, nTo, bytes.data());
    return Decode(pSci, bytes.constData(), nTo - nFrom);
}

long LineStart(const Sci* pSci, long nLine)
{
    // A line past the last one starts at the end of the text. Callers can thus take LineStart(n +
    // 1) as the end of line n, even for the last line.
    if (nLine >= pSci->SendScintilla(Sci::SCI_GETLINECOUNT))
        return Length(pSci);
    return pSci->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(nLine));
}

long LineOf(const Sci* pSci, long nPos)
{
    return pSci->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(nPos));
}

// When set, this receives the events in place of Qt.
CScintillaAccessible::ReportHandler g_reportHandler = nullptr;

// The callers build their events on the stack, so a handler must copy whatever it wants to keep
// after it returns.
void Report(QAccessibleEvent& event)
{
    if (g_reportHandler)
        g_reportHandler(&event);
    else
        QAccessible::updateAccessibility(&event);
}

class CTextReporter;
// Declared ahead because the registry's constructor installs it, while its definition needs both
// the registry and the complete reporter class.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* pObject);

// The attached widgets, and whether assistive technology is active. Qt tells it to its
// activation observers: when its bridge to the accessibility bus connects (which may be
// long after the widgets were made) and when tests turn it on.
class CRegistry : public QAccessible::ActivationObserver
{
public:
    static CRegistry& Instance()
    {
        // Created on first use, which is also when the observer and the factory are installed with
        // Qt.
        static CRegistry s_registry;
        return s_registry;
    }

    bool IsActive() const { return m_bActive; }
    void Add(CTextReporter* pReporter) { m_reporters.push_back(pReporter); }
    void Remove(CTextReporter* pReporter) { std::erase(m_reporters, pReporter); }
    CTextReporter* Find(const QObject* pWidget) const;
    void accessibilityActiveChanged(bool bActive) override;

private:
    // The current state is read here because the observer is told only of later changes.
    CRegistry() : m_bActive(QAccessible::isActive())
    {
        QAccessible::installActivationObserver(this);
        QAccessible::installFactory(&AccessibleFactory);
    }
    ~CRegistry() override
    {
        QAccessible::removeFactory(&AccessibleFactory);
        QAccessible::removeActivationObserver(this);
    }

    // Not owned: each reporter enters and removes itself, and is deleted by its parent widget.
    std::vector<CTextReporter*> m_reporters;
    bool m_bActive;
};

// Reports one widget's changes while assistive technology is active and the widget is
// not quiet. A child of the widget.
class CTextReporter : public QObject
{
public:
    CTextReporter(Sci* pSci, CScintillaAccessible::Access access)
        : QObject(pSci), m_pSci(pSci), m_access(access)
    {
        CRegistry::Instance().Add(this);
        // The text pointer of the notice is dropped, since the reports read the text from the
        // buffer. With this as the context object, the connection ends when the reporter is
        // deleted.
        connect(pSci, &Sci::SCN_MODIFIED, this,
                [this](int nPosition, int nType, const char*, int nLength) {
                    OnModified(nPosition, nType, nLength);
                });
        connect(pSci, &Sci::SCN_UPDATEUI, this, [this] { OnUpdateUi(); });
        // Starts the reports at once when assistive technology is already active.
        Update();
    }
    // As a child, the reporter is deleted while its widget is being torn down, so it only leaves
    // the registry and sends the widget no message.
    ~CTextReporter() override { CRegistry::Instance().Remove(this); }

    Sci* Widget() const { return m_pSci; }
    CScintillaAccessible::Access GetAccess() const { return m_access; }

    void SetQuiet(bool bQuiet)
    {
        m_bQuiet = bQuiet;
        Update();
    }

    // Starts or stops the reports as activity and quiet say.
    void Update()
    {
        const bool bActive = CRegistry::Instance().IsActive();
        const bool bReport = bActive && !m_bQuiet;
        // The mask and the noted caret are touched only when reporting really changes, so repeated
        // calls with the same state do no harm to what is being tracked.
        if (bReport != m_bReporting) {
            // An insertion announced before the stop has happened by now.
            ReportPendingInsertion();
            m_bReporting = bReport;
            unsigned long nMask = m_pSci->SendScintilla(Sci::SCI_GETMODEVENTMASK);
            // Only the two bits of kReportedChanges are set or cleared; the other bits stay as
            // they were.
            nMask = bReport ? nMask | kReportedChanges : nMask & ~kReportedChanges;
            m_pSci->SendScintilla(Sci::SCI_SETMODEVENTMASK, nMask);
            // Noted afresh, so that moves made while reports were off are not announced as one
            // move after the restart.
            m_nCaret = m_pSci->SendScintilla(Sci::SCI_GETCURRENTPOS);
            m_nAnchor = m_pSci->SendScintilla(Sci::SCI_GETANCHOR);
        }
        // The index is given up when assistive technology goes away, but not for a quiet widget,
        // which still answers queries and would have to build it again.
        if (!bActive && HasLineIndex(m_pSci))
            m_pSci->SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX,
                                  static_cast<unsigned long>(Sci::SC_LINECHARACTERINDEX_UTF16));
    }

private:
    // An announced insertion, in bytes of the document that was in the widget at that moment. The
    // document pointer serves only for comparison.
    struct Insertion {
        long nDocument;
        long nPos;
        long nLen;
    };

    void OnModified(int nPosition, int nType, int nLength)
    {
        if (!m_bReporting)
            return;
        if (nType & Sci::SC_MOD_BEFOREINSERT) {
            // The text is not in the buffer yet: it is reported when the next change is
            // announced, or from the event loop, whichever comes first. Every change is
            // announced, so the insertion is then where it was put, unchanged.
            ReportPendingInsertion();
            m_pending =
                Insertion{m_pSci->SendScintilla(Sci::SCI_GETDOCPOINTER), nPosition, nLength};
            // One queued call serves a whole burst: further insertions find the flag set, and the
            // call reports whichever one is still pending when the event loop runs it.
            if (!m_bReportQueued) {
                m_bReportQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_bReportQueued = false;
                        ReportPendingInsertion();
                    },
                    Qt::QueuedConnection);
            }
        } else if (nType & Sci::SC_MOD_BEFOREDELETE) {
            // The earlier insertion goes out first, while its text and offset still hold. The text
            // to be removed must be read now, since it is gone from the buffer after this notice.
            ReportPendingInsertion();
            const QString removed = TextRange(m_pSci, nPosition, long(nPosition) + nLength);
            QAccessibleTextRemoveEvent event(
                m_pSci, CScintillaAccessible::OffsetOf(m_pSci, nPosition), removed);
            Report(event);
        }
    }

    void ReportPendingInsertion()
    {
        if (!m_pending)
            return;
        const Insertion insertion = *m_pending;
        // Cleared before the report is sent, so that a listener whose reaction leads back here
        // does not get the same insertion twice.
        m_pending.reset();
        // Another document in the widget now: the insertion is not its text.
        if (insertion.nDocument != m_pSci->SendScintilla(Sci::SCI_GETDOCPOINTER))
            return;
        const QString inserted = TextRange(m_pSci, insertion.nPos, insertion.nPos + insertion.nLen);
        QAccessibleTextInsertEvent event(
            m_pSci, CScintillaAccessible::OffsetOf(m_pSci, insertion.nPos), inserted);
        Report(event);
    }

    void OnUpdateUi()
    {
        if (!m_bReporting)
            return;
        // The insertion has to precede the caret move, because the new caret offset already counts
        // the inserted text: a letter typed at offset 5 is reported at 5, then the caret at 6.
        ReportPendingInsertion();
        const long nCaret = m_pSci->SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long nAnchor = m_pSci->SendScintilla(Sci::SCI_GETANCHOR);
        // Scintilla sends this notice for scrolling and restyling too, so an unchanged caret and
        // anchor mean there is nothing to say.
        if (nCaret == m_nCaret && nAnchor == m_nAnchor)
            return;
        // The old state counts as well, so that losing a selection is announced: when 3 to 7
        // collapses to a caret at 7, an empty selection from 7 to 7 is reported.
        const bool bSelection = nCaret != nAnchor || m_nCaret != m_nAnchor;
        m_nCaret = nCaret;
        m_nAnchor = nAnchor;
        const int nCaretOffset = CScintillaAccessible::OffsetOf(m_pSci, nCaret);
        if (bSelection) {
            const int nAnchorOffset = CScintillaAccessible::OffsetOf(m_pSci, nAnchor);
            QAccessibleTextSelectionEvent event(m_pSci, std::min(nCaretOffset, nAnchorOffset),
                                                std::max(nCaretOffset, nAnchorOffset));
            Report(event);
        }
        QAccessibleTextCursorEvent event(m_pSci, nCaretOffset);
        Report(event);
    }

    Sci* m_pSci;
    CScintillaAccessible::Access m_access;
    bool m_bQuiet = false;
    bool m_bReporting = false;
    // True from the queuing of a report until it runs.
    bool m_bReportQueued = false;
    std::optional<Insertion> m_pending;
    // Placeholders until reporting first starts, when Update() fills in the real caret and anchor.
    long m_nCaret = -1;
    long m_nAnchor = -1;
};

CTextReporter* CRegistry::Find(const QObject* pWidget) const
{
    // Only pointers are compared, so the widget asked about is not touched. Null means it was
    // never attached or its reporter is gone.
    for (CTextReporter* pReporter : m_reporters) {
        if (pReporter->Widget() == pWidget)
            return pReporter;
    }
    return nullptr;
}

void CRegistry::accessibilityActiveChanged(bool bActive)
{
    // Stored before the loop, because Update() asks IsActive() for it.
    m_bActive = bActive;
    for (CTextReporter* pReporter : m_reporters)
        pReporter->Update();
}

QAccessibleInterface* AccessibleFactory(const QString&, QObject* pObject)
{
    // A widget being destroyed is a Scintilla widget no more.
    auto* pSci = qobject_cast<Sci*>(pObject);
    if (!pSci)
        return nullptr;
    const CTextReporter* pReporter = CRegistry::Instance().Find(pSci);
    // Null lets Qt go on to its other factories, so a Scintilla widget that was not attached keeps
    // the accessible it would have had anyway. An accessible returned here belongs to Qt.
    return pReporter ? new CScintillaAccessible(pSci, pReporter->GetAccess()) : nullptr;
}
} // namespace

// --- attaching ---------------------------------------------------------------------------

void CScintillaAccessible::Attach(QsciScintillaBase* pWidget, Access access)
{
    // A second call changes nothing, so the access given first stays in force.
    if (!pWidget || CRegistry::Instance().Find(pWidget))
        return;
    // QScintilla answers the notices after an insertion or a deletion with reports of
    // its own, counting the characters from the start of the text to the change.
    const unsigned long nMask = pWidget->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    pWidget->SendScintilla(
        Sci::SCI_SETMODEVENTMASK,
        nMask & ~static_cast<unsigned long>(Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT));
    // The widget owns the reporter. It must exist before the query below, since the factory looks
    // for it, and its constructor may add the two notices before a change to the mask just set.
    new CTextReporter(pWidget, access);
    // One of those reports may have made QScintilla's accessible already, which Qt
    // keeps for the life of the widget: this one takes its place.
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    // Once the old accessible is deleted, the next query goes through the factories again and now
    // finds the reporter.
    if (pInterface && !dynamic_cast<CScintillaAccessible*>(pInterface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pInterface));
}

CScintillaAccessible::ReportHandler
CScintillaAccessible::InstallReportHandler(ReportHandler handler)
{
    // The previous handler is returned so that it can be put back; null restores delivery through
    // Qt.
    const ReportHandler previous = g_reportHandler;
    g_reportHandler = handler;
    return previous;
}

void CScintillaAccessible::SetQuiet(QsciScintillaBase* pWidget, bool bQuiet)
{
    // Quiet stops the reports only: queries are still answered. A widget that was not attached is
    // ignored.
    if (CTextReporter* pReporter = CRegistry::Instance().Find(pWidget))
        pReporter->SetQuiet(bQuiet);
}

int CScintillaAccessible::OffsetOf(const QsciScintillaBase* pWidget, long nPos)
{
    // Positions outside the text are drawn to its nearest end.
    nPos = std::clamp(nPos, 0L, Length(pWidget));
    if (!IsUtf8(pWidget))
        return static_cast<int>(nPos);
    EnsureLineIndex(pWidget);
    const long nLine = LineOf(pWidget, nPos);
    const long nLineStart = LineStart(pWidget, nLine);
    const long nLineOffset =
        pWidget->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(nLine),
                               static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF16));
    return static_cast<int>(nLineOffset +
                            pWidget->SendScintilla(Sci::SCI_COUNTCODEUNITS,
                                                   static_cast<unsigned long>(nLineStart), nPos));
}

long CScintillaAccessible::PositionOf(const QsciScintillaBase* pWidget, int nOffset)
{
    const long nLength = Length(pWidget);
    if (!IsUtf8(pWidget))
        return std::clamp(static_cast<long>(nOffset), 0L, nLength);
    if (nOffset <= 0)
        return 0;
    // Besides catching offsets at or past the end, this call to OffsetOf() makes sure the line
    // index exists, which the lookups below depend on.
    if (nOffset >= OffsetOf(pWidget, nLength))
        return nLength;
    const long nLine =
        pWidget->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(nOffset),
                               static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF16));
    const long nLineOffset =
        pWidget->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(nLine),
                               static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF16));
    return pWidget->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS,
                                  static_cast<unsigned long>(LineStart(pWidget, nLine)),
                                  nOffset - nLineOffset);
}

// --- the accessible ----------------------------------------------------------------------

CScintillaAccessible::CScintillaAccessible(QsciScintillaBase* pWidget, Access access)
    : QAccessibleWidget(pWidget, QAccessible::EditableText), m_access(access)
{
}

// Inside the members Sci() calls this method, while Sci:: still names the alias above, because a
// name before :: is looked up among types and namespaces only.
QsciScintillaBase* CScintillaAccessible::Sci() const
{
    // Null while the widget is being destroyed: its buffer is gone by then.
    return qobject_cast<QsciScintillaBase*>(object());
}

void* CScintillaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Qt finds the text methods only through this answer. The cast must come before the conversion
    // to void*, since the text interface is a second base with an address of its own.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CScintillaAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    // Scintilla's own read-only flag is asked each time, so switching it shows in the next query.
    // Access::ReadOnly overrides it.
    const bool bReadOnly =
        m_access == Access::ReadOnly || (Sci() && Sci()->SendScintilla(Sci::SCI_GETREADONLY) != 0);
    state.readOnly = bReadOnly;
    state.editable = !bReadOnly;
    return state;
}

void CScintillaAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QsciScintillaBase* pSci = Sci();
    // Index 0 is the only one there is; for another index, or with nothing selected, both offsets
    // stay 0.
    if (!pSci || selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = OffsetOf(pSci, pSci->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    *endOffset = OffsetOf(pSci, pSci->SendScintilla(Sci::SCI_GETSELECTIONEND));
}

int CScintillaAccessible::selectionCount() const
{
    const QsciScintillaBase* pSci = Sci();
    if (!pSci)
        return 0;
    // At most one selection is presented, and an empty one counts as none.
    return pSci->SendScintilla(Sci::SCI_GETSELECTIONEND) >
                   pSci->SendScintilla(Sci::SCI_GETSELECTIONSTART)
               ? 1
               : 0;
}

void CScintillaAccessible::addSelection(int startOffset, int endOffset)
{
    // As only one selection is supported, adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void CScintillaAccessible::removeSelection(int selectionIndex)
{
    // The selection collapses to the caret, which stays where it is.
    if (QsciScintillaBase* pSci = Sci(); pSci && selectionIndex == 0)
        pSci->SendScintilla(
            Sci::SCI_SETEMPTYSELECTION,
            static_cast<unsigned long>(pSci->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

void CScintillaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start becomes the anchor and the end the caret. PositionOf() clamps both, so no negative
    // value reaches Scintilla, where it would have a special meaning.
    if (QsciScintillaBase* pSci = Sci(); pSci && selectionIndex == 0)
        pSci->SendScintilla(Sci::SCI_SETSEL,
                            static_cast<unsigned long>(PositionOf(pSci, startOffset)),
                            PositionOf(pSci, endOffset));
}

int CScintillaAccessible::cursorPosition() const
{
    const QsciScintillaBase* pSci = Sci();
    return pSci ? OffsetOf(pSci, pSci->SendScintilla(Sci::SCI_GETCURRENTPOS)) : 0;
}

void CScintillaAccessible::setCursorPosition(int position)
{
    // This also drops any selection and scrolls the caret into view.
    if (QsciScintillaBase* pSci = Sci())
        pSci->SendScintilla(Sci::SCI_GOTOPOS,
                            static_cast<unsigned long>(PositionOf(pSci, position)));
}

QString CScintillaAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !text.isEmpty())
        return text;
    for (const QWidget* pParent = widget(); pParent; pParent = pParent->parentWidget()) {
        if (const auto* pFrame = qobject_cast<const QMdiSubWindow*>(pParent)) {
            // "[*]" is where a changed file's mark goes in the title.
            text = pFrame->windowTitle();
            return text.remove(QStringLiteral("[*]")).trimmed();
        }
    }
    return text;
}

QString CScintillaAccessible::text(int startOffset, int endOffset) const
{
    const QsciScintillaBase* pSci = Sci();
    if (!pSci)
        return QString();
    // An end of -1 stands for the end of the text; PositionOf() alone would turn it into 0 and the
    // result would be empty.
    if (endOffset == -1)
        endOffset = characterCount();
    return TextRange(pSci, PositionOf(pSci, startOffset), PositionOf(pSci, endOffset));
}

int CScintillaAccessible::characterCount() const
{
    const QsciScintillaBase* pSci = Sci();
    return pSci ? OffsetOf(pSci, Length(pSci)) : 0;
}

QString CScintillaAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    return TextAround(offset, boundaryType, Side::Before, startOffset, endOffset);
}

QString CScintillaAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    return TextAround(offset, boundaryType, Side::After, startOffset, endOffset);
}

QString CScintillaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const
{
    return TextAround(offset, boundaryType, Side::At, startOffset, endOffset);
}

QString CScintillaAccessible::LineAround(int offset, Side side, int* startOffset,
                                         int* endOffset) const
{
    const QsciScintillaBase* pSci = Sci();
    // The caller has already checked that the widget exists and that the offset is within the
    // text.
    const long nLine = LineOf(pSci, PositionOf(pSci, offset)) + (side == Side::Before  ? -1
                                                                 : side == Side::After ? 1
                                                                                       : 0);
    // Before the first line or after the last there is nothing, and the offsets keep the -1 that
    // TextAround() put there.
    if (nLine < 0 || nLine >= pSci->SendScintilla(Sci::SCI_GETLINECOUNT))
        return QString();
    // A line with its line end, as in Qt's text widgets.
    const long nFrom = LineStart(pSci, nLine);
    const long nTo = LineStart(pSci, nLine + 1);
    *startOffset = OffsetOf(pSci, nFrom);
    *endOffset = OffsetOf(pSci, nTo);
    return TextRange(pSci, nFrom, nTo);
}

QString CScintillaAccessible::TextAround(int offset, QAccessible::TextBoundaryType boundaryType,
                                         Side side, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const QsciScintillaBase* pSci = Sci();
    if (!pSci)
        return QString();
    const int nCount = characterCount();
    // An offset of -1 stands for the end of the text and must be replaced before the range check
    // below, which refuses negative values.
    if (offset == -1)
        offset = nCount;
    if (nCount == 0 || offset < 0 || offset > nCount)
        return QString();

    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return LineAround(offset, side, startOffset, endOffset);
    case QAccessible::NoBoundary:
        // The whole text is one item, so nothing lies before or after it.
        if (side != Side::At)
            return QString();
        *startOffset = 0;
        *endOffset = nCount;
        return text(0, nCount);
    case QAccessible::CharBoundary:
        // No character stands at the end of the text. Words and sentences differ: there the last
        // item is given.
        if (side == Side::At && offset == nCount)
            return QString();
        finderType = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        finderType = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        finderType = QTextBoundaryFinder::Sentence;
        break;
    }

    // Characters, words and sentences are found in the offset's line and the lines on
    // either side of it: a line start is where every one of them begins.
    const long nLine = LineOf(pSci, PositionOf(pSci, offset));
    // Three lines at most are decoded and searched, so the cost does not grow with the whole text.
    // Both ends are held within the text, by max() here and by LineStart() for the end.
    const long nFrom = LineStart(pSci, std::max(0L, nLine - 1));
    const QString window = TextRange(pSci, nFrom, LineStart(pSci, nLine + 2));
    // Marks count from the start of the window; adding nBase turns them into offsets of the whole
    // text.
    const int nBase = OffsetOf(pSci, nFrom);

    // The boundaries where an item starts or ends, and the window's edges.
    std::vector<int> marks{0};
    QTextBoundaryFinder finder(finderType, window);
    // The finder returns -1 when it runs out. The edges 0 and window.size() are left out here
    // because they are added by hand, so neither appears twice.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < window.size();
         at = finder.toNextBoundary()) {
        if (finder.boundaryReasons() &
            (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            marks.push_back(static_cast<int>(at));
    }
    marks.push_back(static_cast<int>(window.size()));

    // The item the offset is in; at the end of the text, the last one.
    const int nLocal = std::min(offset - nBase, static_cast<int>(window.size()) - 1);
    // Finds the last mark not beyond the offset. For words, "ab cd" has the marks 0, 2, 3, 5:
    // offset 3 gives item 2, which is "cd", and the item before it is the space from 2 to 3.
    qsizetype nItem = std::upper_bound(marks.begin(), marks.end(), nLocal) - marks.begin() - 1;
    if (side == Side::Before)
        --nItem;
    else if (side == Side::After)
        ++nItem;
    // An item needs a mark at both of its ends; without them the offsets stay -1.
    if (nItem < 0 || nItem + 1 >= static_cast<qsizetype>(marks.size()))
        return QString();
    *startOffset = nBase + marks[nItem];
    *endOffset = nBase + marks[nItem + 1];
    return window.mid(marks[nItem], marks[nItem + 1] - marks[nItem]);
}

QRect CScintillaAccessible::characterRect(int offset) const
{
    const QsciScintillaBase* pSci = Sci();
    if (!pSci)
        return QRect();
    const long nPos = PositionOf(pSci, offset);
    const long nLine = LineOf(pSci, nPos);
    const int x = pSci->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, nPos);
    const int y = pSci->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, nPos);
    const int nHeight = pSci->SendScintilla(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(nLine));
    int nWidth = 0;
    // Only a character before the line end has a neighbour on its line to measure against.
    if (nPos <
        pSci->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(nLine))) {
        // Steps over the whole character, which may take several bytes in UTF-8.
        const long nNext =
            pSci->SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(nPos));
        nWidth = pSci->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, nNext) - x;
    } else {
        // A line end, or the end of the text: as wide as a space.
        nWidth = pSci->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(Sci::STYLE_DEFAULT),
                                     " ");
    }
    // Scintilla's points are relative to the viewport, while accessibility wants screen
    // coordinates.
    const QPoint topLeft = pSci->viewport()->mapToGlobal(QPoint(x, y));
    // The last character of a wrapped row can get a negative width, as the next one starts further
    // left, so at least one pixel is kept.
    return QRect(topLeft, QSize(std::max(nWidth, 1), nHeight));
}

int CScintillaAccessible::offsetAtPoint(const QPoint& point) const
{
    const QsciScintillaBase* pSci = Sci();
    if (!pSci)
        return -1;
    const QPoint local = pSci->viewport()->mapFromGlobal(point);
    // The x argument is unsigned and a negative one would turn into a huge value, so it is raised
    // to 0 for the call and the point is refused afterwards. The answer is negative when no
    // character is close to the point.
    const long nPos = pSci->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE,
                                          static_cast<unsigned long>(std::max(0, local.x())),
                                          static_cast<long>(local.y()));
    if (local.x() < 0 || nPos < 0)
        return -1;
    return OffsetOf(pSci, nPos);
}

void CScintillaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (QsciScintillaBase* pSci = Sci())
        pSci->SendScintilla(Sci::SCI_SCROLLRANGE,
                            static_cast<unsigned long>(PositionOf(pSci, endIndex)),
                            PositionOf(pSci, startIndex));
}

// The offset is ignored because the answer is the same everywhere, and the range returned tells
// the reader that it holds for the whole text.
QString CScintillaAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run without attributes: the colouring says nothing a reader needs.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
