#pragma once

// What the GUI tests share: a fresh configuration directory per test, the scripted
// prompts, and the application started for real.

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"

#include "framework/CScriptedPrompts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class CDravoltView;
class CProject;
class CProjectView;
class QTreeWidgetItem;

// A temporary home for the profile: $XDG_CONFIG_HOME points into it while it lives, and
// $XDG_STATE_HOME (the recovery copies of saves in place) to its folder "state".

class ScopedConfigHome
{
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    QString Path() const { return m_dir.path(); }
    QString ProfilePath() const { return m_dir.path() + QStringLiteral("/Vesk.ini"); }
    QString StatePath() const { return m_dir.path() + QStringLiteral("/state"); }
    // Writes a profile before the application starts.
    void WriteProfile(const QByteArray& ini) const;
    QByteArray ReadProfile() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldValue;
    bool m_bHadValue;
    QByteArray m_oldState;
    bool m_bHadState;
};

// The application started as a user starts it, with scripted prompts.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    // InitInstance; returns its result.
    bool Start();
    // Closes the main window as the close box does and lets deferred deletions happen.
    // Returns true when the window went away.
    bool Close();
    // ExitInstance, as the program does after its message loop.
    void Exit();

    CDravoltApp& App() { return *m_app; }
    CMainFrame* Frame() const { return g_pMainFrame; }
    CScriptedPrompts& Prompts() { return m_prompts; }
    ScopedConfigHome& Config() { return m_config; }

    // Runs a command as menus and keys do (after its update handler said it is enabled).
    void Command(UINT nID);
    // The same for a command that asks for a file: the dialog is answered with path.
    void CommandWithFile(UINT nID, const QString& path);
    // The enabled state the update handlers give the command now.
    bool IsEnabled(UINT nID);
    bool IsChecked(UINT nID);

    // Opens a file as File Open does and lets its frame settle: its editor, or null when
    // the file was refused.
    CDravoltView* OpenEditor(const QString& path);

private:
    ScopedConfigHome m_config;
    CScriptedPrompts m_prompts;
    std::unique_ptr<CDravoltApp> m_app;
    bool m_bExited = false;
};

// The application started with a temporary directory for the project's files, the
// project tree focused; the project commands as the menus and dialogs give them.
class ProjectFixture
{
public:
    // Starts the application; true when the tree is the frame's active view.
    bool Start();
    // Starts it with a new project of this file name in the directory.
    bool StartWithNewProject(const QString& name = QStringLiteral("Demo.vesk"));

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    CProject* Project() const;
    CProjectView* Tree() const;
    void FocusTree();

    // The commands, with the file dialog answered by path.
    void NewProject(const QString& path);
    void OpenProject(const QString& path);
    void FileOpen(const QString& path);
    void AddFile(const QString& path);
    // Opens a project file written with these contents (the open project's changes
    // dropped).
    void OpenProjectFile(const QStringList& files, const QString& mainClass,
                         const QString& mainHTML);

    // The texts of the root's items in the tree's order; TreeTexts starts with the root's.
    QStringList ItemTexts() const;
    QStringList TreeTexts() const;
    QTreeWidgetItem* Item(const QString& text) const;
    // The item whose entry is the given path.
    QTreeWidgetItem* ItemOfPath(const QString& path) const;
    // Selects the item of this text, or the root for an empty text.
    void Select(const QString& text);
    // The place of a path in the recent-file list, -1 when it is not there.
    int RecentIndex(const QString& path) const;

    AppFixture app;

private:
    QTemporaryDir m_dir;
};

// The texts of a project tree's file items in the tree's order, and the item of a text.
QStringList TreeItemTexts(const CProjectView* pTree);
QTreeWidgetItem* TreeItem(const CProjectView* pTree, const QString& text);

// Lets posted events and deferred deletions run.
void ProcessEvents();

// A process followed from the moment it is named, while it is known to run: its number
// goes to another process once it has ended and been reaped, which a check by number
// alone takes for it. Held by a pidfd; where the kernel has none, by the number and the
// process's start time.
class ProcessWatch
{
public:
    explicit ProcessWatch(qint64 pid);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    // Ended: gone, or only waiting for a parent to reap it.
    bool Gone() const;

private:
    qint64 m_nPid;
    int m_fd = -1;
    QByteArray m_startTime;
};
// Double-clicks the start of line nLine (0-based) of the output pane, as a user does,
// once the pane is scrolled to it.
void DoubleClickLine(int nLine);

// Writes bytes to a file, creating directories; returns the path.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// A string of the project file: its length in one byte, then its bytes (shorter than 255).
QByteArray ShortString(const QByteArray& text);
// A project file's bytes for paths and names shorter than 255 bytes.
QByteArray ProjectBytes(const QStringList& files, const QString& mainClass = QString(),
                        const QString& mainHTML = QString());
// The project's file list from head to tail.
QStringList ProjectEntries(CProject& project);

// The build flag set for the life of the object; the build record idle again after it.
struct BuildInProgress {
    explicit BuildInProgress(bool bOn = true);
    ~BuildInProgress();
};
