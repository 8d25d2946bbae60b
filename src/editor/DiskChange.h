#pragma once

// What an editor does when its file may have changed on disk, decided from stamps of the
// file alone (a pure rule, tested as a table).

#include "framework/CFileStamp.h"

enum class DiskChange {
    None,      // the file is as it was read or saved, or the user has heard of this change
    Reload,    // changed or replaced, and the editor holds no changes of its own: read it
    AskReload, // changed or replaced while the editor holds changes: ask which to keep
    Deleted,   // gone (or no longer a regular file): say so, keep the text
};

// known: the file as it was read or last saved; now: as it is; seen: the state the user
// was last told of (a change they chose not to load, a deletion), or no stamp; bEdited:
// the editor's text differs from what was read or saved.
DiskChange DecideDiskChange(const CFileStamp& known, const CFileStamp& now, const CFileStamp& seen,
                            bool bEdited);
