#pragma once

// The project commands where the tree is not the one to answer them. New, Open and Close
// Project and Project > Settings work whatever window is active (the application's
// handlers of their names forward here), as do New Class and View > By Package. The
// others only while an editor is active (the keyboard is not in the tree), and while no
// view is active yet (after New Project): Add File and Add Folder act on the project;
// Delete File, Main Class and Main HTML on the active editor's file when it is in the
// project, enabled as they are for a tree item of that file.

#include "framework/CCmdTarget.h"
#include "framework/CStringList.h"

#include <QString>

class CProject;
class CProjectView;

class CProjectCommands : public CCmdTarget
{
public:
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // File > New Project and Open Project: the project file chosen in a dialog, opened
    // (New: not read, an empty project of that name) after the open one is closed.
    void OnNewProject();
    void OnUpdateNewProject(CCmdUI* pCmdUI);
    void OnOpenProject();
    void OnUpdateOpenProject(CCmdUI* pCmdUI);
    void OnCloseProject();
    void OnUpdateCloseProject(CCmdUI* pCmdUI);
    // Project > Settings: the run settings and libraries of the open project.
    void OnProjectSettings();
    void OnUpdateProjectSettings(CCmdUI* pCmdUI);

    void OnAddFile();
    void OnAddFolder();
    void OnUpdateAddFile(CCmdUI* pCmdUI);
    void OnDeleteFile();
    void OnUpdateDeleteFile(CCmdUI* pCmdUI);
    void OnMainClass();
    void OnUpdateMainClass(CCmdUI* pCmdUI);
    void OnMainHTML();
    void OnUpdateMainHTML(CCmdUI* pCmdUI);
    // View > By Package: the tree by package or as one list, kept in the profile.
    void OnViewByPackage();
    void OnUpdateViewByPackage(CCmdUI* pCmdUI);
    static bool IsByPackageRemembered();
    // File > New Class: the folder, the file with its package line and an empty body,
    // added to the project and opened.
    void OnNewClass();
    void OnUpdateNewClass(CCmdUI* pCmdUI);
    // The source root and the package New Class proposes.
    static void NewClassPlace(QString& root, QString& package);

private:
    // The project object, open or not; null without a host.
    static CProject* GetProject();
    static CProject* GetOpenProject();
    static CProjectView* GetTree();
    // The entry of the active editor's file, and its name; false when there is no
    // editor or its file is not in the project.
    static bool EditorEntry(POSITION& pos, QString& name);
    static void ChooseMainFile(QString& member);
    // New Project and Open Project share their steps.
    static void ChooseAndOpenProject(const QString& title, BOOL bCreate);
};
