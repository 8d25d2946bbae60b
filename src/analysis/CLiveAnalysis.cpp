#include "CLiveAnalysis.h"

#include "build/CJavaToolchain.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/FrameworkIds.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QColor>
#include <QTimer>
#include <QToolTip>

namespace
{
constexpr int kMarkMargin = 1;
constexpr int kMarkMarginWidth = 14;
constexpr int kDwellMs = 500;
const QColor kErrorColour(0xd0, 0x20, 0x20);
const QColor kWarningColour(0xe0, 0xa0, 0x00);
const QColor kNoteColour(0x40, 0x80, 0xc0);

// What tells one text from another: a hash of it, or its length alone for a text too
// large to be analysed.
size_t Fingerprint(const CDravoltView* pView)
{
    const qsizetype nLength = pView->GetBufferLength();
    if (nLength > CLiveAnalysis::kMaxLiveBytes)
        return static_cast<size_t>(nLength);
    size_t nHash = qHash(nLength);
    pView->ForEachTextPiece([&nHash](const char* pData, qsizetype nPiece) {
        nHash = qHash(QByteArrayView(pData, nPiece), nHash);
    });
    return nHash;
}

// The message on one line, for the status bar.
QString OneLine(const QString& message)
{
    return message.simplified();
}
} // namespace

struct CLiveAnalysis::EditorState {
    QTimer* pTimer = nullptr;
    quint64 nRequest = 0;
    quint64 nEdits = 0;         // edits since the editor was attached
    quint64 nEditsAnalysed = 0; // the edits the request in flight saw
    bool bTooLargeSaid = false;
    size_t nFingerprint = 0; // of the text last seen
    QList<LiveDiagnostic> diagnostics;
    QList<QMetaObject::Connection> connections;
};

CLiveAnalysis::CLiveAnalysis(QObject* pParent) : QObject(pParent)
{
    // A service started afresh knows no editor's text: every editor is analysed again.
    connect(&m_service, &CAnalysisService::Started, this, [this] {
        for (auto& [pView, pState] : m_editors)
            pState->pTimer->start();
    });
}

CLiveAnalysis::~CLiveAnalysis()
{
    for (auto& [pView, pState] : m_editors) {
        for (const QMetaObject::Connection& connection : pState->connections)
            disconnect(connection);
    }
}

CLiveAnalysis::EditorState* CLiveAnalysis::StateOf(const CDravoltView* pView) const
{
    const auto it = m_editors.find(pView);
    return it == m_editors.end() ? nullptr : it->second.get();
}

void CLiveAnalysis::SetEnabled(bool bEnabled)
{
    if (bEnabled == m_bEnabled)
        return;
    m_bEnabled = bEnabled;
    if (!bEnabled) {
        m_service.Stop();
        for (auto& [pView, pState] : m_editors) {
            pState->pTimer->stop();
            Clear(const_cast<CDravoltView*>(pView));
        }
        return;
    }
    for (auto& [pView, pState] : m_editors)
        pState->pTimer->start();
}

void CLiveAnalysis::Attach(CDravoltView* pView)
{
    if (StateOf(pView))
        return;
    auto pState = std::make_unique<EditorState>();
    pState->pTimer = new QTimer(pView);
    pState->pTimer->setSingleShot(true);
    pState->pTimer->setInterval(kPauseMs);
    connect(pState->pTimer, &QTimer::timeout, this, [this, pView] { Analyse(pView); });
    // The editor asks Scintilla for no report of each insertion and deletion (they cost
    // on large files): a change of the content shows in the update after it, which also
    // comes for a change of styles or marks, so the text itself tells.
    pState->connections << connect(pView, &QsciScintillaBase::SCN_UPDATEUI, this,
                                   [this, pView](int nUpdated) {
                                       if (nUpdated & QsciScintillaBase::SC_UPDATE_CONTENT)
                                           OnTextChanged(pView);
                                   });
    // The caret moves in the middle of a paint: the status bar, which repaints at once,
    // is told after it.
    pState->connections << connect(
        pView, &QsciScintilla::cursorPositionChanged, this, [this, pView] {
            QTimer::singleShot(0, this, [this, pGuard = QPointer<CDravoltView>(pView)] {
                if (pGuard)
                    OnCaretMoved(pGuard);
            });
        });
    pState->connections << connect(
        pView, &QsciScintillaBase::SCN_DWELLSTART, this,
        [this, pView](int nPosition, int x, int y) { OnDwell(pView, nPosition, x, y); });
    pState->connections << connect(pView, &QsciScintillaBase::SCN_DWELLEND, this,
                                   [] { QToolTip::hideText(); });
    pView->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kDwellMs);
    m_editors[pView] = std::move(pState);
}

