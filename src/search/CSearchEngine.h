#pragma once

// A search across files on worker threads. The files to search come from the query (a
// list, or a folder walked by a thread of its own while the others search); each worker
// reads a file, skips it when it is not text, searches it and hands its hits over.
// The window's thread hears of them as they come (FileSearched), batched to one call
// per turn of its event loop, and of the end (Finished). An open editor's text is
// given as a snapshot taken on the window's thread and searched instead of its file.
//
// Memory stays with the hits kept: past the query's bound hits are only counted, and
// each worker holds one file's text at a time.

#include "SearchTypes.h"

#include <QHash>
#include <QObject>

#include <memory>

class CSearchEngine : public QObject
{
    Q_OBJECT
public:
    // The text of an open editor, by the path of its file.
    struct Snapshot {
        QByteArray bytes;
        bool bUtf8 = true;
    };
    using Snapshots = QHash<QString, Snapshot>;

    explicit CSearchEngine(QObject* pParent = nullptr);
    ~CSearchEngine() override;

    // Starts a search, stopping one still running. False, with the reason in
    // Stats().strError, when the query can find nothing (no text, an expression in
    // error); Finished is not sent then.
    bool Start(const CSearchQuery& query, const Snapshots& snapshots = {});
    // Asks the workers to stop; Finished follows, with what was found until then.
    void Stop();
    bool IsRunning() const;
    // Waits for the workers to end (for the destructor and tests).
    void Wait();

    const CSearchQuery& Query() const { return m_query; }
    // The counts as the window's thread has been told of them.
    const CSearchStats& Stats() const { return m_stats; }

    // The largest file searched; a larger one is counted as unreadable.
    static qint64 nMaxFileSize;
    // The workers: by default as many as the processor has cores, at most 8. (Reading
    // and searching files in memory gains little from more; on a busy machine more
    // threads only leave some of them waiting for a core with the last files.)
    static int nThreads;

signals:
    void FileSearched(const CFileHits& hits);
    // After the hits of a batch: the counts have changed.
    void Progress();
    void Finished();

private:
    struct Run;
    // Called from the workers, queued to the window's thread.
    Q_INVOKABLE void Deliver();
    Q_INVOKABLE void Finish();

    CSearchQuery m_query;
    CSearchStats m_stats;
    std::shared_ptr<Run> m_pRun;
};
