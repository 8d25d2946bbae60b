#pragma once

// Places in editors, for everything that sends the user to a line of a source: the
// output pane's messages, and results, usages and stops of the tools that list places.
// Finding and opening go through the application's registry of editors
// (IEditorRegistry); without one nothing is found or opened.

#include <QString>

class CDravoltView;
class IEditorRegistry;
class QsciScintilla;

class CEditorPlaces
{
public:
    static void SetRegistry(IEditorRegistry* pRegistry);
    static IEditorRegistry* Registry();

    // The open editor of the file at path, or null.
    static CDravoltView* FindEditor(const QString& path);
    // The editor of the file at path, opened when it is not open; null when there is no
    // regular file there or it cannot be opened.
    static CDravoltView* OpenEditor(const QString& path);
    // The open editor of a file name with extension, or the open project's first file of
    // that name opened: the rule by name alone.
    static CDravoltView* FindOrOpenEditor(const QString& name);

    // Opens the file at path when it is not open and goes to line nLine (0-based): to
    // its column nColumn in UTF-16 units, as Java's tools count, or, for a negative
    // column, the whole line selected. The editor comes to the front with the keyboard.
    // Null when the file cannot be opened.
    static CDravoltView* OpenPlace(const QString& path, long nLine, int nColumn = -1);
    // The same in an editor that is open.
    static void GoToPlace(CDravoltView* pView, long nLine, int nColumn = -1);
    // Activates an editor's window and gives it the keyboard.
    static void ShowEditor(CDravoltView* pView);
};

// Selects line nLine (0-based) of an editor without its line end and scrolls to it. A
// negative line selects the caret's line; a line beyond the last selects nothing.
void SelectEditorLine(QsciScintilla* pEditor, long nLine);
// Puts an editor's caret on line nLine (0-based) at the column nColumn in UTF-16 units
// (as javac gives it), and scrolls to it. A line out of range is as SelectEditorLine.
void PlaceEditorCaret(QsciScintilla* pEditor, long nLine, int nColumn);