void CLiveAnalysis::Detach(CDravoltView* pView)
{
    const auto it = m_editors.find(pView);
    if (it == m_editors.end())
        return;
    for (const QMetaObject::Connection& connection : it->second->connections)
        disconnect(connection);
    m_service.Cancel(it->second->nRequest);
    const QString path = SourcePath(pView);
    m_editors.erase(it);
    // The file on disk stands for the source again, unless another window shows it.
    bool bStillOpen = false;
    for (const auto& [pOther, pState] : m_editors)
        bStillOpen = bStillOpen || (!path.isEmpty() && SourcePath(pOther) == path);
    if (!path.isEmpty() && !bStillOpen)
        m_service.Forget(path);
}

QList<LiveDiagnostic> CLiveAnalysis::Diagnostics(const CDravoltView* pView) const
{
    const EditorState* pState = StateOf(pView);
    return pState ? pState->diagnostics : QList<LiveDiagnostic>();
}

const LiveDiagnostic* CLiveAnalysis::DiagnosticAt(const CDravoltView* pView, long nPos) const
{
    const EditorState* pState = StateOf(pView);
    if (!pState)
        return nullptr;
    const LiveDiagnostic* pFound = nullptr;
    for (const LiveDiagnostic& d : pState->diagnostics) {
        if (d.nByteStart <= nPos && nPos <= d.nByteEnd) {
            // The narrowest span, and an error before a warning.
            if (!pFound || d.kind < pFound->kind ||
                (d.kind == pFound->kind &&
                 d.nByteEnd - d.nByteStart < pFound->nByteEnd - pFound->nByteStart))
                pFound = &d;
        }
    }
    return pFound;
}

QString CLiveAnalysis::SourcePath(const CDravoltView* pView)
{
    const CDocument* pDoc = pView->GetDocument();
    if (!pDoc || pDoc->GetPathName().isEmpty())
        return QString();
    const QString path = pDoc->GetPathName();
    return CJavaToolchain::IsJavaSource(path) ? path : QString();
}

QStringList CLiveAnalysis::CompileFields(const QString& path, const QStringList& libraries)
{
    const JavaCommand command = CJavaToolchain::CompileCommand(path, QString(), libraries);
    QStringList options = command.args;
    if (!options.isEmpty())
        options.removeLast(); // the source itself
    return {command.workDir, options.join(u'\n')};
}

QString CLiveAnalysis::EditorText(const CDravoltView* pView)
{
    QString text;
    pView->ForEachTextPiece(
        [&](const char* pData, qsizetype nLength) { text += pView->DecodeText(pData, nLength); });
    return text;
}

long CLiveAnalysis::BytePosition(const CDravoltView* pView, int nLine, int nColumn)
{
    auto* pEditor = const_cast<CDravoltView*>(pView);
    const long nLines = pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long nLine0 = std::clamp<long>(nLine - 1, 0, std::max<long>(nLines - 1, 0));
    const long nStart = pEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine0);
    const long nEnd = pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nLine0);
    const QByteArray bytes = pEditor->TextRange(nStart, nEnd);
    const QString line = pView->DecodeText(bytes.constData(), bytes.size());
    const QString before = line.left(std::max(nColumn - 1, 0));
    return nStart + std::min<long>(pView->EncodeText(before).size(), nEnd - nStart);
}

