#pragma once

// The project commands where the tree is not the one to answer them: while an editor is
// active (the keyboard is not in the tree), and while no view is active yet (after New
// Project). Add File and Add Folder act on the project; Delete File, Main Class and Main
// HTML on the active editor's file when it is in the project, enabled as they are for a
// tree item of that file.

#include "framework/CCmdTarget.h"
#include "framework/CStringList.h"

#include <QString>

class CProject;
class CProjectView;

class CProjectCommands : public CCmdTarget
{
public:
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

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
    static CProject* GetOpenProject();
    static CProjectView* GetTree();
    // The entry of the active editor's file, and its name; false when there is no
    // editor or its file is not in the project.
    static bool EditorEntry(POSITION& pos, QString& name);
    static void ChooseMainFile(QString& member);
};
