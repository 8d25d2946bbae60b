#include "CCodeNavigation.h"

#include "CGotoSymbolDlg.h"
#include "CLiveAnalysis.h"
#include "COutlineView.h"
#include "CUsagesWnd.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/StringTable.h"
#include "framework/WinHelp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
const CmdEntry<CCodeNavigation> kNavigationCommands[] = {
    {ID_ANALYSIS_GOTO_DEFINITION, &CCodeNavigation::OnGotoDefinition,
     &CCodeNavigation::OnUpdateGotoDefinition},
    {ID_ANALYSIS_FIND_USAGES, &CCodeNavigation::OnFindUsages,
     &CCodeNavigation::OnUpdateGotoDefinition},
    {ID_ANALYSIS_GOTO_SYMBOL, &CCodeNavigation::OnGotoSymbol, &CCodeNavigation::OnUpdateGotoSymbol},
    {ID_NAVIGATE_BACK, &CCodeNavigation::OnNavigateBack, &CCodeNavigation::OnUpdateNavigateBack},
    {ID_NAVIGATE_FORWARD, &CCodeNavigation::OnNavigateForward,
     &CCodeNavigation::OnUpdateNavigateForward},
};

const char kCtrlClickProperty[] = "veskCtrlClick";

// The identifier around byte position nPos, for the messages.
QString NameAt(CDravoltView* pView, long nPos)
{
    const long nStart = pView->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, nPos, 1L);
    const long nEnd = pView->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, nPos, 1L);
    const QByteArray bytes = pView->TextRange(nStart, nEnd);
    return pView->DecodeText(bytes.constData(), bytes.size());
}

// An entry of the JDK's source archive as a relative path with no way out of the folder
// it is written to.
bool IsPlainEntry(const QString& entry)
{
    if (entry.isEmpty() || entry.startsWith(u'/') || !entry.endsWith(QLatin1String(".java")))
        return false;
    for (const QString& part : entry.split(u'/')) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}
} // namespace

CCodeNavigation::CCodeNavigation(CMDIFrameWnd& frame, CLiveAnalysis& analysis,
                                 std::function<QString()> helpPath)
    : m_frame(frame), m_analysis(analysis), m_helpPath(std::move(helpPath)),
      m_pUsages(new CUsagesWnd), m_pOutline(new COutlineView(analysis))
{
    connect(m_pOutline, &COutlineView::PlaceChosen, this, [this](const NavigationPlace& place) {
        CDravoltView* pView = ActiveEditor();
        JumpTo(pView ? CaretPlace(pView) : place, place);
    });
    connect(m_pUsages, &CUsagesWnd::PlaceChosen, this, [this](const NavigationPlace& place) {
        CDravoltView* pView = ActiveEditor();
        JumpTo(pView ? CaretPlace(pView) : place, place);
    });
    m_frame.RegisterCommandTarget(this);
    if (QMdiArea* pArea = m_frame.MDIClient())
        connect(pArea, &QMdiArea::subWindowActivated, this, &CCodeNavigation::OnEditorActivated);
}

CCodeNavigation::~CCodeNavigation()
{
    m_analysis.Service().Cancel(m_nDefinition);
    m_analysis.Service().Cancel(m_nUsages);
    m_frame.UnregisterCommandTarget(this);
    if (!m_bUsagesAdded)
        delete m_pUsages;
    m_analysis.Service().Cancel(m_nSymbols);
    delete m_pGotoSymbol;
    if (m_pOutline && !m_pOutline->parent())
        delete m_pOutline;
}

BOOL CCodeNavigation::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CCodeNavigation>(this, kNavigationCommands, nID, pCmdUI);
}

CDravoltView* CCodeNavigation::ActiveEditor() const
{
    CMDIChildWnd* pChild = m_frame.MDIGetActive();
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

NavigationPlace CCodeNavigation::CaretPlace(CDravoltView* pView)
{
    NavigationPlace place;
    place.path = pView->GetDocument() ? pView->GetDocument()->GetPathName() : QString();
    const long nPos = pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    place.nLine = pView->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, nPos);
    const long nLineStart =
        pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, place.nLine);
    const QByteArray bytes = pView->TextRange(nLineStart, nPos);
    place.nColumn = static_cast<int>(pView->DecodeText(bytes.constData(), bytes.size()).size());
    return place;
}

