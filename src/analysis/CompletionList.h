#pragma once

// The candidates of a completion as the analysis service gives them, and the list the
// user sees of them while typing narrows it. Pure functions, tested on their own.

#include <QList>
#include <QString>
#include <QStringList>

struct CompletionCandidate {
    QString kind;   // local, field, method, type, package, keyword
    QString name;   // what typing narrows by
    QString label;  // what the list shows: "substring(int, int) : String"
    QString insert; // the text that replaces the word: "substring()"
    int nBack = 0;  // how far the caret goes back from the end of the inserted text
    QString import; // the qualified name the file must import for it, or empty
    QString owner;  // the binary name of the type it belongs to (or is), for its javadoc
    QString anchor; // the member's anchor on its type's javadoc page, empty for a type
};

struct CompletionReply {
    int nWordStart = -1; // where the word being completed begins (UTF-16 units)
    int nImportAt = -1;  // where an import would go
    QList<CompletionCandidate> candidates;
};

// The records of a complete reply; records that are not candidates are left out.
CompletionReply ParseCompletion(const QList<QStringList>& records);

// The candidates that match typed, best first, as indexes into candidates: a prefix in
// the same case, then one in another case or camel-case humps; within each, locals,
// then members, types and keywords, each by name.
QList<int> NarrowCompletion(const QList<CompletionCandidate>& candidates, QStringView typed);

// Whether an identifier character of Java (what a word being completed is made of).
bool IsJavaWordChar(QChar c);
