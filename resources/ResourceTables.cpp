#include "ResourceTables.h"

#include "Resource.h"
#include "framework/StringTable.h"

#include <QtGlobal>

namespace
{

// clang-format off
const StringTableEntry kStrings[] = {
    {IDS_JDK_ERROR, "Error executing a JAVA program.\nPlease check to make sure JDK is installed "
                    "properly and\nJAVA programs in the bin sub-directory are available in the path."},
    {IDR_MAINFRAME, "Vesk"},
    {IDR_DRAVOLTYPE, "\nuntitled\nuntitled\njava (*.java)\n.java\nDravolt.Document\nDravol Document"},
    {IDR_PROJECTTYPE, "\nuntitled\nuntitled\nvesk (*.vesk)\n.vesk\nVesk.Project\nVesk Project"},
    {AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
    {IDS_FILE_CREATE_ERROR, "Error creating the file !!!"},
    {IDS_PROJECT_NO_MEMORY, "Cannot open the file %1.\nThere is not enough memory for the "
                            "project; it is shown without its files."},
    {IDS_PROJECT_PART_CLOSE, "Save changes to %1?\nThe file could be read only in part: saving "
                             "writes the %2 entries that were read and drops the rest of it."},
    {IDS_OUTPUT_CUT, "\n\n--- The compiler's output is cut here, after %1 of %2.\n"
                     "--- CompilerOutputMB in the profile's [Output] section sets how much is "
                     "shown."},
    {IDS_OUTPUT_SIZE, "%1 bytes (%2 MB)"},
    {IDS_SAVE_AS_EMPTY_LEFT, "The empty file %1, made for the save, could not be removed "
                             "again.\n%2"},
    {IDS_PROJECT_PART_SAVE, "The project file %1 could be read only in part.\nSaving it writes "
                            "the %2 entries that were read and drops the rest of it.\n"
                            "Save it anyway?"},

    // The build's lines in the output pane.
    {IDS_REDIRECT_CREATE_ERROR, "Error creating redirect file in %1.\n%2\nCannot compile."},
    {IDS_COMPILING_FILE, "Wait, Compiling file %1...\n"},
    {IDS_FILE_COMPILED, "File Compiled...\n"},
    {IDS_JAVAC_ERROR, "Error executing Javac...\n"},
    {IDS_USER_ABORT, "User Abort...\n"},
    {IDS_NO_ERRORS, "No Errors..."},
    {IDS_ERRORS_HEAD, "\n--------------------------- Errors ---------------------------\n"},
    {IDS_ERRORS_HINT, "\nDouble click on the line with file name\n"
                      "and error number to locate the error."},
    {IDS_READ_OUTPUT_ERROR, "Error reading output file."},
    {IDS_OUTPUT_MEMORY_ERROR, "Error allocating memory for output window."},
    {IDS_SEARCHING_MODIFIED, "Searching for modified files...\n"},
    {IDS_NO_MODIFIED_FILES, "No modified files in the project found.\n"},
    {IDS_FILE_LIST_CHANGED, "\n\nRebuild All stopped: the project's list of files has "
                            "changed.\n"},
    {IDS_INSTALL_JDK_HINT, "\nInstall a JDK with: sudo apt-get install openjdk-17-jdk"},
    {IDS_NO_APPLETVIEWER_HINT, "\nappletviewer is not part of the JDK since version 11; it "
                               "comes with JDK 8 and earlier."},
    {IDS_NO_TERMINAL, "Cannot open a terminal window: none of these programs was found or "
                      "could be started: %1. Install one (for instance the package xterm), "
                      "or name yours in the TERMINAL environment variable.\n"},

    // A source file changed on disk by another program.
    {IDS_FILE_CHANGED_RELOAD, "The file %1 was changed on disk by another program.\n"
                              "Reload it and lose the changes made here?"},
    {IDS_FILE_RELOADED, "The file %1 was changed on disk and has been read again."},
    {IDS_FILE_DELETED, "The file %1 was deleted on disk; its text is still here."},
    {IDS_FILE_CHANGED_SAVE, "The file %1 was changed on disk by another program since it "
                            "was read.\nSave it anyway and replace those changes?"},
    {IDS_FILE_DELETED_SAVE, "The file %1 was deleted on disk.\nSave it again?"},
    {IDS_FILE_NOW_FOLDER, "The file %1 is now a folder; its text is still here."},
    {IDS_FILE_NOW_PIPE, "The file %1 is now a named pipe; its text is still here."},
    {IDS_PROJECT_TOO_MANY_FILES, "The project file %1 lists %2 files, more than the %3 a project "
                                 "of Vesk may hold; none of them is read."},
    {IDS_FILE_NOW_NOT_FILE, "The file %1 is now %2; its text is still here."},
    {IDS_SAVE_RECOVERY_OFFER,
     "Vesk was stopped while it wrote %1 in place, and the file holds neither its old text "
     "nor the whole new one. The old text was kept in %2.\n\nYes: put the old text back.\n"
     "No: keep the file as it is and drop the old text.\nCancel: open both, and ask again at "
     "the next start."},
    {IDS_SAVE_RECOVERY_FAILED, "The old text of %1 could not be put back.\n%2\nIt is still "
                               "kept in %3."},
    {IDS_FILES_ADDED, "%1 files added to the project."},
    {IDS_FILES_ADDED_SOME_PRESENT, "%1 files added to the project; %2 were in it already."},
    {IDS_FILES_ALL_PRESENT, "These files are all in the project already."},
    {IDS_FOLDER_HAS_NO_FILES, "The folder %1 and its subfolders hold no .java or .html files."},

    // The build's own lines.
    {IDS_PACKAGE_FOLDER_MISMATCH, "Note: %1 is in package %2, but its folder does not end in %3/; "
                                  "it is compiled in its own folder, where javac may not find the "
                                  "other classes of its package.\n"},
    {IDS_MAINCLASS_OPTION_LIKE, "Cannot run the main class %1: java would read a name that begins "
                                "with '%2' as an option.\n"},
    {IDS_JDK_NOT_IN_JAVA_HOME, "%1 is looked for in $JAVA_HOME/bin, and JAVA_HOME is %2: set "
                               "JAVA_HOME to a JDK, or unset it to use the JDK on your PATH."},
    {IDS_COMPILER_FAILED, "The compiler failed with exit status %1 and wrote no message."},
    {IDS_COMPILER_SIGNALLED, "The compiler was ended by signal %1 and wrote no message."},
    {IDS_COMPILING_N_OF_M, "Compiling %1 of %2: %3"},
    {IDS_NO_NEXT_MESSAGE, "No compiler message after this one"},
    {IDS_NO_PREVIOUS_MESSAGE, "No compiler message before this one"},
    {IDS_PANE_OUTPUT, "Output"},
    {IDS_NO_DEFINITION, "No declaration of %1 is known to javac here"},
    {IDS_DEFINITION_NO_SOURCE, "%1 is in the JDK, whose sources are not installed (the package "
                               "openjdk-17-source): choose the JDK's javadoc folder in Options > "
                               "Help Setup to see its page"},
    {IDS_DEFINITION_IN_LIBRARY, "%1 is in one of the project's libraries, which has no sources here"},
    {IDS_DEFINITION_NOT_WRITTEN, "The JDK's source of %1 cannot be written to %2: %3"},
    {IDS_DEFINITION_FAILED, "The code model could not answer: %1"},
    {IDS_PANE_USAGES, "Usages"},
    {IDS_USAGES_FINDING, "Finding the usages of %1..."},
    {IDS_TAB_PROJECT, "Project"},
    {IDS_TAB_OUTLINE, "Outline"},
    {IDS_ANALYSIS_TOO_LARGE, "%1 is too large to be analysed as you type (more than %2 MB): its errors show after F7"},

    // The search across files.
    {IDS_SEARCH_RUNNING, "Searching for %1: %2 hits in %3 files, %4 files searched..."},
    {IDS_SEARCH_DONE, "%1: %2 hits in %3 files, %4 files searched."},
    {IDS_SEARCH_MORE, " Only the first %1 hits are shown, and %2 more."},
    {IDS_SEARCH_STOPPED, " Stopped."},
    {IDS_SEARCH_SKIPPED, " %1 binary files passed over, %2 not readable."},
    {IDS_SEARCH_NOTHING, "%1: not found, %2 files searched."},
    {IDS_SEARCH_ERROR, " The expression failed: %1"},
    {IDS_SEARCH_NO_PROJECT, "No project is open: choose a folder to search."},
    {IDS_REPLACE_PREVIEW, "Replace %1 with %2: %3 hits in %4 files. Untick what is to stay, "
                          "then Replace."},
    {IDS_REPLACE_DONE, "Replaced %1 hits in %2 files."},
    {IDS_REPLACE_CHANGED, " Left alone, changed since the search: %1."},
    {IDS_REPLACE_FAILED, " Not written: %1."},
    {IDS_PANE_SEARCH_RESULTS, "Search Results"},
    {IDS_PANE_CONSOLE, "Console"},
    {IDS_PANE_VARIABLES, "Variables"},
    {IDS_PANE_CALL_STACK, "Call Stack"},
    {IDS_PANE_BREAKPOINTS, "Breakpoints"},
    {IDS_PANE_TESTS, "Tests"},
    // Project settings, libraries and the run's arguments.
    {IDS_SETTINGS_UNREADABLE, "The project's settings cannot be read from %1.\n%2\nThe project "
                              "is run and compiled with the default settings."},
    {IDS_SETTINGS_UNWRITABLE, "The project's settings cannot be written to %1.\n%2"},
    {IDS_PROJECT_MOVED, "The project was in %1 when it was last saved: %2 entries now name "
                        "its files here."},
    {IDS_RUN_BAD_ARGUMENTS, "Cannot run the main class: in the program arguments, %1. Correct "
                            "them in Project > Settings.\n"},
    {IDS_RUN_BAD_OPTIONS, "Cannot run the main class: in the VM options, %1. Correct them in "
                          "Project > Settings.\n"},
    {IDS_RUN_BAD_ENVIRONMENT, "Cannot run the main class: the environment line \"%1\" names no "
                              "variable (write NAME=value). Correct it in Project > Settings.\n"},
    {IDS_NEW_CLASS_EXISTS, "The file %1 is there already; New Class writes no file over "
                           "another."},
    {IDS_NEW_CLASS_FAILED, "The file %1 cannot be made.\n%2"},
    {IDS_JAR_NOT_COMPILED, "Export Jar: the main class %1 has no class file. Compile the "
                           "project first (Rebuild All).\n"},
    {IDS_JAR_NO_TOOL, "Export Jar: the development kit's jar tool is not beside its javac. "
                      "Install a JDK with: sudo apt-get install openjdk-17-jdk\n"},
    {IDS_JAR_FAILED, "Export Jar: the jar could not be made.\n%1\n"},
    {IDS_JAR_WRITTEN, "Export Jar: wrote %1 with %2 class files.\nMain-Class: %3\n"
                      "Class-Path: %4\nRun it with: java -jar followed by its name.\n"},
    {IDS_RENAME_BAD_NAME, "\"%1\" cannot be the name of a Java type."},
    {IDS_RENAME_BAD_PACKAGE, "\"%1\" cannot be the name of a Java package; a class is moved "
                             "to a named package."},
    {IDS_RENAME_CLASH, "%1 is there already; nothing was renamed or moved."},
    {IDS_RENAME_NO_TYPE, "%1 declares no top-level type %2; rename or move a source whose "
                         "type has the file's name."},
    {IDS_RENAME_NO_SERVICE, "The references to %1 cannot be found: the code model did not "
                            "answer.\n%2\nNothing was renamed or moved."},
    {IDS_RENAME_CHANGED, "The sources changed while the references to %1 were looked for; "
                         "nothing was renamed or moved. Try again."},
    {IDS_RENAME_FAILED, "%1 cannot be renamed to %2.\n%3"},
    {IDS_RENAMED, "Renamed %1 to %2: %3 places in %4 files."},
    {IDS_MOVED, "Moved %1 to %2: %3 places in %4 files."},
    {IDS_RENAME_LEFT_ALONE, " Not changed: %1."},
    {IDS_RENAME_FINDING, "Looking for the references to %1..."},
    {IDS_SAVED_NOT_IN_PROJECT, "%1 is in the project's folders but not in the project."},
    {IDS_RUN_NO_WORKING_FOLDER, "Cannot run the main class: the working folder %1 is not there. "
                                "Choose another in Project > Settings.\n"},

    // The framework's own texts.
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDS_OPENFILE, "Open"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Cannot open the file %1.\n%2"},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Cannot save the file %1.\n%2\nThe file on disk was not changed."},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FILE_TOO_LARGE, "The file %1 is too large to open."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Failed to start the print job."},
    {AFX_IDP_FAILED_INVALID_FORMAT, "Unexpected file format."},
    {AFX_IDP_FAILED_IO_ERROR_READ, "Not enough memory to read the file."},
    {AFX_IDP_FAILED_IO_ERROR_WRITE, "Not enough memory to write the file."},
    {AFX_IDP_FAILED_TO_SAVE_PART, "Cannot save the file %1.\n%2\nThe file may now hold only part "
                                  "of the new text; the editor still has all of it."},
    {AFX_IDP_PROFILE_UNREADABLE, "The settings cannot be read from %1.\n%2\nVesk starts with "
                                 "its default settings, and changes to them are not kept."},

    // Status bar panes.
    {ID_INDICATOR_LINECOL, "Ln 0, Col 0"},
    {ID_INDICATOR_LINEENDS, "CR LF"},
    {ID_INDICATOR_ENCODING, "Latin-1"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},

    // Prompts of the framework's commands: status text, newline, tooltip.
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Find the next occurrence of the text\nFind Next"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_EDIT_GOTO_LINE, "Move the caret to a line of the text\nGo to Line"},
    {ID_MDI_CLOSE, "Close the active window\nClose Window"},
    {ID_MDI_NEXT, "Switch to the next window\nNext Window"},
    {ID_MDI_PREV, "Switch to the previous window\nPrevious Window"},
    {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_APP_ABOUT, "Display program information and version number\nAbout"},
    {ID_APP_EXIT, "Quit the application; asks to save documents\nExit"},
    {ID_HELP_INDEX, "Open the topics of the help file\nHelp Search"},
    {ID_CONTEXT_HELP, "Display help for clicked on buttons, menus and windows\nHelp"},
    {ID_HELP, "Display help for current task or command\nHelp"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},

    // Prompts of Vesk's commands.
    {ID_VIEW_OUTPUT, "Show or hide the output window\nOutput"},
    {ID_VIEW_NEXT_PANE_TAB, "Bring the next pane below the editors to the front\nNext Tab"},
    {ID_VIEW_PREV_PANE_TAB, "Bring the previous pane below the editors to the front\nPrevious Tab"},
    {ID_BUILD_COMPILE, "Compile this file\nCompile"},
    {ID_BUILD_STOP, "Stop Build\nStop"},
    {ID_PROJECT_ADDFILE, "Add a file in your project\nAdd File"},
    {ID_PROJECT_ADDFOLDER, "Add the Java and HTML files of a folder and its subfolders\nAdd Folder"},
    {ID_PROJECT_DELETEFILE, "Delete file in your project\nDelete File"},
    {ID_BUILD_REBUILDALL, "Build project\nBuild"},
    {ID_OUTPUT_COPY, "Copy the selected output to the Clipboard\nCopy"},
    {ID_OUTPUT_SELECTALL, "Select the whole output\nSelect All"},
    {ID_PROJECT_MAINCLASS, "Select your main class file\nMain class File selection"},
    {ID_BUILD_RUN, "Run the application\nRun Java"},
    {ID_OPTIONS_HELPSETUP, "Choose the help file for keyword lookup\nHelp Setup"},
    {ID_OPTIONS_FONT, "Choose the editor font\nFont"},
    {ID_HELP_SUPPORT, "How to reach the makers of Vesk\nSupport"},
    {ID_PROJECT_MAINHTML, "Select Main HTML for AppletViewer\nMain HTML"},
    {ID_BUILD_APPLETVIEWER, "Run Java AppletViewer\nRun AppletViewer"},
    {ID_BUILD_NEXTERROR, "Go to the next compiler message and its place in the source\nNext Error"},
    {ID_BUILD_PREVERROR, "Go to the previous compiler message and its place in the source\nPrevious Error"},
    {ID_OPTIONS_SYNTAX_COLOURING, "Colour keywords, strings and comments of Java sources\nSyntax Colouring"},
    {ID_OPTIONS_LINE_NUMBERS, "Show line numbers beside the text\nLine Numbers"},
    {ID_OPTIONS_TABS, "Set the tab width and whether indenting writes tabs or spaces\nTabs"},
    {ID_OPTIONS_LIVE_ANALYSIS, "Show javac's errors while typing, and complete and find code with its model\nLive Analysis"},
    {ID_EDIT_COMPLETE_WORD, "List what javac knows can stand at the caret\nComplete Word"},
    {ID_SEARCH_FIND_IN_FILES, "Find a text in the project's files or a folder's\nFind in Files"},
    {ID_SEARCH_REPLACE_IN_FILES, "Replace a text in the project's files or a folder's\nReplace in Files"},
    {ID_SEARCH_GOTO_FILE, "Open a source of the project by a part of its name\nGo to File"},
    {ID_ANALYSIS_GOTO_DEFINITION, "Open the declaration of the name at the caret\nGo to Definition"},
    {ID_ANALYSIS_FIND_USAGES, "List every reference of the name at the caret in the project's sources\nFind Usages"},
    {ID_ANALYSIS_GOTO_SYMBOL, "Open a type or a member of the project by its name\nGo to Symbol"},
    {ID_NAVIGATE_BACK, "Go back to the place before the last jump\nBack"},
    {ID_NAVIGATE_FORWARD, "Go forward again to the place gone back from\nForward"},
    {ID_SEARCH_STOP, "Stop the search across files\nStop Search"},
    {ID_SEARCH_APPLY, "Make the ticked replacements\nReplace"},
    {ID_BUILD_EXPORT_JAR, "Put the project's class files in a jar that java -jar runs\n"
                          "Export Jar"},
    {ID_FILE_NEW_CLASS, "Make a class, interface, enum or record in a package of the "
                        "project\nNew Class"},
    {ID_VIEW_BY_PACKAGE, "Show the project's sources by package, or as one list\nBy Package"},
    {ID_PROJECT_RENAME, "Rename the source, its class and the references to it\nRename"},
    {ID_PROJECT_MOVE, "Move the source's class to another package, its imports with it\n"
                      "Move to Package"},
    {ID_PROJECT_ADD_SAVED, "Add the source just saved to the project\nAdd to Project"},
    {ID_PROJECT_SETTINGS, "Program arguments, VM options, working folder, environment and "
                          "libraries of the project\nProject Settings"},
    {ID_DEBUG_GO, "Run the main class under the debugger, or let the stopped program go on\nDebug"},
    {ID_DEBUG_STOP, "End the program being debugged\nStop Debugging"},
    {ID_DEBUG_STEP_OVER, "Run the current line, calls and all\nStep Over"},
    {ID_DEBUG_PAUSE, "Stop the running program where it is\nPause"},
    {ID_DEBUG_STEP_INTO, "Run into the method called on the current line\nStep Into"},
    {ID_DEBUG_STEP_OUT, "Run to the end of the current method\nStep Out"},
    {ID_DEBUG_RUN_TO_CURSOR, "Let the program run to the line of the caret\nRun to Cursor"},
    {ID_DEBUG_TOGGLE_BREAKPOINT, "Set or clear a breakpoint on the line of the caret\nToggle Breakpoint"},
    {ID_DEBUG_BREAK_ON_EXCEPTION, "Stop the program at an exception that nothing catches\nBreak on Uncaught Exceptions"},
    {ID_DEBUG_RUN_IN_CONSOLE, "Run Main Class in the Console pane instead of a terminal window\nRun in Console"},
    {ID_DEBUG_CLEAR_BREAKPOINTS, "Remove every breakpoint of the project\nClear Breakpoints"},
    {ID_BUILD_RUN_TESTS, "Run the project's JUnit tests\nRun Tests"},
};

// --- menu 129, while an editor is active -------------------------------------------
const MenuItemDef kFile129[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"},
    {ID_FILE_NEW_CLASS, "N&ew Class..."},
    {ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {ID_FILE_CLOSE, "&Close"},
    {ID_FILE_SAVE, "&Save\tCtrl+S"},
    {ID_FILE_SAVE_AS, "Save &As..."},
    {0, nullptr},
    {ID_PROJECT_NEW, "Ne&w Project..."},
    {ID_PROJECT_OPEN, "O&pen Project..."},
    {ID_PROJECT_CLOSE, "C&lose Project..."},
    {0, nullptr},
    {ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {0, nullptr},
    {ID_FILE_MRU_FILE1, "Recent File"},
    {0, nullptr},
    {ID_APP_EXIT, "E&xit"},
};
const MenuItemDef kEdit129[] = {
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {ID_EDIT_REDO, "&Redo\tCtrl+Y"},
    {0, nullptr},
    {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"},
    {ID_EDIT_COMPLETE_WORD, "Complete &Word\tCtrl+Space"},
    {0, nullptr},
    {ID_EDIT_FIND, "&Find...\tCtrl+F"},
    {ID_EDIT_REPEAT, "Find &Next\tF3"},
    {ID_EDIT_REPLACE, "&Replace...\tCtrl+H"},
    {ID_EDIT_GOTO_LINE, "&Go to Line...\tCtrl+G"},
    {0, nullptr},
    {ID_ANALYSIS_GOTO_DEFINITION, "Go to &Definition\tF12"},
    {ID_ANALYSIS_FIND_USAGES, "Find &Usages\tShift+F12"},
    {ID_ANALYSIS_GOTO_SYMBOL, "Go to S&ymbol...\tCtrl+Shift+O"},
    {ID_NAVIGATE_BACK, "&Back\tAlt+Left"},
    {ID_NAVIGATE_FORWARD, "For&ward\tAlt+Right"},
    {0, nullptr},
    {ID_SEARCH_FIND_IN_FILES, "F&ind in Files...\tCtrl+Shift+F"},
    {ID_SEARCH_REPLACE_IN_FILES, "R&eplace in Files...\tCtrl+Shift+H"},
    {ID_SEARCH_GOTO_FILE, "Go to Fi&le...\tCtrl+Shift+R"},
};
const MenuItemDef kView[] = {
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
    {0, nullptr},
    {ID_VIEW_OUTPUT, "&Output"},
    {0, nullptr},
    {ID_VIEW_BY_PACKAGE, "By &Package"},
};
const MenuItemDef kProject[] = {
    {ID_PROJECT_ADDFILE, "&Add File"},
    {ID_PROJECT_ADDFOLDER, "Add F&older..."},
    {ID_PROJECT_DELETEFILE, "&Delete File"},
    {ID_PROJECT_RENAME, "Re&name..."},
    {ID_PROJECT_MOVE, "Mo&ve to Package..."},
    {0, nullptr},
    {ID_PROJECT_MAINCLASS, "&Main Class"},
    {ID_PROJECT_MAINHTML, "Main HTML"},
    {0, nullptr},
    {ID_SEARCH_FIND_IN_FILES, "F&ind in Files...\tCtrl+Shift+F"},
    {ID_SEARCH_REPLACE_IN_FILES, "R&eplace in Files...\tCtrl+Shift+H"},
    {ID_SEARCH_GOTO_FILE, "Go to Fi&le...\tCtrl+Shift+R"},
    {ID_ANALYSIS_GOTO_SYMBOL, "Go to S&ymbol...\tCtrl+Shift+O"},
    {0, nullptr},
    {ID_PROJECT_SETTINGS, "Se&ttings..."},
};
const MenuItemDef kBuild[] = {
    {ID_BUILD_COMPILE, "&Compile...\tF7"},
    {ID_BUILD_STOP, "&Stop Build\tCtrl+Break"},
    {0, nullptr},
    {ID_BUILD_REBUILDALL, "&Rebuild All"},
    {0, nullptr},
    {ID_BUILD_NEXTERROR, "&Next Error\tF4"},
    {ID_BUILD_PREVERROR, "&Previous Error\tShift+F4"},
    {0, nullptr},
    {ID_BUILD_RUN, "&Run Main Class"},
    {ID_BUILD_APPLETVIEWER, "&Run AppletViewer"},
    {0, nullptr},
    {ID_BUILD_RUN_TESTS, "Run &Tests"},
    {0, nullptr},
    {ID_BUILD_EXPORT_JAR, "E&xport Jar..."},
};
const MenuItemDef kDebug[] = {
    {ID_DEBUG_GO, "&Debug Main Class\tF5"},
    {ID_DEBUG_STOP, "S&top Debugging\tShift+F5"},
    {ID_DEBUG_PAUSE, "&Pause"},
    {0, nullptr},
    {ID_DEBUG_STEP_OVER, "Step &Over\tF10"},
    {ID_DEBUG_STEP_INTO, "Step &Into\tF11"},
    {ID_DEBUG_STEP_OUT, "Step O&ut\tShift+F11"},
    {ID_DEBUG_RUN_TO_CURSOR, "Run to &Cursor\tCtrl+F10"},
    {0, nullptr},
    {ID_DEBUG_TOGGLE_BREAKPOINT, "Toggle &Breakpoint\tF9"},
    {ID_DEBUG_CLEAR_BREAKPOINTS, "C&lear Breakpoints"},
    {ID_DEBUG_BREAK_ON_EXCEPTION, "Break on Uncaught &Exceptions"},
    {0, nullptr},
    {ID_DEBUG_RUN_IN_CONSOLE, "Run Main Class in the Co&nsole"},
};
const MenuItemDef kOptions[] = {
    {ID_OPTIONS_HELPSETUP, "Help Setup..."},
    {ID_OPTIONS_FONT, "Font..."},
    {0, nullptr},
    {ID_OPTIONS_SYNTAX_COLOURING, "&Syntax Colouring"},
    {ID_OPTIONS_LINE_NUMBERS, "&Line Numbers"},
    {ID_OPTIONS_TABS, "&Tabs..."},
    {0, nullptr},
    {ID_OPTIONS_LIVE_ANALYSIS, "Li&ve Analysis"},
};
const MenuItemDef kWindow129[] = {
    {ID_WINDOW_NEW, "&New Window"},
    {ID_WINDOW_CASCADE, "&Cascade"},
    {ID_WINDOW_TILE_HORZ, "&Tile"},
    {ID_WINDOW_ARRANGE, "&Arrange Icons"},
};
const MenuItemDef kHelp[] = {
    {ID_HELP_INDEX, "&Search..."},
    {0, nullptr},
    {ID_HELP_SUPPORT, "S&upport ..."},
    {0, nullptr},
    {ID_APP_ABOUT, "&About Vesk ..."},
};
const PopupDef kMenu129[] = {
    {"&File", kFile129},    {"&Edit", kEdit129},       {"&View", kView},
    {"&Project", kProject}, {"&Build", kBuild},        {"&Debug", kDebug}, {"&Options", kOptions},
    {"&Window", kWindow129}, {"&Help", kHelp},
};

// --- menu 128, while no editor is active -------------------------------------------
const MenuItemDef kFile128[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"},
    {ID_FILE_NEW_CLASS, "N&ew Class..."},
    {ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {0, nullptr},
    {ID_PROJECT_NEW, "Ne&w Project..."},
    {ID_PROJECT_OPEN, "Open Pro&ject..."},
    {ID_PROJECT_CLOSE, "C&lose Project..."},
    {0, nullptr},
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {0, nullptr},
    {ID_FILE_MRU_FILE1, "Recent File"},
    {0, nullptr},
    {ID_APP_EXIT, "E&xit"},
};
const PopupDef kMenu128[] = {
    {"&File", kFile128},  {"&View", kView},       {"&Project", kProject},
    {"&Build", kBuild},   {"&Debug", kDebug}, {"&Options", kOptions}, {"&Help", kHelp},
};

// --- menu 135, the context menus ---------------------------------------------------
const MenuItemDef kEditorPopup[] = {
    {ID_BUILD_COMPILE, "Com&pile\tF7"},
    {ID_BUILD_STOP, "&Stop Build\tCtrl+Break"},
    {0, nullptr},
    {ID_EDIT_UNDO, "&Undo\tCtlr+Z"},
    {0, nullptr},
    {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {ID_EDIT_CLEAR, "&Delete\tDel"},
    {0, nullptr},
    {ID_EDIT_SELECT_ALL, "&Select All"},
    {0, nullptr},
    {ID_ANALYSIS_GOTO_DEFINITION, "Go to &Definition\tF12"},
    {ID_ANALYSIS_FIND_USAGES, "Find &Usages\tShift+F12"},
};
const MenuItemDef kProjectViewPopup[] = {
    {ID_PROJECT_MAINCLASS, "&Main Class"},
    {ID_PROJECT_MAINHTML, "Main HTML"},
    {0, nullptr},
    {ID_FILE_NEW_CLASS, "N&ew Class..."},
    {ID_PROJECT_ADDFILE, "&Add File..."},
    {ID_PROJECT_ADDFOLDER, "Add F&older..."},
    {ID_PROJECT_DELETEFILE, "&Delete File"},
    {ID_PROJECT_RENAME, "Re&name...\tF2"},
    {ID_PROJECT_MOVE, "Mo&ve to Package..."},
    {0, nullptr},
    {ID_VIEW_BY_PACKAGE, "By &Package"},
};
// Copy and Select All have ids of their own here, ID_OUTPUT_COPY and ID_OUTPUT_SELECTALL, apart
// from the editor's ID_EDIT_COPY and ID_EDIT_SELECT_ALL, and so have prompts of their own too. In
// kAccelerators Ctrl+C is bound to ID_EDIT_COPY. Keep the two pairs apart: with the editor's ids
// these rows would send the editor's commands.
const MenuItemDef kOutputPopup[] = {
    {ID_BUILD_STOP, "&Stop Build\tCtrl+Break"},
    {0, nullptr},
    {ID_OUTPUT_COPY, "&Copy\tCtrl+C"},
    {ID_OUTPUT_SELECTALL, "&Select All"},
};

// --- accelerators 128 --------------------------------------------------------------
const AccelDef kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_F, ID_EDIT_FIND},
    {QKeyCombination(Qt::Key_F3), ID_EDIT_REPEAT},
    {Qt::CTRL | Qt::Key_H, ID_EDIT_REPLACE},
    {Qt::CTRL | Qt::Key_Space, ID_EDIT_COMPLETE_WORD},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_F, ID_SEARCH_FIND_IN_FILES},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_H, ID_SEARCH_REPLACE_IN_FILES},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_R, ID_SEARCH_GOTO_FILE},
    {QKeyCombination(Qt::Key_F12), ID_ANALYSIS_GOTO_DEFINITION},
    {Qt::SHIFT | Qt::Key_F12, ID_ANALYSIS_FIND_USAGES},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_O, ID_ANALYSIS_GOTO_SYMBOL},
    {Qt::ALT | Qt::Key_Left, ID_NAVIGATE_BACK},
    {Qt::ALT | Qt::Key_Right, ID_NAVIGATE_FORWARD},
    // Ctrl+Break: X reports Break as Pause with Ctrl, some keyboards as Cancel.
    {Qt::CTRL | Qt::Key_Pause, ID_BUILD_STOP},
    {Qt::CTRL | Qt::Key_Cancel, ID_BUILD_STOP},
    {QKeyCombination(Qt::Key_F7), ID_BUILD_COMPILE},
    {QKeyCombination(Qt::Key_F4), ID_BUILD_NEXTERROR},
    {Qt::SHIFT | Qt::Key_F4, ID_BUILD_PREVERROR},
    {QKeyCombination(Qt::Key_F5), ID_DEBUG_GO},
    {Qt::SHIFT | Qt::Key_F5, ID_DEBUG_STOP},
    {QKeyCombination(Qt::Key_F9), ID_DEBUG_TOGGLE_BREAKPOINT},
    {QKeyCombination(Qt::Key_F10), ID_DEBUG_STEP_OVER},
    {QKeyCombination(Qt::Key_F11), ID_DEBUG_STEP_INTO},
    {Qt::SHIFT | Qt::Key_F11, ID_DEBUG_STEP_OUT},
    {Qt::CTRL | Qt::Key_F10, ID_DEBUG_RUN_TO_CURSOR},
    {QKeyCombination(Qt::Key_F1), ID_HELP},
    {Qt::SHIFT | Qt::Key_F1, ID_CONTEXT_HELP},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown, ID_VIEW_NEXT_PANE_TAB},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp, ID_VIEW_PREV_PANE_TAB},
    // The keys every desktop program has, beside the ones above.
    {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, ID_EDIT_REDO},
    {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
    {Qt::CTRL | Qt::Key_G, ID_EDIT_GOTO_LINE},
    {Qt::CTRL | Qt::Key_Q, ID_APP_EXIT},
    {Qt::CTRL | Qt::Key_F4, ID_MDI_CLOSE},
    {Qt::CTRL | Qt::Key_W, ID_MDI_CLOSE},
    {Qt::CTRL | Qt::Key_F6, ID_MDI_NEXT},
    {Qt::CTRL | Qt::Key_Tab, ID_MDI_NEXT},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_F6, ID_MDI_PREV},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, ID_MDI_PREV},
};

