#pragma once

// Replace in Files, once the user has looked at the replacements: the ticked hits of
// each file are replaced, in an open editor as one step to undo, in a file not open by
// a save that keeps the file what it was (CSaveFile: owner, mode and links). A file
// whose text is no longer the one searched (changed on disk, or its editor changed) is
// left alone and named; so is one that could not be written.

#include <QString>
#include <QStringList>

class CSearchResultsModel;
class ISearchHost;

class CReplaceInFiles
{
public:
    struct Outcome {
        int nReplaced = 0;
        int nFiles = 0;
        QStringList changed; // left alone: not the text searched any more
        QStringList failed;  // could not be written: "name (reason)"
        // The line the pane shows.
        QString Summary() const;
    };

    static Outcome Apply(const CSearchResultsModel& model, ISearchHost& host);
};
