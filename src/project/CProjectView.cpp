#include "CProjectView.h"

#include "CProject.h"
#include "CProjectCommands.h"
#include "CProjectTreeItem.h"
#include "IProjectHost.h"
#include "JavaPackage.h"
#include "ProjectFiles.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include "framework/CCmdUI.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"
#include "framework/CWinApp.h"
#include "framework/FileSystemName.h"
#include "framework/Pictures.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{
// Add File and Add Folder share one update handler, so the two are enabled under the same
// condition.
const CmdEntry<CProjectView> kProjectViewCommands[] = {
    {ID_PROJECT_ADDFILE, &CProjectView::OnAddFile, &CProjectView::OnUpdateAddFile},
    {ID_PROJECT_ADDFOLDER, &CProjectView::OnAddFolder, &CProjectView::OnUpdateAddFile},
    {ID_PROJECT_DELETEFILE, &CProjectView::OnDeleteFile, &CProjectView::OnUpdateDeleteFile},
    {ID_PROJECT_MAINCLASS, &CProjectView::OnMainClass, &CProjectView::OnUpdateMainClass},
    {ID_PROJECT_MAINHTML, &CProjectView::OnMainHTML, &CProjectView::OnUpdateMainHTML},
};

constexpr int kImageSize = 16;
// The indentation puts the line of the file items under the middle of the root's
// picture.
constexpr int kIndentation = 20;

// CProject::RemoveFile compares names the same way when it clears a main file; the pictures and
// the stored names must agree on what counts as the same file.
bool SameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

CProjectView::CProjectView(const QFont* pFont, QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // A screen reader reads the tree by its name; Qt's bridge reads the hidden header
    // too, which says nothing with an empty label (not the column's number).
    setHeaderLabel(QString());
    setAccessibleName(QStringLiteral("Project"));
    // A plain tree control: no expand buttons, no lines at the root, no label editing;
    // the root stays expanded.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A source dragged to another package is moved there; the items themselves never
    // move (the tree is made again from the project's list).
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setIndentation(kIndentation);
    setIconSize(QSize(kImageSize, kImageSize));
    if (pFont)
        setFont(*pFont);
    LoadImages();
    m_bByPackage = CProjectCommands::IsByPackageRemembered();
    // What the project commands allow depends on the selected item.
    connect(this, &QTreeWidget::currentItemChanged, this, [] { CWinApp::RequestIdleUpdate(); });
}

CProjectView::~CProjectView() = default;

void CProjectView::LoadImages()
{
    m_nImageRoot = AddImage(QStringLiteral(":/icons/folder_open.xpm"));
    m_nImageFile = AddImage(QStringLiteral(":/icons/file_bean.xpm"));
    m_nImageMainClass = AddImage(QStringLiteral(":/icons/mainclass.xpm"));
    m_nImageMainHTML = AddImage(QStringLiteral(":/icons/mainhtml.xpm"));
    m_nImagePackage = AddImage(QStringLiteral(":/icons/package.xpm"));
}

int CProjectView::AddImage(const QString& file)
{
    // The same picture whether the item is selected or not, shown as it is drawn. A
    // picture that cannot be loaded leaves an empty icon: the item shows none.
    // The large drawing is for screens that scale by 2.
    // White is the pictures' background: it is taken as their mask, so that they sit on
    // the tree's own paper (a dark one too).
    const auto masked = [](QPixmap picture) {
        if (!picture.isNull())
            picture.setMask(picture.createMaskFromColor(Qt::white));
        return picture;
    };
    QIcon icon;
    const QPixmap pixmap = masked(QPixmap(file));
    QPixmap large = masked(QPixmap(AfxDoubleSizeName(file)));
    large.setDevicePixelRatio(2.0);
    if (!pixmap.isNull()) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected}) {
            icon.addPixmap(pixmap, mode);
            if (!large.isNull())
                icon.addPixmap(large, mode);
        }
    }
    m_imageList.push_back(icon);
    return static_cast<int>(m_imageList.size()) - 1;
}

bool CProjectView::IsTreeActive() const
{
    const QWidget* pFocus = QApplication::focusWidget();
    if (pFocus && (pFocus == this || isAncestorOf(pFocus)))
        return true;
    // Without an editor the tree's selection is all there is to act on.
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(const_cast<CProjectView*>(this)->GetParentFrame());
    return !pFrame || !pFrame->MDIGetActive();
}

