#pragma once

// The messages the build posts to the main window: a compile's end (its wait result in
// wParam), the next file of Rebuild All, and a tool's output for the pane (an
// OutputTextBlock in lParam).

#include "framework/FrameworkIds.h"

enum : UINT {
    WM_BUILD_FINISHED = WM_USER + 100,
    WM_BUILD_NEXT = WM_USER + 101,
    WM_OUTPUT_TEXT = WM_USER + 102,
};