QString CCodeNavigation::JdkSourceFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/vesk/jdk-sources");
}

void CCodeNavigation::OnGotoDefinition()
{
    if (CDravoltView* pView = ActiveEditor())
        GoToDefinition(pView, pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
                       CaretPlace(pView));
}

void CCodeNavigation::OnFindUsages()
{
    if (CDravoltView* pView = ActiveEditor())
        FindUsages(pView, pView->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
}

QStringList CCodeNavigation::ProjectSources()
{
    QStringList sources;
    IEditorRegistry* pRegistry = CEditorPlaces::Registry();
    if (!pRegistry)
        return sources;
    for (const QString& path : pRegistry->ProjectFiles()) {
        if (path.endsWith(QLatin1String(".java")) && !sources.contains(path))
            sources << path;
    }
    for (CDravoltView* pView : pRegistry->Editors()) {
        const QString path = CLiveAnalysis::SourcePath(pView);
        if (!path.isEmpty() && !pView->isReadOnly() && !sources.contains(path))
            sources << path;
    }
    return sources;
}

void CCodeNavigation::FindUsages(CDravoltView* pView, long nPos)
{
    const QString path = CLiveAnalysis::SourcePath(pView);
    if (path.isEmpty() || !m_analysis.IsEnabled())
        return;
    // What is being typed elsewhere counts too.
    if (IEditorRegistry* pRegistry = CEditorPlaces::Registry()) {
        for (CDravoltView* pOther : pRegistry->Editors()) {
            if (!pOther->isReadOnly())
                m_analysis.SendText(pOther);
        }
    }
    m_analysis.Service().Cancel(m_nUsages);
    const QString name = NameAt(pView, nPos);
    m_frame.SetMessageText(AfxLoadString(IDS_USAGES_FINDING).arg(name));
    const QStringList fields =
        QStringList{path} + CLiveAnalysis::CompileFields(path, m_analysis.Libraries())
        << QString::number(CLiveAnalysis::CharOffset(pView, nPos)) << ProjectSources().join(u'\n');
    m_nUsages =
        m_analysis.Service().Request("usages", fields, [this, name](const AnalysisReply& reply) {
            m_nUsages = 0;
            if (reply.status == AnalysisReply::Status::Ok) {
                m_pUsages->SetUsages(name, reply.records);
                if (!m_bUsagesAdded) {
                    m_frame.AddPane(m_pUsages, AfxLoadString(IDS_PANE_USAGES));
                    m_bUsagesAdded = true;
                }
                m_frame.ShowPane(m_pUsages);
                m_frame.SetMessageText(m_pUsages->Summary());
            } else if (reply.status == AnalysisReply::Status::Failed) {
                m_frame.SetMessageText(
                    AfxLoadString(IDS_DEFINITION_FAILED).arg(reply.records.value(0).value(1)));
            }
            emit UsagesDone();
        });
}

COutlineView& CCodeNavigation::Outline() const
{
    return *m_pOutline;
}

CGotoSymbolDlg* CCodeNavigation::GotoSymbolDialog() const
{
    return m_pGotoSymbol;
}

void CCodeNavigation::OnGotoSymbol()
{
    if (m_pGotoSymbol)
        m_pGotoSymbol->close();
    auto* pDialog = new CGotoSymbolDlg(m_frame.GetFrameWidget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pGotoSymbol = pDialog;
    connect(pDialog, &CGotoSymbolDlg::SymbolChosen, this, [this](const NavigationPlace& place) {
        CDravoltView* pView = ActiveEditor();
        JumpTo(pView ? CaretPlace(pView) : place, place);
    });
    if (IEditorRegistry* pRegistry = CEditorPlaces::Registry()) {
        for (CDravoltView* pView : pRegistry->Editors()) {
            if (!pView->isReadOnly())
                m_analysis.SendText(pView);
        }
    }
    m_analysis.Service().Cancel(m_nSymbols);
    m_nSymbols = m_analysis.Service().Request(
        "symbols", {ProjectSources().join(u'\n')}, [this](const AnalysisReply& reply) {
            m_nSymbols = 0;
            if (m_pGotoSymbol && reply.status == AnalysisReply::Status::Ok)
                m_pGotoSymbol->SetSymbols(reply.records);
        });
    pDialog->show();
    pDialog->NameEdit()->setFocus();
}

void CCodeNavigation::OnUpdateGotoSymbol(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_analysis.IsEnabled());
}

void CCodeNavigation::OnUpdateGotoDefinition(CCmdUI* pCmdUI)
{
    const CDravoltView* pView = ActiveEditor();
    pCmdUI->Enable(m_analysis.IsEnabled() && pView && !CLiveAnalysis::SourcePath(pView).isEmpty());
}

void CCodeNavigation::GoToDefinition(CDravoltView* pView, long nPos, const NavigationPlace& from)
{
    const QString path = CLiveAnalysis::SourcePath(pView);
    if (path.isEmpty() || !m_analysis.IsEnabled())
        return;
    m_analysis.SendText(pView);
    m_analysis.Service().Cancel(m_nDefinition);
    const QString name = NameAt(pView, nPos);
    const QStringList fields =
        QStringList{path} + CLiveAnalysis::CompileFields(path, m_analysis.Libraries())
        << QString::number(CLiveAnalysis::CharOffset(pView, nPos));
    m_nDefinition = m_analysis.Service().Request(
        "define", fields, [this, from, name](const AnalysisReply& reply) {
            m_nDefinition = 0;
            if (reply.status == AnalysisReply::Status::Ok)
                ShowDefinition(from, name, reply.records);
            else if (reply.status == AnalysisReply::Status::Failed)
                m_frame.SetMessageText(
                    AfxLoadString(IDS_DEFINITION_FAILED).arg(reply.records.value(0).value(1)));
            emit DefinitionDone();
        });
}

void CCodeNavigation::ShowDefinition(const NavigationPlace& from, const QString& name,
                                     const QList<QStringList>& records)
{
    QStringList source;
    QStringList type;
    QStringList jdkSource;
    for (const QStringList& record : records) {
        if (record.value(0) == u"source" && source.isEmpty())
            source = record;
        else if (record.value(0) == u"class" && type.isEmpty())
            type = record;
        else if (record.value(0) == u"jdksource" && jdkSource.isEmpty())
            jdkSource = record;
    }
    // A declaration in a source the model read: the project's, or one on its source path.
    if (source.size() >= 4) {
        JumpTo(from, {source[1], source[2].toLong() - 1, source[3].toInt() - 1});
        return;
    }
    if (type.size() >= 5 && jdkSource.size() >= 5) {
        const QString file = WriteJdkSource(jdkSource[1], jdkSource[4]);
        if (!file.isEmpty())
            JumpTo(from, {file, jdkSource[2].toLong() - 1, jdkSource[3].toInt() - 1});
        return;
    }
    // A class of a library (no module: the JDK's classes all have one) has no source to
    // open and no page in the JDK's javadoc.
    if (type.size() >= 5 && type[2].isEmpty()) {
        m_frame.SetMessageText(AfxLoadString(IDS_DEFINITION_IN_LIBRARY).arg(type[4]));
        return;
    }
    if (type.size() >= 5) {
        // The JDK's page of the type, or of its member ("println(java.lang.String)" is
        // looked up as the members println of PrintStream).
        const QString member = type[3].section(u'(', 0, 0);
        const QString keyword = member.isEmpty() || member == QLatin1String("<init>")
                                    ? type[4]
                                    : type[4] + u'.' + member;
        const QString helpPath = m_helpPath ? m_helpPath() : QString();
        if (helpPath.isEmpty()) {
            m_frame.SetMessageText(AfxLoadString(IDS_DEFINITION_NO_SOURCE).arg(type[4]));
            return;
        }
        ::WinHelp(m_frame.GetFrameWidget(), helpPath, HELP_KEY, keyword);
        return;
    }
    m_frame.SetMessageText(AfxLoadString(IDS_NO_DEFINITION).arg(name));
}

QString CCodeNavigation::WriteJdkSource(const QString& entry, const QString& text)
{
    if (!IsPlainEntry(entry))
        return QString();
    // A folder of its own for each JDK: two JDKs' String.java differ.
    const QString java = m_analysis.Service().GetSetup().java;
    const QString jdk = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(QFileInfo(java).canonicalFilePath()),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(12));
    const QString path = JdkSourceFolder() + u'/' + jdk + u'/' + entry;
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return path;
    existing.close();
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot make the folder");
    } else {
        // Read-only on disk too: a save from its editor is refused.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    if (!error.isEmpty()) {
        m_frame.SetMessageText(
            AfxLoadString(IDS_DEFINITION_NOT_WRITTEN).arg(entry, QFileInfo(path).path(), error));
        return QString();
    }
    return path;
}