// --- toolbar 128 -------------------------------------------------------------------
const ToolbarButtonDef kToolbar[] = {
    {ID_FILE_NEW, "document-new", ":/icons/new.xpm"},
    {ID_FILE_OPEN, "document-open", ":/icons/open.xpm"},
    {ID_FILE_SAVE, "document-save", ":/icons/save.xpm"},
    {0, nullptr, nullptr},
    {ID_EDIT_CUT, "edit-cut", ":/icons/cut.xpm"},
    {ID_EDIT_COPY, "edit-copy", ":/icons/copy.xpm"},
    {ID_EDIT_PASTE, "edit-paste", ":/icons/paste.xpm"},
    {0, nullptr, nullptr},
    {ID_BUILD_COMPILE, nullptr, ":/icons/compile.xpm"},
    {ID_BUILD_REBUILDALL, nullptr, ":/icons/rebuild.xpm"},
    {ID_BUILD_RUN, nullptr, ":/icons/run.xpm"},
    {ID_BUILD_APPLETVIEWER, nullptr, ":/icons/appletviewer.xpm"},
    {0, nullptr, nullptr},
    {ID_OPTIONS_FONT, nullptr, ":/icons/font.xpm"},
    {0, nullptr, nullptr},
    {ID_FILE_PRINT, "document-print", ":/icons/print.xpm"},
    {ID_APP_ABOUT, nullptr, ":/icons/about.xpm"},
};

