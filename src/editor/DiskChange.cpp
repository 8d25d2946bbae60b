/*
 * Compares file stamps in order: no baseline, no change or a change already told ends it before
 * deletion counts.
 */
#include "DiskChange.h"

DiskChange DecideDiskChange(const CFileStamp& known, const CFileStamp& now, const CFileStamp& seen,
                            bool bEdited)
{
    if (!known.IsValid() || now == known || (seen.IsValid() && now == seen))
        return DiskChange::None;
    if (!now.Exists())
        return DiskChange::Deleted;
    return bEdited ? DiskChange::AskReload : DiskChange::Reload;
}
