#pragma once

// A line of the output pane that names a place in a source, read once when the line
// arrived: what a double click, Next Error and the editors' margin marks go by.

#include <QString>

enum class MessageKind {
    Place,   // "name:line:" and no compiler message: a double click goes there, F4 does not
    Error,   // a compiler's error
    Warning, // a compiler's warning
};

struct MessageRecord {
    QString fileName; // file name with extension, no directory
    QString filePart; // the file as the compiler wrote it
    int nLine = 0;    // as written, from 1 (0 when the line part holds no number)
    int nColumn = -1; // 0-based, in characters; -1 when the output shows none
    MessageKind kind = MessageKind::Place;
    // The folder of the compile that printed it; empty for a line no compile printed.
    QString workDir;
    // The length of its line in the pane (in the pane's bytes) when it was read: a line
    // that no longer has it was changed in the pane since.
    long nSpan = 0;

    bool IsCompilerMessage() const { return kind != MessageKind::Place; }
    bool operator==(const MessageRecord&) const = default;
};