// Seven entries, one for each pane, and their order matters. ID_SEPARATOR has no text in kStrings;
// the six ids after it do, for instance "Ln 0, Col 0" for ID_INDICATOR_LINECOL. A new pane
// therefore needs three things: an id, a text in kStrings and a place in this array.
const UINT kIndicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_LINECOL,
    ID_INDICATOR_LINEENDS,
    ID_INDICATOR_ENCODING,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
// clang-format on

} // namespace

// The pictures are compiled into the library that holds this file; a static library's
// resources register only when asked.
static void RegisterPictures()
{
    // Q_INIT_RESOURCE declares an external function and calls it, so it must not be used inside a
    // namespace; the function around it is static and stands after the unnamed namespace for that
    // reason. The argument is the base name of the .qrc file, so renaming that file means changing
    // it here too.
    Q_INIT_RESOURCE(resources);
}

// Nothing in this file calls this function, and the tables do not register themselves: the program
// has to call it while starting, before it builds windows that need a text or a picture.
void RegisterResourceStrings()
{
    // Paths such as ":/icons/new.xpm" in kToolbar and ":/icons/logo.xpm" in the about dialog can
    // be resolved only once this has run. Until then Qt finds no such file in a static build.
    RegisterPictures();
    // The count comes from the array itself, so a new row needs no other change; the cast turns
    // the size_t of std::size into the int that is passed. kStrings has static storage and stays
    // valid until the program ends, even if its address is kept. Rows are identified by id and not
    // by position, so they can be grouped freely.
    AfxRegisterStringTable(kStrings, static_cast<int>(std::size(kStrings)));
}

