#pragma once

// The main window as the search across files sees it: the project's files, the open
// editors, opening a file, and its Search Results pane. Tests drive the search's
// commands with a host of their own.

#include <QString>
#include <QStringList>

#include <vector>

class CDravoltView;
class QWidget;

class ISearchHost
{
public:
    virtual ~ISearchHost() = default;

    // Whether a project is open, its folder (of its .vesk) and its files.
    virtual bool HasProject() = 0;
    virtual QString ProjectFolder() = 0;
    virtual QStringList ProjectFiles() = 0;

    // The open editors, and the active one (null: none).
    virtual std::vector<CDravoltView*> Editors() = 0;
    virtual CDravoltView* ActiveEditor() = 0;
    // The editor of the file at path, opened when it is not open; null when the file
    // cannot be opened.
    virtual CDravoltView* OpenEditor(const QString& path) = 0;
    // Brings an editor's window to the front with the keyboard.
    virtual void ShowEditor(CDravoltView* pView) = 0;

    // Brings the Search Results pane into view, in front of the other panes.
    virtual void ShowResults() = 0;
    // The window the search's dialogs belong to.
    virtual QWidget* DialogParent() = 0;
};
