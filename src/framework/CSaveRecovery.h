#pragma once

// The old text of a file that is written in place, kept until the new text is whole on
// the disk. A save in place writes over the only copy there is: a kill or a crash in the
// middle would leave the first part new and the rest old. So before the first byte goes
// over it, the file's bytes are copied (a clone where the file system shares blocks)
// into a folder of their own under $XDG_STATE_HOME/vesk/ (~/.local/state/vesk), with a
// record of the file's path and of what the save is to leave there, both on the disk
// before the file is touched; the folder goes once the new text is synced.
//
// A folder left by a save that did not finish is found at the next start: when the
// file holds the whole old text or the whole new one the copy is of no more use;
// otherwise the user decides. A folder is locked while its save runs, so that another
// Vesk starting meanwhile leaves it alone.

#include <QByteArray>
#include <QString>

#include <vector>

class CSaveRecovery
{
public:
    CSaveRecovery() = default;
    CSaveRecovery(const CSaveRecovery&) = delete;
    CSaveRecovery& operator=(const CSaveRecovery&) = delete;
    // A copy not yet dropped stays on the disk for the next start.
    ~CSaveRecovery();

    // Copies the bytes of the file open as fdTarget (its path is target) and records
    // that it is to hold newSize bytes of the SHA-256 newHash. False with the reason in
    // ErrorText when the copy cannot be kept; the file is untouched then.
    bool Keep(int fdTarget, const QByteArray& target, qint64 newSize, const QByteArray& newHash);
    // The new text is synced: the copy goes.
    void Drop();

    QString ErrorText() const { return m_strError; }
    // The folder of the copy while it is kept.
    QString Folder() const;

    // Where the copies are kept.
    static QString StateFolder();

    // A copy that a save which did not finish left behind.
    struct Leftover {
        enum class State { OldText, NewText, Neither };
        QString folder;
        QString path; // the file that was being saved
        QString copy; // its old text
        State state = State::Neither;
    };
    // The copies left in the state folder, no save of them running; those that have
    // no further use (incomplete, or their file whole) are dropped on the way unless
    // bDropWhole is false.
    static std::vector<Leftover> Leftovers(bool bDropWhole = true);
    // Writes the copy's bytes back into its file (in place where the file has other
    // names), then drops the copy. False with the reason in *pError.
    static bool Restore(const Leftover& leftover, QString* pError);
    static void Drop(const Leftover& leftover);

private:
    bool Fail(const QString& reason);

    QByteArray m_folder; // empty while nothing is kept
    int m_fdLock = -1;
    QString m_strError;
};
