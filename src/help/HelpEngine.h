#pragma once

// The help engine of this system: WinHelp() calls show the help viewer. Start-up calls
// InstallHelpEngine() once; the viewer is made on the first call and deleted when the
// application quits.

class CHelpViewer;

void InstallHelpEngine();

// The viewer the engine shows; null until the first call made it.
CHelpViewer* HelpViewer();
// Deletes the viewer (a later call makes a new one).
void DestroyHelpViewer();
