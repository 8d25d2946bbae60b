#pragma once

// What the debugger, the Console and Run Tests need of the application beyond the main
// window's framework services: the open project, the build's state, saving the editors
// and the status line. The application implements it; tests may give one of their own.

#include <QString>

class CProject;

class IDebugHost
{
public:
    virtual ~IDebugHost() = default;

    // The open project, or null when none is open.
    virtual CProject* OpenProject() = 0;
    // Whether a compile or Rebuild All is in progress, and ending it.
    virtual bool IsBuilding() = 0;
    virtual void StopBuild() = 0;
    // Saves the modified editors as Rebuild All does; false when one could not be saved.
    virtual bool SaveModifiedEditors() = 0;
    // The text of the status bar's message pane.
    virtual void SetStatusText(const QString& text) = 0;
};
