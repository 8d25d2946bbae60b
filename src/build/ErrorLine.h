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

    bool operator==(const ErrorLine&) const = default;
};

// Nothing when the line does not have the form, or names no file.
std::optional<ErrorLine> ParseErrorLine(QStringView line);

// The number at the start of text as atoi reads it: leading white space, an optional
// sign, then digits up to the first other character; 0 without digits. Saturates at
// the limits of int.
int AtoiLike(QStringView text);
