#pragma once

// Notices when the files of the open source documents change on disk: at once through
// the file system's notifications (the files and their folders, so that a file put in
// place by a rename or made again after a deletion is seen too), and whenever the
// program becomes active again. Each document then compares its file with what it read
// (CDravoltDoc::CheckFileOnDisk). Checks wait while a dialog is open, and never run
// inside one another.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class CDiskWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CDiskWatcher(QObject* parent = nullptr);
    ~CDiskWatcher() override;

    // The watcher of the running program, or null.
    static CDiskWatcher* Instance();
    // A document was opened, saved under a name or closed: the watched paths follow.
    static void DocumentsChanged();
    // A document was written to its file at path (Save, Save As, a new file's first save).
    static void DocumentSaved(const QString& path);

    // Checks every open source document soon (several reasons at once give one check).
    void CheckSoon();
    // Checks them now, unless a dialog is open or a check is running.
    void CheckNow();
    // Whether a check is waiting to run.
    bool IsCheckPending() const { return m_checkTimer.isActive(); }
    // The paths watched now.
    QStringList WatchedPaths() const;

signals:
    void Saved(const QString& path);

private:
    void SyncPaths();

    // A child, so that it is found with the watcher (a test quiets its notifications to
    // stand for a file system that gives none).
    QFileSystemWatcher m_watcher{this};
    QTimer m_checkTimer;
    QTimer m_syncTimer;
    bool m_bChecking = false;
};
