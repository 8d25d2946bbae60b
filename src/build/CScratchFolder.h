#pragma once

// A private folder in the temporary folder ($TMPDIR) for the class files of compiles run
// ahead of their turn, removed with this object. Its owner holds a lock on a file in it
// for as long as it lives, so a folder left by a Vesk that was killed (no destructor
// ran) is known by its free lock; the next Vesk that makes its own folder removes it.

#include <QString>
#include <QTemporaryDir>

class CScratchFolder
{
public:
    // Removes the abandoned folders of this kind, then makes this one.
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Whether the folder was made and its lock taken.
    bool IsValid() const { return m_fdLock >= 0; }
    QString Path() const { return m_dir.path(); }

    // Removes every folder "vesk-compile-*" of this user directly in dir whose lock no
    // process holds. A folder without the lock file (one being made this instant, or one
    // of an earlier Vesk that took no lock) is left alone, and so is a symbolic link.
    static void RemoveAbandoned(const QString& dir);

    static constexpr char kNamePrefix[] = "vesk-compile-";
    static constexpr char kLockName[] = ".owner";

private:
    QTemporaryDir m_dir;
    int m_fdLock = -1;
};
