#pragma once

// Rename and Move to Package of a project's source. Rename gives the file, its top-level
// type and every reference to the type in the project's sources the new name; Move puts
// the file under the source root in the folder of another package, changes its package
// declaration, the qualified names and imports that name it, and adds the imports the
// change needs (the sources of its old package that use it, and the types of the old
// package it uses). The references come from the code model's usages (the open
// editors' texts in place of their files), asked when the command starts; the changes
// are made when they come back, unless a source changed meanwhile. An open editor
// follows its file and takes the edits as one undo step: saved when it had no changes
// of its own, left modified when it had. Other files are written whole through
// CSaveFile.

#include "JavaSourceEdits.h"

#include "framework/CCmdTarget.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <map>

class CAnalysisService;
class CDravoltView;
class CLiveAnalysis;
class CMDIFrameWnd;
class CProject;

class CProjectRefactor : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // A child of the frame, which it lives and ends with.
    CProjectRefactor(CMDIFrameWnd& frame, CProject& project, CLiveAnalysis& analysis);
    ~CProjectRefactor() override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnRename();
    void OnMove();
    void OnUpdateRefactor(CCmdUI* pCmdUI);

    // Starts the rename of the project's source at path to newName (a type's name), or
    // its move to newPackage. False when it is refused at once (the message said).
    bool Rename(const QString& path, const QString& newName);
    bool Move(const QString& path, const QString& newPackage);
    // A rename or move waits for the code model.
    bool IsBusy() const { return m_nRequest != 0; }

signals:
    // The source's file is at to now (what keeps places in it follows).
    void SourceMoved(const QString& from, const QString& to);
    // The rename or move is over: made (bDone), or refused.
    void Finished(bool bDone);

private:
    struct Plan;
    // The source the commands act on: the tree's selected one while the tree has the
    // keyboard, else the active editor's file; empty when that is no Java source of the
    // project.
    QString CommandSource() const;
    bool Start(Plan plan);
    void OnUsages(const struct AnalysisReply& reply);
    // The text of a source as the code model read it: its editor's, or its file's.
    bool SourceText(const QString& path, QString& text) const;
    void Finish(bool bDone, const QString& message, bool bMessageBox);

    CMDIFrameWnd& m_frame;
    CProject& m_project;
    CLiveAnalysis& m_analysis;
    std::unique_ptr<Plan> m_pPlan;
    quint64 m_nRequest = 0;
};
