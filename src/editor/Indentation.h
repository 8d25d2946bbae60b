#pragma once

// The editor's indentation rules as pure functions over a line's bytes: a new line keeps
// the indentation of the line above, one level more after an opening brace; a closing
// brace typed first on a line takes that line one level back. One level is the tab
// width, written as a tab or as spaces.

#include <QByteArray>
#include <QByteArrayView>

struct IndentStyle {
    int nTabWidth = 4;
    bool bUseTabs = false;
};

// The spaces and tabs a line starts with.
QByteArrayView LeadingBlanks(QByteArrayView line);

// The columns that blanks fill, a tab reaching the next multiple of the tab width.
int BlankWidth(QByteArrayView blanks, int nTabWidth);

// Whether the code of a line ends with an opening brace. Blanks and comments after it
// do not count; a brace inside a string, a character or a comment is no brace.
bool OpensBlock(QByteArrayView line);

// The indentation of the line that Enter starts. lineAbove is the text before the caret
// on the line where Enter was pressed; rest is the text that moves to the new line, its
// own leading blanks left out.
QByteArray IndentForNewLine(QByteArrayView lineAbove, QByteArrayView rest,
                            const IndentStyle& style);

// Blanks one level deeper: the blanks with one level added.
QByteArray IndentOneLevelMore(QByteArrayView blanks, const IndentStyle& style);

// Blanks one level back: to the level stop before their width (none below the margin).
// What stays of them is kept as it is; a tab cut in two is made up with spaces.
QByteArray IndentOneLevelLess(QByteArrayView blanks, const IndentStyle& style);
