#pragma once

// Resource ids of Vesk: commands, strings, menus, dialogs and pictures. The framework's
// own ids (ID_FILE_NEW, ...) come from FrameworkIds.h.

#include "framework/FrameworkIds.h"

enum : UINT {
    // Menus, accelerators, toolbar, document types
    IDR_MAINFRAME = 128,   // frame menu without editor, accelerators, toolbar, title "Vesk"
    IDR_DRAVOLTYPE = 129,  // source document type; menu while an editor is active
    IDR_PROJECTTYPE = 130, // project document type
    IDR_CONTEXTMENUS = 135,

    // Strings
    IDS_JDK_ERROR = 104,
    IDS_FILE_CREATE_ERROR = 400,
    // the build's lines in the output pane
    IDS_REDIRECT_CREATE_ERROR = 410,
    IDS_COMPILING_FILE = 411,
    IDS_FILE_COMPILED = 412,
    IDS_JAVAC_ERROR = 413,
    IDS_USER_ABORT = 414,
    IDS_NO_ERRORS = 415,
    IDS_ERRORS_HEAD = 416,
    IDS_ERRORS_HINT = 417,
    IDS_READ_OUTPUT_ERROR = 418,
    IDS_OUTPUT_MEMORY_ERROR = 419,
    IDS_SEARCHING_MODIFIED = 420,
    IDS_NO_MODIFIED_FILES = 421,
    IDS_FILE_LIST_CHANGED = 422,
    IDS_INSTALL_JDK_HINT = 423,
    IDS_NO_APPLETVIEWER_HINT = 424,
    IDS_NO_TERMINAL = 425,
    // files that cannot be read or written as they are
    IDS_PROJECT_NO_MEMORY = 440,
    IDS_PROJECT_PART_CLOSE = 441,
    IDS_PROJECT_PART_SAVE = 442,
    IDS_SAVE_AS_EMPTY_LEFT = 443,
    IDS_OUTPUT_CUT = 444,
    IDS_OUTPUT_SIZE = 445,

    // a source file changed, replaced or deleted on disk by another program
    IDS_FILE_CHANGED_RELOAD = 700,
    IDS_FILE_RELOADED = 701,
    IDS_FILE_DELETED = 702,
    IDS_FILE_CHANGED_SAVE = 703,
    IDS_FILE_DELETED_SAVE = 704,
    IDS_FILE_NOW_FOLDER = 5400,
    IDS_FILE_NOW_PIPE = 5401,
    IDS_FILE_NOW_NOT_FILE = 5402,
    // files added to the project several at once
    IDS_FILES_ADDED = 710,
    IDS_FILES_ADDED_SOME_PRESENT = 711,
    IDS_FILES_ALL_PRESENT = 712,
    IDS_FOLDER_HAS_NO_FILES = 713,

    // the toolchain's and the build's own lines
    IDS_PACKAGE_FOLDER_MISMATCH = 4100,
    IDS_MAINCLASS_OPTION_LIKE = 4101,
    IDS_JDK_NOT_IN_JAVA_HOME = 4102,
    IDS_COMPILER_FAILED = 4103,
    IDS_COMPILER_SIGNALLED = 4104,
    IDS_COMPILING_N_OF_M = 4105,
    IDS_NO_NEXT_MESSAGE = 4106,
    IDS_NO_PREVIOUS_MESSAGE = 4107,

    // the search across files and its results
    IDS_SEARCH_RUNNING = 5000,
    IDS_SEARCH_DONE = 5001,
    IDS_SEARCH_MORE = 5002,
    IDS_SEARCH_STOPPED = 5003,
    IDS_SEARCH_SKIPPED = 5004,
    IDS_SEARCH_NOTHING = 5005,
    IDS_SEARCH_ERROR = 5006,
    IDS_SEARCH_NO_PROJECT = 5007,
    IDS_REPLACE_PREVIEW = 5010,
    IDS_REPLACE_DONE = 5011,
    IDS_REPLACE_CHANGED = 5012,
    IDS_REPLACE_FAILED = 5013,

    // Dialogs and pictures
    IDD_ABOUTBOX = 100,
    IDD_HELPPATH = 153,
    IDB_LOGO = 155,
    IDD_SUPPORT = 158,
    IDD_SAVEAS_TEMPLATE = 1536,
    IDB_FILE = 140,
    IDB_MAINCLASS = 152,
    IDB_ROOT = 149,
    IDB_MAINHTML = 166,
    IDC_HELP_PATH = 1000,
    IDC_BROWSE = 1001,
    IDC_UNIX_FORMAT = 1003,
    IDC_TAB_WIDTH = 1010,
    IDC_INDENT_SPACES = 1011,
    IDC_INDENT_TABS = 1012,
    IDC_LINE_NUMBER = 1013,
    IDD_FIND_IN_FILES = 2240,
    IDD_GOTO_FILE = 2241,

    // Commands
    ID_VIEW_OUTPUT = 0x8003,
    ID_BUILD_COMPILE = 0x8005,
    ID_PROJECT_OPEN = 0x8010,
    ID_PROJECT_CLOSE = 0x8011,
    ID_BUILD_STOP = 0x8020,
    ID_PROJECT_NEW = 0x8021,
    ID_PROJECT_ADDFILE = 0x8022,
    ID_PROJECT_DELETEFILE = 0x8028,
    ID_BUILD_REBUILDALL = 0x8029,
    ID_OUTPUT_COPY = 0x802C,
    ID_OUTPUT_SELECTALL = 0x802D,
    ID_PROJECT_MAINCLASS = 0x802F,
    ID_BUILD_RUN = 0x8031,
    ID_OPTIONS_HELPSETUP = 0x8033,
    ID_OPTIONS_FONT = 0x8034,
    ID_HELP_SUPPORT = 0x803A,
    ID_PROJECT_MAINHTML = 0x803F,
    ID_BUILD_APPLETVIEWER = 0x8040,
    ID_OPTIONS_SYNTAX_COLOURING = 0x8050,
    ID_OPTIONS_LINE_NUMBERS = 0x8051,
    ID_OPTIONS_TABS = 0x8060,
    ID_EDIT_GOTO_LINE = 0x8061,
    ID_PROJECT_ADDFOLDER = 0x8070,
    ID_BUILD_NEXTERROR = 0x80A0,
    ID_BUILD_PREVERROR = 0x80A1,
    ID_SEARCH_FIND_IN_FILES = 0x8500,
    ID_SEARCH_REPLACE_IN_FILES = 0x8501,
    ID_SEARCH_GOTO_FILE = 0x8502,
    ID_SEARCH_STOP = 0x8503,
    ID_SEARCH_APPLY = 0x8504,

    // Status bar panes: the caret's line and column, the file's line ends and how its
    // bytes are shown
    ID_INDICATOR_LINECOL = 0xE706,
    ID_INDICATOR_LINEENDS = 0xE70A,
    ID_INDICATOR_ENCODING = 0xE70B,
};
