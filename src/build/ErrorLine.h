#pragma once

// The compiler message form that a double click in the output pane understands:
// "name:line: text". The file part (before the first colon) counts only by its file
// name and extension; the line part (between the first and the second colon) is read
// as atoi reads a number; the second colon must be there.

#include <QString>
#include <QStringView>
#include <optional>

struct ErrorLine {
    QString fileName; // file name with extension, no directory
    int nLine = 0;    // as written: 0 when the line part holds no number
    QString filePart; // everything before the first colon, as the compiler wrote it

    bool operator==(const ErrorLine&) const = default;
};

// Nothing when the line does not have the form, or names no file.
std::optional<ErrorLine> ParseErrorLine(QStringView line);

// A message of javac about a place in a source: "path/Name.java:12: error: text" (or
// "warning:"), the file part naming a .java file, the line part a line number. Error
// navigation walks these lines and marks their lines in the editors.
struct CompilerMessage {
    ErrorLine place;
    bool bWarning = false;

    bool operator==(const CompilerMessage&) const = default;
};
std::optional<CompilerMessage> ParseCompilerMessage(QStringView line);

// The column (0-based, in characters) that javac's caret line points at in the source
// line it prints under a message: the line of blanks with one '^'. Nothing when
// caretLine is not such a line, or points beyond the source line's end.
std::optional<int> CaretColumn(QStringView sourceLine, QStringView caretLine);

// The number at the start of text as atoi reads it: leading white space, an optional
// sign, then digits up to the first other character; 0 without digits. Saturates at
// the limits of int.
int AtoiLike(QStringView text);
