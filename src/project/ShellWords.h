#pragma once

// The words of a line as a shell reads them, for the fields where a user types a
// program's arguments or the options of java: blanks separate words; 'single quotes'
// keep everything up to the next one as it is; "double quotes" keep everything but a
// backslash before " \ $ ` or a line end; a backslash outside quotes keeps the next
// character. Nothing else of a shell happens: no $VARIABLE, no ~, no * and no ; or |,
// so each word reaches the program exactly as written.

#include <QString>
#include <QStringList>

struct ShellWords {
    QStringList words;
    // Empty when the line is complete; else what is wrong with it ("a ' is not closed").
    QString error;
};

ShellWords SplitShellWords(const QString& line);

// The line that SplitShellWords reads back as these words: a word with a blank, a quote
// or a backslash in it is quoted.
QString JoinShellWords(const QStringList& words);
