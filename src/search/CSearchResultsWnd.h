#pragma once

// The Search Results pane: a line that tells what was searched and how far it got,
// and the hits grouped by file ("Foo.java (3)", then "Foo.java:12: text" with the match
// marked). Enter or a double click on a hit opens its place; while the pane is the
// frame's active view, Next Error and Previous Error (F4, Shift+F4) walk its hits. For
// a replace, each file and hit has a tick and the pane offers Replace.

#include "framework/CView.h"

#include <QWidget>

class CSearchResultsModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

class CSearchResultsWnd : public QWidget, public CView
{
    Q_OBJECT
public:
    explicit CSearchResultsWnd(QWidget* pParent = nullptr);
    ~CSearchResultsWnd() override;

    QWidget* GetWnd() override { return this; }
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    CSearchResultsModel* Model() const { return m_pModel; }
    QTreeView* Tree() const { return m_pTree; }
    QLabel* StatusLabel() const { return m_pStatus; }
    QPushButton* StopButton() const { return m_pStop; }
    QPushButton* ApplyButton() const { return m_pApply; }

    // The line above the hits.
    void SetStatus(const QString& text);
    // Whether a search runs (Stop is offered) and whether replacements wait (Replace is).
    void SetRunning(bool bRunning);
    void SetApplyOffered(bool bOffered);

    // Opens the hit of a row (a file's row: its first hit). False for no hit.
    bool OpenHitAt(const QModelIndex& index);
    // The next (+1) or previous (-1) hit, made current and opened.
    void StepHit(int nStep);

    void OnNextHit();
    void OnPrevHit();
    void OnUpdateStepHit(CCmdUI* pCmdUI);
    void OnStop();
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnApply();
    void OnUpdateApply(CCmdUI* pCmdUI);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);

signals:
    // A hit to show: its file, line (from 1), and the match's column and length in bytes.
    void OpenPlace(const QString& strPath, int nLine, qsizetype nColumn, qsizetype nLength);
    void StopRequested();
    void ApplyRequested();

private:
    void OnRowsInserted(const QModelIndex& parent, int nFirst, int nLast);

    CSearchResultsModel* m_pModel = nullptr;
    QTreeView* m_pTree = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pApply = nullptr;
    bool m_bRunning = false;
    // The first hit is kept current while new files come, until the user moves.
    bool m_bFirstIsCurrent = true;
    bool m_bSettingCurrent = false;
};
