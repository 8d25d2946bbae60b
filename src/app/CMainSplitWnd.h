#pragma once

// The outer splitter: the upper row (tree and editor area) over the output pane. While
// the output pane is hidden its bar is one pixel high and shows no sizing cursor.

#include <QSplitter>

class CMainSplitWnd : public QSplitter
{
    Q_OBJECT
public:
    explicit CMainSplitWnd(QWidget* parent = nullptr);

    void ShowRowBar(bool bShow);
    bool IsRowBarShown() const { return m_bRowBarShown; }

protected:
    QSplitterHandle* createHandle() override;

private:
    bool m_bRowBarShown = true;
    int m_cySavedGap;
};
