#pragma once

// Saving into the file the user named, so that it stays the file it was. An ordinary
// file is replaced atomically: the new text goes to a file beside it, which gets the
// old one's owner, group and mode and is renamed over it only when all is written, so a
// failure or a kill at any moment leaves the old text or the new, whole. Where a
// replace would change what the file is, the text is written into the file itself
// instead: a file with more than one name (a replace would part them), one whose owner
// or group this user cannot give to a new file, one in a folder that takes no new file.
// Then the new text is first made complete in memory and the space for it reserved,
// so the old text stays until the new one can be written whole, and the old text is
// kept in a recovery copy (CSaveRecovery) until the new one is on the disk. Anything but a regular
// file (a device, a named pipe, a folder, also through a symbolic link) is never
// written or replaced. A symbolic link stays a link: its target is saved.
//
// A replace names its complete file (".NAME.vesk-" and eight letters) only for the
// moment before the rename; a kill in that moment leaves the old text in place and the
// new one beside it. The file beside is locked while its save lives, and the next save
// of the same file that succeeds removes what such a kill left (a file of that name,
// this user's, with no other name, whose lock nobody holds).
//
// Use like QSaveFile: open(WriteOnly), write, commit().

#include "CSaveRecovery.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class CSaveFile : public QIODevice
{
    Q_OBJECT
public:
    enum class Way { None, NewFile, Replace, InPlace };

    explicit CSaveFile(const QString& path);
    ~CSaveFile() override;

    bool open(OpenMode mode) override;
    // Puts the text written in place of the file's. False with the reason in ErrorText.
    bool commit();
    // Drops what was written; the file stays as it was.
    void cancelWriting();

    bool isSequential() const override { return true; }

    Way GetWay() const { return m_way; }
    // A sentence for a message: "The disk is full."
    QString ErrorText() const { return m_strError; }
    // The errno of the failure; 0 when the path names no regular file or all went well.
    int Error() const { return m_nError; }
    // True when a failed commit may have left the file holding part of the new text
    // (a write in place that the system broke off).
    bool IsFileTouched() const { return m_bTouched; }

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool Fail(int nError);
    bool OpenBeside();
    // Opens the file itself for writing; with bStage, also the copy in memory the new
    // text goes to first.
    bool OpenInPlace(bool bStage);
    bool CommitBeside();
    bool CommitInPlace(int fdFrom);
    void CloseAll();

    QString m_strPath;
    QByteArray m_target;   // the file the path leads to, links followed
    QByteArray m_tempName; // the name of a temporary file beside it, when it has one
    Way m_way = Way::None;
    int m_fdOut = -1;          // where writes go: the file beside, or the staging copy
    int m_fdTarget = -1;       // the file itself, for a write in place
    bool m_bAnonymous = false; // the file beside has no name yet
    bool m_bTouched = false;
    int m_nError = 0;
    QString m_strError;
    CSaveRecovery m_recovery; // the old text of a write in place
    // What the file was: kept by a replace.
    unsigned m_nUid = 0;
    unsigned m_nGid = 0;
    unsigned m_nMode = 0;
};
