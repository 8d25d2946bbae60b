#pragma once

// The framework's own command, string and window-message ids, with the values the
// framework has always used for them.

#include "Types.h"

enum : UINT {
    // File
    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_CLOSE = 0xE102,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_SAVE_AS = 0xE104,
    ID_FILE_PAGE_SETUP = 0xE105,
    ID_FILE_PRINT_SETUP = 0xE106,
    ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_DIRECT = 0xE108,
    ID_FILE_PRINT_PREVIEW = 0xE109,
    ID_FILE_MRU_FILE1 = 0xE110,
    ID_FILE_MRU_FILE2 = 0xE111,
    ID_FILE_MRU_FILE3 = 0xE112,
    ID_FILE_MRU_FILE4 = 0xE113,
    ID_FILE_MRU_LAST = 0xE11F,
    // Edit
    ID_EDIT_CLEAR = 0xE120,
    ID_EDIT_CLEAR_ALL = 0xE121,
    ID_EDIT_COPY = 0xE122,
    ID_EDIT_CUT = 0xE123,
    ID_EDIT_FIND = 0xE124,
    ID_EDIT_PASTE = 0xE125,
    ID_EDIT_REPEAT = 0xE128,
    ID_EDIT_REPLACE = 0xE129,
    ID_EDIT_SELECT_ALL = 0xE12A,
    ID_EDIT_UNDO = 0xE12B,
    ID_EDIT_REDO = 0xE12C,
    // Window
    ID_WINDOW_NEW = 0xE130,
    ID_WINDOW_ARRANGE = 0xE131,
    ID_WINDOW_CASCADE = 0xE132,
    ID_WINDOW_TILE_HORZ = 0xE133,
    // The active editor window's own commands, with the values of a child window's
    // system menu: close it, go to the next or the previous one.
    ID_MDI_NEXT = 0xF040,
    ID_MDI_PREV = 0xF050,
    ID_MDI_CLOSE = 0xF060,
    // Application and help
    ID_APP_ABOUT = 0xE140,
    ID_APP_EXIT = 0xE141,
    ID_HELP_INDEX = 0xE142,
    ID_HELP_FINDER = 0xE143,
    ID_HELP_USING = 0xE144,
    ID_CONTEXT_HELP = 0xE145,
    ID_HELP = 0xE146,
    ID_DEFAULT_HELP = 0xE147,
    ID_NEXT_PANE = 0xE150,
    ID_PREV_PANE = 0xE151,
    // Status bar indicators
    ID_SEPARATOR = 0,
    ID_INDICATOR_CAPS = 0xE701,
    ID_INDICATOR_NUM = 0xE702,
    ID_INDICATOR_SCRL = 0xE703,
    // Control bars
    ID_VIEW_TOOLBAR = 0xE800,
    ID_VIEW_STATUS_BAR = 0xE801,
    // Pane ids of a splitter: row r, column c is AFX_IDW_PANE_FIRST + 16 r + c.
    AFX_IDW_PANE_FIRST = 0xE900,
    // The first MDI child window's id, and the Window menu's entries for them.
    AFX_IDM_FIRST_MDICHILD = 0xFF00,
};

// Framework strings.
enum : UINT {
    AFX_IDS_IDLEMESSAGE = 0xE001,
    AFX_IDS_UNTITLED = 0xEF01,
    AFX_IDS_ALLFILTER = 0xF000,
    AFX_IDS_OPENFILE = 0xF001,
    AFX_IDS_SAVEFILE = 0xF002,
    AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101,
    AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102,
    AFX_IDP_ASK_TO_SAVE = 0xF103,
    AFX_IDP_FILE_TOO_LARGE = 0xF105,
    AFX_IDP_FAILED_TO_START_PRINT = 0xF106,
    AFX_IDP_FAILED_INVALID_FORMAT = 0xF120,
    AFX_IDP_FAILED_IO_ERROR_READ = 0xF121,
    AFX_IDP_FAILED_IO_ERROR_WRITE = 0xF122,
    AFX_IDP_PROFILE_UNREADABLE = 0xF130,
    AFX_IDP_FAILED_TO_SAVE_PART = 0xF131,
};

// Window messages.
enum : UINT {
    WM_CLOSE = 0x0010,
    WM_USER = 0x0400,
};
