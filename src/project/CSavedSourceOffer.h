#pragma once

// The offer to add a Java source that was saved inside the project's folders but is not
// in the project: a note in the status bar with an Add to Project button (the command
// ID_PROJECT_ADD_SAVED) and a Dismiss button, in place of a question at every save. A
// source dismissed is not offered again while Vesk runs; the note goes when the source
// is added, dismissed, or no longer fits (the project closed, the file gone or added).

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QSet>
#include <QString>

class CMDIFrameWnd;
class CProject;
class QLabel;
class QToolButton;
class QWidget;

class CSavedSourceOffer : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // A child of the frame, its note in the frame's status bar.
    CSavedSourceOffer(CMDIFrameWnd& frame, CProject& project);

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    void OnAddSaved();
    void OnUpdateAddSaved(CCmdUI* pCmdUI);
    void OnDismiss();

    // The source offered now, or empty.
    QString OfferedPath() const { return m_offered; }
    QWidget* Note() const { return m_pNote; }

    // Whether path is below the project file's folder, the folder of one of its files or
    // the source root of one of its sources.
    static bool IsInProjectFolders(CProject& project, const QString& path);

private:
    void OnSaved(const QString& path);
    bool Applies(const QString& path) const;
    void Withdraw();

    CMDIFrameWnd& m_frame;
    CProject& m_project;
    QWidget* m_pNote;
    QLabel* m_pText;
    QToolButton* m_pAdd;
    QToolButton* m_pDismiss;
    QString m_offered;
    QSet<QString> m_dismissed;
};
