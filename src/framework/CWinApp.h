#pragma once

// The application object of the framework: the profile (an INI file in the user's
// configuration directory), the recent-file list, the document types, the framework's
// New/Open/recent-file/Print Setup commands, and the run of the message loop.

#include "CCmdTarget.h"
#include "CPrompts.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CDocTemplate;
class CDocument;
class CMDIFrameWnd;
class CRecentFileList;
class CProfileFile;
class QPrinter;

class CWinApp : public CCmdTarget
{
public:
    CWinApp();
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // InitInstance, the message loop, ExitInstance.
    int Run();

    // The command line without the program's name, given before InitInstance.
    void SetCommandLine(const QStringList& args);
    // The same from main's arguments: each the bytes the system gave, decoded as every
    // file name is (FileSystemName), so that a name in any encoding opens.
    void SetCommandLine(int argc, const char* const* argv);
    static QStringList DecodeArguments(int argc, const char* const* argv);
    const QStringList& GetCommandLineFiles() const { return m_cmdLineFiles; }
    // The files a command line names, made absolute against dir: every argument that
    // is not an option ("-x", "--name"), and every one after "--"; a file: URL as its
    // local path.
    static QStringList ParseCommandLine(const QStringList& args, const QString& dir);

    // The profile. The name has no directory and no extension: the file is
    // <configuration directory>/<name>.ini.
    void SetProfileName(const QString& name);
    QString GetProfilePath() const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& strDefault = QString());
    int GetProfileInt(const QString& section, const QString& entry, int nDefault);
    BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value);
    BOOL WriteProfileInt(const QString& section, const QString& entry, int nValue);
    // How many entries the section holds: the bound of any count read from it.
    int GetProfileEntryCount(const QString& section);
    // Writes between these two reach the file together, at the end: one write of it.
    void BeginProfileChanges();
    BOOL EndProfileChanges();
    // The profile keeps every byte that Vesk does not change (CProfileFile): a write
    // changes the line of its key only, and only when the value is another. When the
    // profile could not be read (it is not a regular file, it cannot be opened, it
    // does not read as settings): the message that says so and that the defaults are in use, the
    // first time it is asked for; empty otherwise.
    QString TakeProfileProblem();

    // The folder a file dialog for files of a kind starts in: the one last chosen from
    // (kept in the profile) while it is a folder, or none.
    virtual QString GetDialogFolder(FolderKind kind);
    void SetDialogFolder(FolderKind kind, const QString& folder);
    // A file dialog started in its kind's folder, unless the request names one. The
    // folder of what was chosen becomes the kind's only once what the user chose there
    // has been done: DialogChoiceDone with the file (or folder) it was done with.
    bool DoPromptFileName(FileDialogRequest& request, FolderKind kind);
    // Called with a file opened, saved, created or added (AddToRecentFileList calls it):
    // the folder of the last dialog is kept when the file is in it or is it.
    void DialogChoiceDone(const QString& path);

    // The recent-file list of nMaxMRU entries, read from the profile.
    void LoadStdProfileSettings(int nMaxMRU);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const QString& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // Document types; the application owns the registered ones.
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const
    {
        return m_templates;
    }
    virtual CDocument* OpenDocumentFile(const QString& path);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The framework's help request; the application decides what it shows.
    virtual void WinHelp(unsigned long dwData, UINT nCmd);

    CMDIFrameWnd* GetMainFrame() const { return m_pMainWnd; }
    void SetMainFrame(CMDIFrameWnd* pFrame) { m_pMainWnd = pFrame; }
    void OnMainWindowDestroyed(CMDIFrameWnd* pFrame);

    QPrinter* GetPrinter();

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // Asks the main window for an update pass of the commands soon.
    static void RequestIdleUpdate();

protected:
    QString m_pszProfileName;
    QStringList m_cmdLineFiles;
    CMDIFrameWnd* m_pMainWnd = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;

private:
    CProfileFile& Profile();
    // The profile's text, empty when there is none yet; nothing, with the reason, when
    // it cannot be read.
    std::optional<QByteArray> ReadProfileText(QString* pReason) const;
    BOOL FlushProfile();

    struct ProfileChange {
        QString section;
        QString key;
        QString value;
    };
    std::unique_ptr<CProfileFile> m_pProfile;
    bool m_bProfileKept = false; // whether changes reach the file
    std::vector<ProfileChange> m_profileChanges;
    int m_nProfileBatch = 0;
    QString m_strProfileProblem;
    bool m_bProfileProblemTold = false;
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bRunning = false;
    // The folder of the last file dialog, until what was chosen there has been done.
    std::optional<std::pair<FolderKind, QString>> m_pendingFolder;
};

CWinApp* AfxGetApp();
// The application's DoPromptFileName; without one, the plain dialog.
bool AfxPromptFileName(FileDialogRequest& request, FolderKind kind);