BOOL CProjectView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    // While an editor has the keyboard, the project commands act on its file
    // (CProjectCommands), not on the item selected here.
    const bool bProjectCommand =
        std::any_of(std::begin(kProjectViewCommands), std::end(kProjectViewCommands),
                    [nID](const CmdEntry<CProjectView>& entry) { return entry.nID == nID; });
    if (bProjectCommand && !IsTreeActive())
        return CView::OnCmdMsg(nID, pCmdUI);
    return DispatchCmd<CProjectView>(this, kProjectViewCommands, nID, pCmdUI) ||
           CView::OnCmdMsg(nID, pCmdUI);
}

CProject* CProjectView::GetProject() const
{
    return dynamic_cast<CProject*>(GetDocument());
}

// The commands ask for the project here and not through GetProject: a closed project keeps its
// file list until the next open, and they must not work on that list.
CProject* CProjectView::GetOpenProject() const
{
    CProject* pProject = GetProject();
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}

// --- items -------------------------------------------------------------------------

QTreeWidgetItem* CProjectView::GetRootItem() const
{
    return topLevelItem(0);
}

QTreeWidgetItem* CProjectView::GetSelectedItem() const
{
    return currentItem();
}

BOOL CProjectView::GetItemPosition(const QTreeWidgetItem* pItem, POSITION& pos) const
{
    if (!pItem)
        return FALSE;
    // The cast is unchecked. It holds because the root and the file items are both made as
    // CProjectTreeItem; an item of another type must not be put into this tree.
    return static_cast<const CProjectTreeItem*>(pItem)->GetPosition(pos);
}

int CProjectView::GetItemImage(const QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return -1;
    const QIcon icon = pItem->icon(0);
    if (icon.isNull())
        return -1;
    // Copies of a QIcon share its cache key, so the icon an item was given still matches the list
    // entry it came from. An item whose picture failed to load has a null icon and has left with
    // -1 above.
    for (size_t i = 0; i < m_imageList.size(); ++i) {
        if (m_imageList[i].cacheKey() == icon.cacheKey())
            return static_cast<int>(i);
    }
    return -1;
}

void CProjectView::DeleteAllItems()
{
    clear();
    SetLineStyle(false);
    viewport()->update();
}

void CProjectView::OnUpdate(CView*, LPARAM lHint, void* pHint)
{
    // Not GetOpenProject: CloseProject clears m_bOpen before it sends kHintClosed, and with a null
    // project here the tree would keep the items of the closed one.
    CProject* pProject = GetProject();
    if (!pProject)
        return;
    const auto* pPos = static_cast<const POSITION*>(pHint);
    switch (lHint) {
    case CProject::kHintFileAdded:
        // The first file turns the lines on: the tree is made again.
        if (pPos && GetRootItem() && pProject->m_fileList.GetCount() > 1) {
            // The list holds the new entry by now. After the first file the count is 1 and the
            // tree is rebuilt below; after the second it is 2 and a single item is inserted, which
            // RefreshFolderLabels then sorts into place.
            InsertFileItem(pProject->m_fileList.GetAt(*pPos), *pPos, FALSE);
            RefreshFolderLabels();
            return;
        }
        break;
    case CProject::kHintFileRemoved:
        if (pPos) {
            // The entry is still in the list, but with its item deleted its path no longer counts
            // for the labels: if one of two files named StdIn.java goes, the other can lose its
            // folder.
            RemoveFileItem(*pPos);
            RefreshFolderLabels();
        }
        return;
    case CProject::kHintClosed:
        DeleteAllItems();
        return;
    default:
        break;
    }
    // A change of the main files comes here too, since pictures are chosen only when an item is
    // made. The old items are deleted, so a pointer to one must not be used after an update.
    clear();
    auto* pRoot = new CProjectTreeItem(pProject->m_strName);
    pRoot->setIcon(0, m_imageList[m_nImageRoot]);
    addTopLevelItem(pRoot);
    SetLineStyle(!pProject->m_fileList.IsEmpty());
    for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following entry, so the position of this one is copied
        // first.
        const POSITION entry = pos;
        InsertFileItem(pProject->m_fileList.GetNext(pos), entry, FALSE);
    }
    RefreshFolderLabels();
    viewport()->update();
}

