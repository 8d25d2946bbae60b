#pragma once

// What a path names, found without ever blocking: stat, never open. Every file the
// system reads is checked with it, and opened with OpenRegularFile, so a named pipe, a
// device or a folder given where a file is meant gets a clear reason and is never
// opened (an open of a pipe waits for a writer; one of a device may act on it).

#include <QString>
#include <sys/types.h>

class QFile;

enum class FileKind { Missing, Regular, Folder, Pipe, Device, Socket, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int nError = 0;   // errno of a failed stat (kind Missing)
    qint64 nSize = 0; // of a regular file
    ino_t nInode = 0;
    dev_t nDevice = 0;
    qint64 nModifiedNs = 0; // time of the last change of the contents, in nanoseconds

    bool Exists() const { return kind != FileKind::Missing; }
    bool IsRegular() const { return kind == FileKind::Regular; }
    bool IsFolder() const { return kind == FileKind::Folder; }
};

// What path names, symbolic links followed.
FileStatus StatFile(const QString& path);

// Why a status is not that of a regular file, as a sentence for a message: "It is a
// named pipe, not a file." For a missing one the system's reason.
QString NotRegularReason(const FileStatus& status);

// The system's text for an errno, with the cases a user meets said plainly: "The disk
// is full."
QString FileErrorText(int nError);

// Opens the regular file at path for reading, without blocking whatever it turns out
// to be: anything else is refused before it is opened, and the descriptor is checked
// again once open, so a file swapped meanwhile is refused too. On failure the reason is
// a sentence for a message.
bool OpenRegularFile(QFile& file, const QString& path, QString* pReason = nullptr);
// The same as a descriptor (close-on-exec); -1 on failure.
int OpenRegularFileDescriptor(const QString& path, QString* pReason = nullptr);
