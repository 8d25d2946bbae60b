#pragma once

// The Breakpoints pane: every breakpoint of the project with its file and line, its
// condition and hit count (both edited in place) and what the debugger said of it. A
// double click shows its line; Delete removes it.

#include <QTreeWidget>

class CBreakpoints;

class CBreakpointsWnd : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CBreakpointsWnd(CBreakpoints* pBreakpoints, QWidget* parent = nullptr);
    void Refresh();

    enum Column { kLocation = 0, kCondition = 1, kHits = 2, kState = 3 };

signals:
    void GoTo(const QString& path, int nLine);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CBreakpoints* m_pBreakpoints;
    bool m_bFilling = false;
};
