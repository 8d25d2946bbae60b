#pragma once

// The line and column that the status bar shows for a Scintilla widget, the editor's and
// the output pane's alike.

class QsciScintillaBase;

struct StatusLineColumn {
    int nLine = 1;   // from 1
    int nColumn = 1; // from 1
};

// The line of the selection's end, and its column counted from the start of the caret's
// line. The column counts characters, not bytes: in a UTF-8 buffer a letter beyond ASCII
// is one column, in any other buffer every byte is one.
StatusLineColumn StatusLineColumnOf(QsciScintillaBase& widget);