std::vector<CProjectTreeItem*> CProjectView::FileItems() const
{
    std::vector<CProjectTreeItem*> items;
    QTreeWidgetItem* pRoot = GetRootItem();
    if (!pRoot)
        return items;
    // The files are the root's children, or in the package view its groups' children.
    for (int i = 0; i < pRoot->childCount(); ++i) {
        auto* pChild = static_cast<CProjectTreeItem*>(pRoot->child(i));
        POSITION pos;
        if (pChild->GetPosition(pos)) {
            items.push_back(pChild);
            continue;
        }
        for (int j = 0; j < pChild->childCount(); ++j)
            items.push_back(static_cast<CProjectTreeItem*>(pChild->child(j)));
    }
    return items;
}

void CProjectView::RefreshFolderLabels()
{
    QTreeWidgetItem* pRoot = GetRootItem();
    CProject* pProject = GetProject();
    if (!pRoot || !pProject)
        return;
    const std::vector<CProjectTreeItem*> items = FileItems();
    QStringList paths;
    for (const CProjectTreeItem* pItem : items) {
        POSITION pos;
        pItem->GetPosition(pos);
        paths << pProject->m_fileList.GetAt(pos);
    }
    const QStringList folders = DistinguishingFolders(paths);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->SetFolderLabel(folders[static_cast<qsizetype>(i)]);
    pRoot->sortChildren(0, Qt::AscendingOrder);
    for (int i = 0; i < pRoot->childCount(); ++i) {
        pRoot->child(i)->sortChildren(0, Qt::AscendingOrder);
        pRoot->child(i)->setExpanded(true);
    }
    pRoot->setExpanded(true);
}

// --- the package view ----------------------------------------------------------------

QString CProjectView::GroupOf(const QString& path, int& nRank) const
{
    const SplitPathResult parts = SplitPath(path);
    if (ExtEquals(parts.ext, ".java")) {
        const QString package = ReadDeclaredPackage(path);
        if (!package.isEmpty()) {
            nRank = kRankPackage;
            return package;
        }
    }
    // The default package and the pages: their folder, from the project's.
    nRank = kRankFolder;
    const CProject* pProject = GetProject();
    const QString projectDir = pProject ? SplitPath(pProject->m_strPath).DriveDir() : QString();
    const QString dir = parts.DriveDir();
    if (!projectDir.isEmpty() && dir.startsWith(projectDir))
        return dir.size() == projectDir.size() ? QStringLiteral("./") : dir.mid(projectDir.size());
    return dir;
}

QTreeWidgetItem* CProjectView::GroupItem(const QString& path)
{
    QTreeWidgetItem* pRoot = GetRootItem();
    if (!pRoot)
        return nullptr;
    int nRank = 0;
    const QString group = GroupOf(path, nRank);
    for (int i = 0; i < pRoot->childCount(); ++i) {
        auto* pChild = static_cast<CProjectTreeItem*>(pRoot->child(i));
        POSITION pos;
        if (!pChild->GetPosition(pos) && pChild->Name() == group && pChild->SortRank() == nRank)
            return pChild;
    }
    auto* pGroup = new CProjectTreeItem(group);
    pGroup->SetSortRank(nRank);
    pGroup->setIcon(0, m_imageList[nRank == kRankPackage ? m_nImagePackage : m_nImageRoot]);
    pGroup->setToolTip(0,
                       DisplayFileName(nRank == kRankPackage ? group : SplitPath(path).DriveDir()));
    pRoot->addChild(pGroup);
    pGroup->setExpanded(true);
    return pGroup;
}

void CProjectView::SetByPackage(bool bByPackage)
{
    if (m_bByPackage == bByPackage)
        return;
    m_bByPackage = bByPackage;
    // The same file stays selected in the other view.
    POSITION selected;
    const bool bSelected = GetItemPosition(GetSelectedItem(), selected);
    if (!GetProject() || !GetRootItem())
        return;
    OnUpdate(nullptr, CProject::kHintWholeProject, nullptr);
    for (CProjectTreeItem* pItem : FileItems()) {
        POSITION pos;
        if (bSelected && pItem->GetPosition(pos) && pos == selected)
            setCurrentItem(pItem);
    }
}