int CLiveAnalysis::CharOffset(const CDravoltView* pView, long nPos)
{
    const QByteArray bytes = pView->TextRange(0, nPos);
    return static_cast<int>(pView->DecodeText(bytes.constData(), bytes.size()).size());
}

void CLiveAnalysis::SendText(CDravoltView* pView)
{
    const QString path = SourcePath(pView);
    if (!path.isEmpty())
        m_service.SendText(path, EditorText(pView));
}

void CLiveAnalysis::SetLibrariesSource(std::function<QStringList()> libraries)
{
    m_libraries = std::move(libraries);
}

void CLiveAnalysis::PrepareSoon(bool bProject)
{
    m_bPrepareForProject = m_bPrepareForProject || bProject;
    if (m_bPrepareQueued)
        return;
    m_bPrepareQueued = true;
    // An editor's file is named once it is in place.
    QTimer::singleShot(0, this, [this] {
        m_bPrepareQueued = false;
        bool bWanted = m_bPrepareForProject;
        m_bPrepareForProject = false;
        for (const auto& [pView, pState] : m_editors)
            bWanted = bWanted || !SourcePath(pView).isEmpty();
        if (bWanted && m_bEnabled && !m_service.IsRunning())
            m_service.StartInBackground();
    });
}

void CLiveAnalysis::OnTextChanged(CDravoltView* pView)
{
    EditorState* pState = StateOf(pView);
    if (!pState)
        return;
    const size_t nFingerprint = Fingerprint(pView);
    if (nFingerprint == pState->nFingerprint)
        return;
    pState->nFingerprint = nFingerprint;
    ++pState->nEdits;
    if (m_bEnabled)
        pState->pTimer->start();
}

void CLiveAnalysis::Analyse(CDravoltView* pView)
{
    EditorState* pState = StateOf(pView);
    const QString path = SourcePath(pView);
    // A read-only editor shows a source that is not the project's (the JDK's own).
    if (!pState || !m_bEnabled || path.isEmpty() || pView->isReadOnly())
        return;
    if (pView->GetBufferLength() > kMaxLiveBytes) {
        Clear(pView);
        IEditorRegistry* pWindow = CEditorPlaces::Registry();
        if (!pState->bTooLargeSaid && pWindow)
            pWindow->SetStatusText(AfxLoadString(IDS_ANALYSIS_TOO_LARGE)
                                       .arg(SplitPath(path).NameWithExt())
                                       .arg(kMaxLiveBytes >> 20));
        pState->bTooLargeSaid = true;
        return;
    }
    m_service.Cancel(pState->nRequest);
    SendText(pView);
    pState->nEditsAnalysed = pState->nEdits;
    const quint64 nEdits = pState->nEdits;
    QPointer<CDravoltView> pGuard(pView);
    pState->nRequest = m_service.Request(
        "diagnose", QStringList{path} + CompileFields(path, Libraries()),
        [this, pGuard, nEdits](const AnalysisReply& reply) {
            EditorState* pState = pGuard ? StateOf(pGuard) : nullptr;
            if (!pState || reply.status != AnalysisReply::Status::Ok || pState->nEdits != nEdits)
                return;
            Show(pGuard, ParseDiagnostics(reply.records));
        });
}

void CLiveAnalysis::Clear(CDravoltView* pView)
{
    if (EditorState* pState = StateOf(pView)) {
        if (pState->diagnostics.isEmpty())
            return;
    }
    Show(pView, {});
}