CDravoltView* CCodeNavigation::Open(const NavigationPlace& place)
{
    CDravoltView* pView = CEditorPlaces::OpenEditor(place.path);
    if (!pView)
        return nullptr;
    // The JDK's own source is there to be read.
    if (place.path.startsWith(JdkSourceFolder() + u'/'))
        pView->setReadOnly(true);
    CEditorPlaces::GoToPlace(pView, place.nLine, place.nColumn);
    return pView;
}

CDravoltView* CCodeNavigation::JumpTo(const NavigationPlace& from, const NavigationPlace& to)
{
    CDravoltView* pView = Open(to);
    if (pView)
        m_history.Jumped(from, to);
    m_frame.RequestUpdate();
    return pView;
}

void CCodeNavigation::OnNavigateBack()
{
    CDravoltView* pView = ActiveEditor();
    const NavigationPlace here =
        pView ? CaretPlace(pView) : m_history.Places().value(m_history.Current());
    if (const std::optional<NavigationPlace> place = m_history.Back(here))
        Open(*place);
    m_frame.RequestUpdate();
}

void CCodeNavigation::OnUpdateNavigateBack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_history.CanGoBack());
}

void CCodeNavigation::OnNavigateForward()
{
    CDravoltView* pView = ActiveEditor();
    const NavigationPlace here =
        pView ? CaretPlace(pView) : m_history.Places().value(m_history.Current());
    if (const std::optional<NavigationPlace> place = m_history.Forward(here))
        Open(*place);
    m_frame.RequestUpdate();
}

