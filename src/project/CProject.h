#pragma once

// The one project of a run: the files of one program by full path, its main class and
// main HTML page, kept in a .vesk file.

#include "CProjectSettings.h"

#include "framework/CDocument.h"
#include "framework/CStringList.h"

#include <QString>

class CProject : public CDocument
{
public:
    CProject();

    // What changed: the hint the project gives its views (UpdateAllViews).
    enum Hint : LPARAM {
        kHintWholeProject = 0, // opened, or changed throughout: shown again from scratch
        kHintFileAdded,        // pHint: the POSITION of the new entry
        kHintFileRemoved,      // pHint: the POSITION of the entry, still in the list
        kHintMainFiles,        // the main class or the main HTML page
        kHintClosed,           // no project is open any more
    };

    int m_nVersion = 2;
    BOOL m_bOpen = FALSE;
    QString m_strPath;
    QString m_strName;
    QString m_strMainClass;
    QString m_strMainHTML;
    CStringList m_fileList;

    // The settings kept beside the project file: run settings and libraries.
    const CProjectSettings& Settings() const { return m_settings; }
    // New settings, written to their file at once. False (the old ones kept) when the
    // file cannot be written; the reason is in pError.
    bool SetSettings(const CProjectSettings& settings, QString* pError = nullptr);

    // Opens the project file at path, or with bCreate starts a new, empty project to be
    // stored there. FALSE only when a new file cannot be created.
    BOOL OpenProject(const QString& path, BOOL bCreate);
    // FALSE when the user cancelled the save question or the save failed.
    BOOL CloseProject();
    // The most entries a project file may list; one listing more is refused with a
    // message before any is read (a tree of millions of entries would take minutes and
    // gigabytes). Tests lower it.
    static constexpr qint64 kDefaultMaxEntries = 100000;
    static inline qint64 nMaxEntries = kDefaultMaxEntries;
    // A project file is known by its extension alone: "vesk" in any case.
    static bool IsProjectFile(const QString& path);
    // The first entry whose file name with extension is name (case significant).
    BOOL FindFileByName(const QString& name, QString& strPath);
    // Adds a file at the head of the list.
    POSITION AddFile(const QString& path);
    // Adds several files at the head of the list, in their order: the first of them
    // becomes the head.
    void AddFiles(const QStringList& paths);
    // Removes an entry; a main class or page of its name is no longer the main one.
    void RemoveFile(POSITION pos);

    void Serialize(CArchive& ar) override;
    // The project's name shows in the main window's title and the tree, not here.
    void SetTitle(const QString& title) override;
    // A project read only in part asks before a save drops what could not be read,
    // with No as the default answer.
    BOOL SaveModified() override;
    BOOL DoFileSave() override;
    // TRUE after a read that failed part-way: the file holds more than the project.
    BOOL m_bReadInPart = FALSE;
    FolderKind GetFolderKind() const override { return FolderKind::Projects; }
    // Save reaches the project only while it is open; the framework's Close and Save As
    // never apply to it.
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    // The settings file follows the project's file: where it was saved to.
    BOOL OnSaveDocument(const QString& path) override;

    // Entries that name files under the folder the project was in when its settings were
    // written, gone from there but present at the same place under the project's folder
    // now: the project was moved or copied with its folder. Returns how many were taken.
    int FollowMovedFolder();

private:
    // Saves to the project's file, or asks for a name when it has none.
    BOOL SaveWrittenInFull();
    // The settings of the project file at path, and the entries moved with its folder.
    void ReadSettings(const QString& path);

    CProjectSettings m_settings;
};