void CLiveAnalysis::Show(CDravoltView* pView, QList<LiveDiagnostic> diagnostics)
{
    EditorState* pState = StateOf(pView);
    if (!pState)
        return;
    for (LiveDiagnostic& d : diagnostics) {
        d.nByteStart = BytePosition(pView, d.nLine, d.nColumn);
        // The span's length in characters, from where it begins.
        const long nChars = static_cast<long>(d.nEnd - d.nStart);
        const long nTextLength = pView->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const long nEnd = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE,
                                               static_cast<unsigned long>(d.nByteStart), nChars);
        d.nByteEnd = nChars == 0 ? d.nByteStart : (nEnd > 0 ? nEnd : nTextLength);
    }
    pState->diagnostics = diagnostics;

    const struct {
        int nIndicator;
        QColor colour;
    } indicators[] = {{kErrorIndicator, kErrorColour},
                      {kWarningIndicator, kWarningColour},
                      {kNoteIndicator, kNoteColour}};
    const long nLength = pView->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (const auto& indicator : indicators) {
        pView->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, indicator.nIndicator,
                             QsciScintillaBase::INDIC_SQUIGGLE);
        pView->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, indicator.nIndicator,
                             indicator.colour);
        pView->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator.nIndicator);
        pView->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, nLength);
    }
    pView->markerDefine(QsciScintilla::Circle, kErrorMarker);
    pView->setMarkerBackgroundColor(kErrorColour.lighter(130), kErrorMarker);
    pView->setMarkerForegroundColor(kErrorColour, kErrorMarker);
    pView->markerDefine(QsciScintilla::RightTriangle, kWarningMarker);
    pView->setMarkerBackgroundColor(kWarningColour.lighter(130), kWarningMarker);
    pView->setMarkerForegroundColor(kWarningColour, kWarningMarker);
    pView->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, kErrorMarker);
    pView->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, kWarningMarker);
    for (const LiveDiagnostic& d : diagnostics) {
        const int nIndicator = d.kind == LiveDiagnostic::Kind::Error     ? kErrorIndicator
                               : d.kind == LiveDiagnostic::Kind::Warning ? kWarningIndicator
                                                                         : kNoteIndicator;
        pView->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, nIndicator);
        // A span of nothing (a missing ';') is shown under the character there.
        const long nEnd = std::max(d.nByteEnd, std::min(d.nByteStart + 1, nLength));
        pView->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, d.nByteStart,
                             nEnd - d.nByteStart);
        if (d.kind != LiveDiagnostic::Kind::Note)
            pView->SendScintilla(QsciScintillaBase::SCI_MARKERADD, d.nLine - 1,
                                 d.kind == LiveDiagnostic::Kind::Error ? kErrorMarker
                                                                       : kWarningMarker);
    }
    // The margin the compile's marks (and others) share: theirs stay in its mask, and it
    // is open while any mark is there.
    const int nMask =
        int(pView->SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, kMarkMargin)) |
        (1 << kErrorMarker) | (1 << kWarningMarker);
    pView->setMarginMarkerMask(kMarkMargin, nMask);
    const bool bAny = pView->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0L, long(nMask)) >= 0;
    pView->setMarginWidth(kMarkMargin, bAny ? kMarkMarginWidth : 0);
    OnCaretMoved(pView);
    emit DiagnosticsShown(pView);
}

void CLiveAnalysis::OnCaretMoved(CDravoltView* pView)
{
    IEditorRegistry* pWindow = CEditorPlaces::Registry();
    if (!pWindow || !pView->hasFocus())
        return;
    const long nPos = pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (const LiveDiagnostic* pDiagnostic = DiagnosticAt(pView, nPos)) {
        pWindow->SetStatusText(OneLine(pDiagnostic->message));
        m_bStatusShown = true;
    } else if (m_bStatusShown) {
        pWindow->SetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
        m_bStatusShown = false;
    }
}

void CLiveAnalysis::OnDwell(CDravoltView* pView, int nPosition, int x, int y)
{
    if (nPosition < 0)
        return;
    if (const LiveDiagnostic* pDiagnostic = DiagnosticAt(pView, nPosition))
        QToolTip::showText(pView->viewport()->mapToGlobal(QPoint(x, y)), pDiagnostic->message,
                           pView);
}