BOOL CProjectView::InsertFileItem(const QString& path, POSITION pos, BOOL bSortAndExpand)
{
    const SplitPathResult parts = SplitPath(path);
    const QString text = parts.NameWithExt();
    const CProject* pProject = GetProject();
    const QString mainClass = pProject ? pProject->m_strMainClass : QString();
    const QString mainHTML = pProject ? pProject->m_strMainHTML : QString();
    int nImage = m_nImageFile;
    if (ExtEquals(parts.ext, ".java")) {
        if (SameIgnoringCase(text, mainClass))
            nImage = m_nImageMainClass;
    } else if (SameIgnoringCase(text, mainHTML)) {
        nImage = m_nImageMainHTML;
    }

    auto* pItem = new CProjectTreeItem(text);
    pItem->setIcon(0, m_imageList[nImage]);
    pItem->SetPosition(pos);
    pItem->setToolTip(0, DisplayFileName(path));
    QTreeWidgetItem* pRoot = GetRootItem();
    QTreeWidgetItem* pParent = m_bByPackage ? GroupItem(path) : pRoot;
    if (pParent)
        pParent->addChild(pItem);
    else
        addTopLevelItem(pItem);
    if (bSortAndExpand && pRoot) {
        pRoot->sortChildren(0, Qt::AscendingOrder);
        pParent->sortChildren(0, Qt::AscendingOrder);
        pParent->setExpanded(true);
        pRoot->setExpanded(true);
    }
    return TRUE;
}

void CProjectView::RemoveFileItem(POSITION pos)
{
    QTreeWidgetItem* pRoot = GetRootItem();
    for (CProjectTreeItem* pItem : FileItems()) {
        POSITION itemPos;
        if (!pItem->GetPosition(itemPos) || !(itemPos == pos))
            continue;
        QTreeWidgetItem* pParent = pItem->parent();
        delete pItem;
        // A package or folder of the package view goes with its last file.
        if (pParent && pParent != pRoot && pParent->childCount() == 0)
            delete pParent;
        break;
    }
    if (!pRoot || pRoot->childCount() == 0)
        SetLineStyle(false);
}

// --- the line style ----------------------------------------------------------------

void CProjectView::SetLineStyle(bool bOn)
{
    if (m_bHasLines == bOn)
        return;
    m_bHasLines = bOn;
    viewport()->update();
}

// Draws the dotted line that joins a file item to the root. For a rect from x 0 to 19 and an
// indentation of 20, the vertical part stands at 19 + 1 - 10 = 10 and the horizontal part runs
// from 10 to 19. On the last item the vertical part stops at mid-height, which makes the corner.
void CProjectView::drawBranches(QPainter* painter, const QRect& rect,
                                const QModelIndex& index) const
{
    // Only the file items have a branch area (the root is not decorated); the style's
    // own branch indicators are not wanted.
    if (!m_bHasLines || !index.parent().isValid() || rect.width() <= 0)
        return;
    const int x = rect.right() + 1 - indentation() / 2;
    const int y = rect.center().y();
    const bool bHasNext = index.sibling(index.row() + 1, 0).isValid();
    painter->save();
    QPen pen(palette().color(QPalette::Dark));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->drawLine(x, rect.top(), x, bHasNext ? rect.bottom() : y);
    painter->drawLine(x, y, rect.right(), y);
    painter->restore();
}

// --- commands ----------------------------------------------------------------------

bool CProjectView::IsFileItemSelected(const char* ext) const
{
    // Neither the root nor a package or folder of the package view.
    const QTreeWidgetItem* pItem = GetSelectedItem();
    POSITION pos;
    if (!GetItemPosition(pItem, pos))
        return false;
    return !ext || ExtEquals(SplitPath(CProjectTreeItem::NameOf(pItem)).ext, ext);
}

