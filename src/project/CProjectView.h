#pragma once

// The project tree: the project as a root item with one item per file, the one view of
// the project document. Files are added and removed here, the main class and the main
// HTML page chosen, and files opened by a double click.

#include "framework/CStringList.h"
#include "framework/CView.h"

#include <QIcon>
#include <QTreeWidget>
#include <vector>

class CProject;

class CProjectView : public QTreeWidget, public CView
{
    Q_OBJECT
public:
    // Shown in pFont, or Qt's font.
    explicit CProjectView(const QFont* pFont = nullptr, QWidget* parent = nullptr);
    ~CProjectView() override;

    QWidget* GetWnd() override { return this; }
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    // The keyboard is here, or there is no editor: the project commands act on the
    // selected item.
    bool IsTreeActive() const;

    // Adds the item of one file below the root; always TRUE.
    BOOL InsertFileItem(const QString& path, POSITION pos, BOOL bSortAndExpand);
    void DeleteAllItems();

    // The root (the first top-level item) and the selected (current) item, or null.
    QTreeWidgetItem* GetRootItem() const;
    QTreeWidgetItem* GetSelectedItem() const;
    // The list position an item holds; FALSE for the root.
    BOOL GetItemPosition(const QTreeWidgetItem* pItem, POSITION& pos) const;
    // The index in m_imageList of the picture an item shows, -1 for none.
    int GetItemImage(const QTreeWidgetItem* pItem) const;
    // Lines join the file items to the root while the project has files.
    bool HasLines() const { return m_bHasLines; }

    std::vector<QIcon> m_imageList;
    int m_nImageRoot = -1;
    int m_nImageFile = -1;
    int m_nImageMainClass = -1;
    int m_nImageMainHTML = -1;
    int m_nImagePackage = -1;

    // The package view: packages in name order with their sources, then the folders of
    // the sources of the default package and the pages; else the files in one list.
    // The project's list keeps its order either way.
    bool IsByPackage() const { return m_bByPackage; }
    void SetByPackage(bool bByPackage);
    // The file items, in the tree's order.
    std::vector<class CProjectTreeItem*> FileItems() const;

    // The package view's drag of a source to another package: the package a drop at
    // point (of the viewport) moves the selected source to, or empty where it cannot go
    // (a folder of the default package, its own package, the list view); and the drop.
    QString DropPackageAt(const QPoint& point) const;
    bool DropSelectedAt(const QPoint& point);

    void OnAddFile();
    void OnUpdateAddFile(CCmdUI* pCmdUI);
    // The Java sources and HTML pages of a folder and its subfolders.
    void OnAddFolder();
    void OnDeleteFile();
    void OnUpdateDeleteFile(CCmdUI* pCmdUI);
    void OnMainClass();
    void OnUpdateMainClass(CCmdUI* pCmdUI);
    void OnMainHTML();
    void OnUpdateMainHTML(CCmdUI* pCmdUI);

signals:
    // A source dragged to the item of another package.
    void SourceDropped(const QString& path, const QString& package);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter opens the selected file, Delete takes it out of the project, F2 renames it.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    void LoadImages();
    int AddImage(const QString& file);
    void SetLineStyle(bool bOn);
    void OnContextMenu(const QPoint& globalPos);
    void OnRButtonDown(const QPoint& point);
    void OnLButtonDblClk();
    // The project the tree shows, and the same only while it is open (else null).
    CProject* GetProject() const;
    CProject* GetOpenProject() const;
    void RemoveFileItem(POSITION pos);
    // Each item's text: its name, and its folder where another entry has that name.
    void RefreshFolderLabels();
    // Adds the files not yet in the project, and says how many were added.
    void AddChosenFiles(const QStringList& files);
    // A file item is selected (not the root) and, if ext is given, its text has it.
    bool IsFileItemSelected(const char* ext = nullptr) const;
    void ChooseMainFile(QString& member);

    // The group a file is shown in by the package view (its package, or its folder),
    // and its item there, made when it is not there yet.
    static constexpr int kRankPackage = 0;
    static constexpr int kRankFolder = 1;
    QString GroupOf(const QString& path, int& nRank) const;
    QTreeWidgetItem* GroupItem(const QString& path);

    bool m_bHasLines = false;
    bool m_bByPackage = false;
    // A drag of the tree's own is under way (a drop from elsewhere moves nothing).
    bool m_bDragging = false;
};
