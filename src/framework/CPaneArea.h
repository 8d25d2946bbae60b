#pragma once

// The row of panes below the editors: each pane a page of its own under a tab. The tabs
// show once there are two panes; a single pane fills the row by itself. Panes that are
// not in front keep their state and their text; only the front one is visible.

#include <QString>
#include <QWidget>

#include <vector>

class QStackedWidget;
class QTabBar;

class CPaneArea : public QWidget
{
    Q_OBJECT
public:
    explicit CPaneArea(QWidget* parent = nullptr);

    // Adds a pane with the title of its tab, after the others; the area takes it as its
    // child. The first pane is in front.
    void AddPane(QWidget* pPane, const QString& title);
    int PaneCount() const;
    QWidget* Pane(int nIndex) const;
    // The index of a pane, -1 for a widget that is not one.
    int IndexOf(const QWidget* pPane) const;

    QWidget* CurrentPane() const;
    // Brings a pane to the front; a widget that is not a pane changes nothing. When the
    // keyboard was in the pane that goes to the back, it follows to the new front pane.
    void SetCurrentPane(QWidget* pPane);
    // The pane nStep places after the front one, round the ends.
    QWidget* PaneAfter(int nStep) const;

    // Whether the panes take the keyboard. A row hidden at no height is still there:
    // its panes must not take keys nobody sees typed. Each pane's own focus policy comes
    // back when they are focusable again.
    void SetPanesFocusable(bool bFocusable);
    bool PanesFocusable() const { return m_bFocusable; }

    QTabBar* TabBar() const { return m_pTabs; }

    // The panes' sizes, known before the window is first shown (when the layout of
    // widgets not shown yet counts nothing), so that the row collapses and grows as a
    // single pane of text does.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CurrentPaneChanged(QWidget* pPane);

private:
    void OnTabChanged(int nIndex);

    QTabBar* m_pTabs = nullptr;
    QStackedWidget* m_pStack = nullptr;
    std::vector<Qt::FocusPolicy> m_policies; // each pane's own, by index
    bool m_bFocusable = true;
};