void CCodeNavigation::OnUpdateNavigateForward(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_history.CanGoForward());
}

void CCodeNavigation::OnEditorActivated(QMdiSubWindow* pWindow)
{
    // A click with Ctrl held goes to the definition of what it clicked: the editor's
    // viewport is watched once it has been active.
    auto* pChild = dynamic_cast<CMDIChildWnd*>(pWindow);
    auto* pView = pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
    if (m_pOutline)
        m_pOutline->SetEditor(pView);
    if (!pView || pView->viewport()->property(kCtrlClickProperty).toBool())
        return;
    pView->viewport()->setProperty(kCtrlClickProperty, true);
    pView->viewport()->installEventFilter(this);
}

bool CCodeNavigation::eventFilter(QObject* pObject, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(pObject, pEvent);
    auto* pViewport = qobject_cast<QWidget*>(pObject);
    auto* pView = pViewport ? dynamic_cast<CDravoltView*>(pViewport->parentWidget()) : nullptr;
    const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
    if (!pView || pMouse->button() != Qt::LeftButton)
        return QObject::eventFilter(pObject, pEvent);
    const bool bCtrl = pMouse->modifiers() == Qt::ControlModifier;
    if (type == QEvent::MouseButtonPress) {
        m_bCtrlPress = bCtrl;
        if (bCtrl) {
            m_pressPoint = pMouse->position().toPoint();
            m_pressFrom = CaretPlace(pView);
        }
        return QObject::eventFilter(pObject, pEvent);
    }
    const QPoint point = pMouse->position().toPoint();
    if (m_bCtrlPress && bCtrl &&
        (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        m_bCtrlPress = false;
        const long nPos = pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                               static_cast<unsigned long>(point.x()),
                                               static_cast<long>(point.y()));
        if (nPos >= 0)
            GoToDefinition(pView, nPos, m_pressFrom);
    }
    return QObject::eventFilter(pObject, pEvent);
}
