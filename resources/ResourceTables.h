#pragma once

// The resource tables: string table, menus, accelerators, toolbar, status bar panes.

#include "framework/ResourceTypes.h"

#include <span>

// Registers the string table with the framework.
// Registers the string table and the pictures.
void RegisterResourceStrings();

extern const MenuDef g_menuMainFrame;   // 128: no editor active
extern const MenuDef g_menuDravoltType; // 129: an editor active
// 135: the editor's context menu, "ProjectView", "JavaOutputType"
extern const PopupDef g_popupEditor;
extern const PopupDef g_popupProjectView;
extern const PopupDef g_popupOutput;

extern const std::span<const AccelDef> g_accelMainFrame;
extern const std::span<const ToolbarButtonDef> g_toolbarMainFrame;
extern const std::span<const UINT> g_indicators;

// Toolbar pictures are 18 by 17 pixels.
inline constexpr int kToolbarImageWidth = 18;
inline constexpr int kToolbarImageHeight = 17;