void CProjectView::OnAddFile()
{
    CProject* pProject = GetOpenProject();
    if (!pProject)
        return;
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = QStringLiteral("Add File");
    request.defExt = QStringLiteral("java");
    request.flags =
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_ALLOWMULTISELECT;
    request.filter = QStringLiteral(
        "Java Files (*.java)|*.java|HTML Files (*.html)|*.html|All Files (*.*)|*.*||");
    if (!AfxPromptFileName(request, FolderKind::Sources))
        return;
    if (request.pathNames.size() > 1) {
        AddChosenFiles(request.pathNames);
        AfxGetApp()->DialogChoiceDone(request.pathNames.constFirst());
        return;
    }
    // One file: it may be a new one, made here.
    const QString path = request.pathName;
    if (pProject->m_fileList.Find(path)) {
        AfxMessageBox(QStringLiteral("This file already in the project !!!"),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!QFileInfo::exists(path)) {
        // NewOnly: an existing file is never truncated, even one that appeared since.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            AfxMessageBox(IDS_FILE_CREATE_ERROR, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    pProject->AddFile(path);
    AfxGetApp()->DialogChoiceDone(path);
}

void CProjectView::OnAddFolder()
{
    if (!GetOpenProject())
        return;
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.bFolder = true;
    request.title = QStringLiteral("Add Folder");
    if (!AfxPromptFileName(request, FolderKind::Sources))
        return;
    const QString folder = QDir::cleanPath(request.pathName);
    BeginWaitCursor();
    const QStringList files = ProjectFilesInFolder(folder);
    EndWaitCursor();
    if (files.isEmpty()) {
        AfxMessageBox(AfxLoadString(IDS_FOLDER_HAS_NO_FILES).arg(DisplayFileName(folder)),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    AddChosenFiles(files);
    AfxGetApp()->DialogChoiceDone(folder);
}

void CProjectView::AddChosenFiles(const QStringList& files)
{
    CProject* pProject = GetOpenProject();
    if (!pProject)
        return;
    QStringList fresh;
    qsizetype nPresent = 0;
    for (const QString& path : files) {
        if (pProject->m_fileList.Find(path) || fresh.contains(path))
            ++nPresent;
        else
            fresh << path;
    }
    if (fresh.isEmpty()) {
        AfxMessageBox(IDS_FILES_ALL_PRESENT, MB_OK | MB_ICONINFORMATION);
        return;
    }
    pProject->AddFiles(fresh);
    if (ProjectHost())
        ProjectHost()->SetStatusText(
            nPresent ? AfxLoadString(IDS_FILES_ADDED_SOME_PRESENT).arg(fresh.size()).arg(nPresent)
                     : AfxLoadString(IDS_FILES_ADDED).arg(fresh.size()));
}

void CProjectView::OnUpdateAddFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && !ProjectBuildRunning());
}

void CProjectView::OnDeleteFile()
{
    CProject* pProject = GetOpenProject();
    QTreeWidgetItem* pItem = GetSelectedItem();
    if (!pProject || !pItem)
        return;
    POSITION pos;
    // The root holds no position, so nothing is removed for it. RemoveFile has the views delete
    // the item, and pItem must not be used after the call.
    if (GetItemPosition(pItem, pos))
        pProject->RemoveFile(pos);
}

void CProjectView::OnUpdateDeleteFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && !ProjectBuildRunning() && IsFileItemSelected());
}

// Here member is the project's own main class or main page string, changed in place.
void CProjectView::ChooseMainFile(QString& member)
{
    const QTreeWidgetItem* pItem = GetSelectedItem();
    CProject* pProject = GetOpenProject();
    if (!pProject || !pItem)
        return;
    // Taken as a copy of the real name, without a folder label, as the update at the end deletes
    // the item.
    const QString text = CProjectTreeItem::NameOf(pItem);
    // Choosing the current main file again clears it.
    if (SameIgnoringCase(text, member))
        member.clear();
    else
        member = text;
    pProject->SetModifiedFlag(TRUE);
    pProject->UpdateAllViews(nullptr, CProject::kHintMainFiles);
}

void CProjectView::OnMainClass()
{
    if (CProject* pProject = GetOpenProject())
        ChooseMainFile(pProject->m_strMainClass);
}

void CProjectView::OnUpdateMainClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && !ProjectBuildRunning() && IsFileItemSelected(".java"));
}

void CProjectView::OnMainHTML()
{
    if (CProject* pProject = GetOpenProject())
        ChooseMainFile(pProject->m_strMainHTML);
}

void CProjectView::OnUpdateMainHTML(CCmdUI* pCmdUI)
{
    // A build in progress does not stop the choice of the page.
    pCmdUI->Enable(GetOpenProject() && IsFileItemSelected(".html"));
}

// --- mouse -------------------------------------------------------------------------

