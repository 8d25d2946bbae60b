#pragma once

// The help engine call. The system opens its help file through one function with the
// platform's arguments; the help subsystem installs the engine at start-up, and tests
// may install a recording one. Without an engine the call does nothing.

#include "Types.h"

#include <QString>
#include <functional>

class QWidget;

enum : UINT {
    HELP_CONTEXT = 0x0001,
    HELP_QUIT = 0x0002,
    HELP_FINDER = 0x000B,
    HELP_KEY = 0x0101,
};

using WinHelpEngine =
    std::function<BOOL(QWidget* owner, const QString& path, UINT command, const QString& data)>;

// Installs the engine; returns the one it replaces.
WinHelpEngine SetWinHelpEngine(WinHelpEngine engine);

BOOL WinHelp(QWidget* owner, const QString& path, UINT command, const QString& data);
