#include "CSavedSourceOffer.h"

#include "CProject.h"
#include "JavaPackage.h"
#include "editor/CDiskWatcher.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace
{
const CmdEntry<CSavedSourceOffer> kOfferCommands[] = {
    {ID_PROJECT_ADD_SAVED, &CSavedSourceOffer::OnAddSaved, &CSavedSourceOffer::OnUpdateAddSaved},
};

bool IsBelow(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder);
}
} // namespace

CSavedSourceOffer::CSavedSourceOffer(CMDIFrameWnd& frame, CProject& project)
    : QObject(&frame), m_frame(frame), m_project(project), m_pNote(new QWidget),
      m_pText(new QLabel), m_pAdd(new QToolButton), m_pDismiss(new QToolButton)
{
    m_pNote->setObjectName(QStringLiteral("savedSourceOffer"));
    m_pNote->setAccessibleName(QStringLiteral("Add to Project"));
    m_pText->setAccessibleName(QStringLiteral("Saved source"));
    auto* pLayout = new QHBoxLayout(m_pNote);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pAdd);
    pLayout->addWidget(m_pDismiss);
    m_pAdd->setDefaultAction(m_frame.GetCommandAction(ID_PROJECT_ADD_SAVED));
    m_pAdd->setText(QStringLiteral("Add to Project"));
    m_pDismiss->setText(QStringLiteral("Dismiss"));
    m_pDismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(m_pDismiss, &QToolButton::clicked, this, &CSavedSourceOffer::OnDismiss);
    m_pNote->hide();
    m_frame.statusBar()->insertWidget(1, m_pNote);
    if (CDiskWatcher* pWatcher = CDiskWatcher::Instance()) {
        // Decided once the save is over: a rename or a move saves a file before the
        // project's entry names it.
        connect(pWatcher, &CDiskWatcher::Saved, this, [this](const QString& path) {
            QTimer::singleShot(0, this, [this, path] { OnSaved(path); });
        });
    }
}

BOOL CSavedSourceOffer::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CSavedSourceOffer>(this, kOfferCommands, nID, pCmdUI);
}

bool CSavedSourceOffer::IsInProjectFolders(CProject& project, const QString& path)
{
    if (IsBelow(path, SplitPath(project.m_strPath).DriveDir()))
        return true;
    for (POSITION pos = project.m_fileList.GetHeadPosition(); pos;) {
        if (IsBelow(path, SplitPath(project.m_fileList.GetNext(pos)).DriveDir()))
            return true;
    }
    // A new package's folder: below the source root of a source.
    for (POSITION pos = project.m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = project.m_fileList.GetNext(pos);
        if (!ExtEquals(SplitPath(entry).ext, ".java"))
            continue;
        const std::optional<QString> root = SourceRoot(entry, ReadDeclaredPackage(entry));
        if (root && IsBelow(path, *root))
            return true;
    }
    return false;
}

bool CSavedSourceOffer::Applies(const QString& path) const
{
    return !path.isEmpty() && m_project.m_bOpen && ExtEquals(SplitPath(path).ext, ".java") &&
           !m_project.m_fileList.Find(path) && QFileInfo(path).isFile();
}

void CSavedSourceOffer::OnSaved(const QString& path)
{
    if (!Applies(path) || m_dismissed.contains(path) || !IsInProjectFolders(m_project, path))
        return;
    m_offered = path;
    m_pText->setText(AfxLoadString(IDS_SAVED_NOT_IN_PROJECT)
                         .arg(DisplayFileName(SplitPath(path).NameWithExt())));
    m_pText->setAccessibleName(m_pText->text());
    m_pNote->show();
    m_frame.RequestUpdate();
}

void CSavedSourceOffer::OnAddSaved()
{
    const QString path = m_offered;
    Withdraw();
    if (!Applies(path))
        return;
    m_project.AddFile(path);
}

void CSavedSourceOffer::OnUpdateAddSaved(CCmdUI* pCmdUI)
{
    const bool bApplies = Applies(m_offered);
    if (!bApplies && !m_offered.isEmpty())
        Withdraw();
    pCmdUI->Enable(bApplies);
}

void CSavedSourceOffer::OnDismiss()
{
    if (!m_offered.isEmpty())
        m_dismissed.insert(m_offered);
    Withdraw();
}

void CSavedSourceOffer::Withdraw()
{
    m_offered.clear();
    m_pNote->hide();
}
