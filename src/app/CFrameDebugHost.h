#pragma once

// The debugger's host over the main window, the application's project and the build.

#include "debug/IDebugHost.h"

class CMainFrame;

class CFrameDebugHost : public IDebugHost
{
public:
    explicit CFrameDebugHost(CMainFrame& frame) : m_frame(frame) {}

    CProject* OpenProject() override;
    bool IsBuilding() override;
    void StopBuild() override;
    bool SaveModifiedEditors() override;
    void SetStatusText(const QString& text) override;

private:
    CMainFrame& m_frame;
};
