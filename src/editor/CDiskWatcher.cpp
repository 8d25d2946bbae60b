#include "CDiskWatcher.h"

#include "CDravoltDoc.h"
#include "framework/CWinApp.h"

#include "framework/CDocTemplate.h"
#include "framework/FileCheck.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <vector>

namespace
{
CDiskWatcher* s_pInstance = nullptr;

// A program that writes a file in several steps (or a checkout of many files) gives a
// burst of notifications: the check waits until it has passed.
constexpr int kSettleMs = 150;

std::vector<CDravoltDoc*> SourceDocuments()
{
    std::vector<CDravoltDoc*> docs;
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return docs;
    for (const auto& pTemplate : pApp->GetDocTemplates()) {
        for (CDocument* pDoc : pTemplate->GetDocuments()) {
            if (auto* pSource = dynamic_cast<CDravoltDoc*>(pDoc))
                docs.push_back(pSource);
        }
    }
    return docs;
}
} // namespace

CDiskWatcher::CDiskWatcher(QObject* parent) : QObject(parent)
{
    s_pInstance = this;
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(kSettleMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &CDiskWatcher::CheckNow);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &CDiskWatcher::SyncPaths);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CDiskWatcher::CheckSoon);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CDiskWatcher::CheckSoon);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    CheckSoon();
            });
}

CDiskWatcher::~CDiskWatcher()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CDiskWatcher* CDiskWatcher::Instance()
{
    return s_pInstance;
}

void CDiskWatcher::DocumentsChanged()
{
    if (s_pInstance)
        s_pInstance->m_syncTimer.start();
}

void CDiskWatcher::DocumentSaved(const QString& path)
{
    if (s_pInstance)
        emit s_pInstance->Saved(path);
}

void CDiskWatcher::CheckSoon()
{
    m_checkTimer.start();
}

void CDiskWatcher::CheckNow()
{
    if (m_bChecking)
        return;
    // A question of a check, a file dialog or a save question is open: the check comes
    // when it has closed, so that no question appears under another.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        CheckSoon();
        return;
    }
    m_bChecking = true;
    const std::vector<CDravoltDoc*> docs = SourceDocuments();
    for (CDravoltDoc* pDoc : docs) {
        // A question lets events run: a document closed meanwhile is left out.
        const std::vector<CDravoltDoc*> open = SourceDocuments();
        if (std::find(open.begin(), open.end(), pDoc) != open.end())
            pDoc->CheckFileOnDisk();
    }
    m_bChecking = false;
    SyncPaths();
}

QStringList CDiskWatcher::WatchedPaths() const
{
    return m_watcher.files() + m_watcher.directories();
}

void CDiskWatcher::SyncPaths()
{
    QStringList files;
    QSet<QString> folders;
    for (CDravoltDoc* pDoc : SourceDocuments()) {
        const QString path = pDoc->GetPathName();
        if (path.isEmpty())
            continue;
        if (StatFile(path).Exists())
            files << path;
        const QString folder = QFileInfo(path).absolutePath();
        if (StatFile(folder).IsFolder())
            folders.insert(folder);
    }
    // A file's notification follows the file that was there when it was added: after a
    // rename over it or a deletion the path is watched anew.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!files.isEmpty())
        m_watcher.addPaths(files);
    QStringList gone;
    for (const QString& folder : m_watcher.directories()) {
        if (!folders.contains(folder))
            gone << folder;
        folders.remove(folder);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    if (!folders.isEmpty())
        m_watcher.addPaths(QStringList(folders.begin(), folders.end()));
}
