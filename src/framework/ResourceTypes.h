#pragma once

// The shapes of the resource tables (menus, accelerators, toolbar, status bar) that the
// frame builds its commands from.

#include "Types.h"

#include <QKeyCombination>
#include <span>

struct MenuItemDef {
    UINT nID;            // 0 with no text: a separator
    const char* pszText; // "&New\tCtrl+N"; the part after the tab is shown as the key
};

struct PopupDef {
    const char* pszText;
    std::span<const MenuItemDef> items;
};

struct MenuDef {
    UINT nID;
    std::span<const PopupDef> popups;
};

struct AccelDef {
    QKeyCombination key;
    UINT nID;
};

struct ToolbarButtonDef {
    UINT nID;                 // 0: a separator
    const char* pszThemeIcon; // freedesktop icon name, or null
    const char* pszIconFile;  // bundled picture, used when the theme has none
};
