#pragma once

// What the project, its commands and its tree ask of the rest of the system: whether a
// build is in progress (the commands that change the project wait for its end), the
// window's part when a project opens or closes, the status bar, the editors'
// indentation for a new source. The main window answers.

#include <QString>

class CProject;

class IProjectHost
{
public:
    virtual ~IProjectHost() = default;

    virtual bool IsBuilding() const = 0;
    // The project object (open or not), or null.
    virtual CProject* Project() = 0;
    // The window's caption, menus and session for the project that opened (by name) or
    // closed.
    virtual void OnProjectOpened(const QString& name) = 0;
    virtual void OnProjectClosed() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // One level of indentation in the editors: a tab, or that many blanks.
    virtual QString IndentUnit() const = 0;
};

// The host the project asks; null when there is none.
void SetProjectHost(IProjectHost* pHost);
IProjectHost* ProjectHost();

// The host's answer; without a host no build runs.
bool ProjectBuildRunning();