// A const object at namespace scope is private to its file unless it was declared extern before.
// The declarations in ResourceTables.h do that for this constant and those below, so the include
// must stay and the types must match. The id 128 is also the key of the title text "Vesk" in
// kStrings.
const MenuDef g_menuMainFrame = {IDR_MAINFRAME, kMenu128};
// The id 129 is also the key of the source document type's text in kStrings. That text is a list
// of seven fields divided by newlines, the first of them empty: the fourth is the filter "java
// (*.java)" and the fifth the extension ".java". A field is known by its position, so an empty one
// must keep its newline.
const MenuDef g_menuDravoltType = {IDR_DRAVOLTYPE, kMenu129};
// The context menus are single popups outside any MenuDef, so they carry no menu id and are used
// by the name of the constant.
const PopupDef g_popupEditor = {"", kEditorPopup};
// The title has no ampersand, unlike those of the menu bars, which mark the letter for the Alt
// key.
const PopupDef g_popupProjectView = {"ProjectView", kProjectViewPopup};
// Stop Build comes first here and is the same command as in the Build menu and the editor's
// context menu.
const PopupDef g_popupOutput = {"JavaOutputType", kOutputPopup};
// A view of the array, not a copy: pointer and length are taken from kAccelerators, so added
// entries are included by themselves. One command may have several keys, as Cut has Ctrl+X and
// Shift+Delete, but no combination occurs twice. Keep it so, or one key would stand for two
// commands.
const std::span<const AccelDef> g_accelMainFrame = kAccelerators;
// Covers 17 entries: 13 buttons and 4 separators. Each button names a built-in picture, and some
// also a desktop theme icon; the theme name is null for commands such as Compile and Run. The
// entries hold no label, but each button's id has a prompt in kStrings whose part after the
// newline is the tooltip: "Run the application\nRun Java" gives "Run Java".
const std::span<const ToolbarButtonDef> g_toolbarMainFrame = kToolbar;
// The length of 7 includes the leading ID_SEPARATOR, so the caret's pane has index 1, not 0.
const std::span<const UINT> g_indicators = kIndicators;
