#pragma once

// One of javac's diagnostics of an editor's text, as the analysis service reports it,
// and where it lies in the editor's bytes.

#include <QList>
#include <QString>
#include <QStringList>

struct LiveDiagnostic {
    enum class Kind { Error, Warning, Note };
    Kind kind = Kind::Error;
    int nLine = 0;     // 1-based, as javac counts
    int nColumn = 0;   // 1-based, in characters
    qint64 nStart = 0; // offsets in the text sent, in UTF-16 units
    qint64 nEnd = 0;
    QString message;      // javac's message, exactly
    long nByteStart = -1; // in the editor's bytes, once placed
    long nByteEnd = -1;

    bool operator==(const LiveDiagnostic&) const = default;
};

// The records of a diagnose reply; records that are not diagnostics are left out.
QList<LiveDiagnostic> ParseDiagnostics(const QList<QStringList>& records);
