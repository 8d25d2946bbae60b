#pragma once

// What the places in editors need of the application: its open editors and opening a
// file as File Open does (the document template is the application's). The main window
// implements it; tests may give one of their own.

#include "Indentation.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CDravoltView;
class CMDIFrameWnd;
class QWidget;

// How the editors look, from the Options menu: the editor font (none: the desktop's),
// Java syntax colouring and the line-number margin.
struct EditorLooks {
    bool bHasFont = false;
    QFont font;
    bool bSyntaxColouring = true;
    bool bLineNumbers = true;
};

class IEditorRegistry
{
public:
    virtual ~IEditorRegistry() = default;

    // The open editors that still have their window, in the registry's order.
    virtual std::vector<CDravoltView*> Editors() const = 0;
    // Opens a file in an editor as File Open does; false when it was refused.
    virtual bool OpenDocumentFile(const QString& path) = 0;
    // The full paths of the open project's files, head to tail; empty without a project.
    virtual QStringList ProjectFiles() = 0;
    // The build's Compile of the editor's file (the editor's own Compile command).
    virtual void Compile(CDravoltView* pView) = 0;

    // F1's lookup. The code model is asked for the symbol at the view's caret; true when
    // it took the request, and then it calls onWordRule if it has no page for it.
    virtual bool RequestSymbolHelp(CDravoltView* /*pView*/, std::function<void()> /*onWordRule*/)
    {
        return false;
    }
    // The help file's path (empty when none is set) and the window its viewer belongs to.
    virtual QString HelpPath() const { return {}; }
    virtual QWidget* HelpOwner() { return nullptr; }
    // The tab width and tabs or spaces of the Options menu's Tabs, for every editor.
    virtual IndentStyle EditorIndentStyle() const { return IndentStyle{}; }
    // A line in the status bar, a line at the end of the output pane.
    virtual void SetStatusText(const QString& /*text*/) {}
    virtual void AppendOutput(const QString& /*text*/) {}
    // The window the editors' dialogs belong to and whose commands they update.
    virtual CMDIFrameWnd* Frame() { return nullptr; }

    // Whether the window is up, its bars and panes made. Only then does an editor join
    // it (AddEditor: it lists the editor in Editors() and gives it its services until
    // RemoveEditor), show its caret's line and column, update the window's commands and
    // open its context menu there.
    virtual bool IsWindowUp() const { return false; }
    virtual void AddEditor(CDravoltView* /*pView*/) {}
    virtual void RemoveEditor(CDravoltView* /*pView*/) {}
    // The line and column of the active editor's caret, for the status bar.
    virtual void SetLineColumn(int /*nLine*/, int /*nCol*/) {}
    // The editor font, colouring and line numbers every editor takes.
    virtual EditorLooks EditorAppearance() const { return EditorLooks{}; }
};