QString CProjectView::DropPackageAt(const QPoint& point) const
{
    CProject* pProject = GetOpenProject();
    POSITION pos;
    if (!m_bByPackage || !pProject || !GetItemPosition(GetSelectedItem(), pos) ||
        !ExtEquals(SplitPath(pProject->m_fileList.GetAt(pos)).ext, ".java"))
        return QString();
    const QTreeWidgetItem* pTarget = itemAt(point);
    POSITION targetPos;
    if (pTarget && GetItemPosition(pTarget, targetPos))
        pTarget = pTarget->parent();
    const auto* pGroup = dynamic_cast<const CProjectTreeItem*>(pTarget);
    if (!pGroup || pGroup == GetRootItem() || pGroup->SortRank() != kRankPackage ||
        pGroup == GetSelectedItem()->parent())
        return QString();
    return pGroup->Name();
}

bool CProjectView::DropSelectedAt(const QPoint& point)
{
    const QString package = DropPackageAt(point);
    POSITION pos;
    if (package.isEmpty() || !GetItemPosition(GetSelectedItem(), pos))
        return false;
    emit SourceDropped(GetProject()->m_fileList.GetAt(pos), package);
    return true;
}

void CProjectView::startDrag(Qt::DropActions supportedActions)
{
    POSITION pos;
    if (!m_bByPackage || !GetItemPosition(GetSelectedItem(), pos))
        return;
    m_bDragging = true;
    QTreeWidget::startDrag(supportedActions & Qt::CopyAction);
    m_bDragging = false;
}

void CProjectView::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_bDragging)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CProjectView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class scrolls near the edges and draws the indicator; whether the drop
    // is taken is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (m_bDragging && !DropPackageAt(event->position().toPoint()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CProjectView::dropEvent(QDropEvent* event)
{
    // Taken as a copy, so that the drag removes no item: the move rebuilds the tree.
    if (m_bDragging && DropSelectedAt(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void CProjectView::mousePressEvent(QMouseEvent* event)
{
    // A click of any button makes the tree the main window's active view, so that its
    // commands and the project's Save reach it.
    if (auto* pFrame = dynamic_cast<CMDIFrameWnd*>(GetParentFrame()))
        pFrame->SetActiveView(this);
    if (event->button() == Qt::RightButton) {
        event->accept();
        OnRButtonDown(event->position().toPoint());
        return;
    }
    // A click on empty space keeps the selected item, as a tree control does: a double
    // click there opens it.
    if (!itemAt(event->position().toPoint())) {
        event->accept();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

// Selects the item under the cursor before the menu opens, so that the menu's commands act on it.
// On empty space the selection stays as it was.
void CProjectView::OnRButtonDown(const QPoint& point)
{
    if (QTreeWidgetItem* pItem = itemAt(point))
        setCurrentItem(pItem);
    setFocus(Qt::MouseFocusReason);
    OnContextMenu(viewport()->mapToGlobal(point));
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted whatever the reason, so that the event does not go on to the parent widget.
    event->accept();
    // The mouse's menu opened on the press already; this is the menu key's.
    if (event->reason() == QContextMenuEvent::Keyboard)
        OnContextMenu(event->globalPos());
}

void CProjectView::OnContextMenu(const QPoint& globalPos)
{
    CMDIFrameWnd* pFrame = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr;
    if (!pFrame)
        return;
    pFrame->ActivateFrame();
    pFrame->TrackPopupMenu(g_popupProjectView, globalPos);
}

void CProjectView::keyPressEvent(QKeyEvent* event)
{
    const bool bPlain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(GetParentFrame());
    if (bPlain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // As the double click: the selected file opens, or comes to the front.
        event->accept();
        OnLButtonDblClk();
        return;
    }
    if (bPlain && event->key() == Qt::Key_Delete && pFrame) {
        event->accept();
        pFrame->ExecuteCommand(ID_PROJECT_DELETEFILE);
        return;
    }
    if (bPlain && event->key() == Qt::Key_F2 && pFrame) {
        event->accept();
        pFrame->ExecuteCommand(ID_PROJECT_RENAME);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CProjectView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Not passed to the tree: a double click never expands or collapses the root.
    event->accept();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk();
}

void CProjectView::OnLButtonDblClk()
{
    CProject* pProject = GetOpenProject();
    if (!pProject)
        return;
    // The first click has made the item under the cursor the selected one; a double
    // click on empty space opens the selected file.
    POSITION pos;
    if (!GetItemPosition(GetSelectedItem(), pos))
        return;
    const QString path = pProject->m_fileList.GetAt(pos);
    AfxGetApp()->OpenDocumentFile(path);
}
