#pragma once

// The main window as the build sees it: the output pane, the status bar, the editors
// and the project's list. The build reaches nothing else of the window, so tests can
// drive it with a host that records what it was asked.

#include "MessageRecord.h"

#include <QString>
#include <QStringList>
#include <vector>

class CDravoltView;
class CProject;
class COutputWnd;
class QObject;

class IBuildHost
{
public:
    virtual ~IBuildHost() = default;

    // The output pane.
    virtual void AppendOutput(const QString& text) = 0;
    // The compiler's output, with the folder its compile ran in: error navigation looks
    // the files its messages name up there. The pane reads each line once as it
    // arrives; the compiler messages read from text come back (for the margin marks).
    virtual std::vector<MessageRecord> AppendCompilerOutput(const QString& text,
                                                            const QString& workDir) = 0;
    virtual void ShowOutput() = 0;
    virtual void ClearOutput() = 0;
    // The pane itself, for Next and Previous Error; null when there is none.
    virtual COutputWnd* GetOutputWnd() const = 0;

    // The status bar's message pane during a build; an empty text sets it back.
    virtual void SetBuildStatus(const QString& text) = 0;

    // The editor of the active editor window, or null.
    virtual CDravoltView* ActiveEditor() = 0;
    // The full paths of the open editors' files, in the registry's order.
    virtual QStringList EditorPaths() = 0;
    // The open editor of the file at path, or null.
    virtual CDravoltView* FindEditor(const QString& path) = 0;
    // The editor of the file at path, opened when it is not open; null when the file
    // cannot be opened.
    virtual CDravoltView* OpenEditor(const QString& path) = 0;
    // The open editor of a file name with extension, or the project's file of that name
    // opened: the rule by name alone.
    virtual CDravoltView* FindOrOpenEditor(const QString& name) = 0;
    // Saves every modified editor; false when a save was refused or failed.
    virtual bool SaveModifiedEditors() = 0;

    // The project object (open or not), or null.
    virtual CProject* Project() = 0;

    // The window that the build's messages are posted to.
    virtual QObject* NotifyWindow() = 0;
    // The sound at the end of a build.
    virtual void Beep() = 0;
};
