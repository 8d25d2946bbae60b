#pragma once

// A popup topic: shown in a small window over the page, as WinHelp shows the targets of
// popup links. A click anywhere, or Escape, closes it; a link in it is followed in the
// viewer (LinkActivated) and closes it too. It takes no part in the viewer's history.

#include <QFrame>

class CHelpTopicView;
class QTextDocument;

class CHelpPopup : public QFrame
{
    Q_OBJECT
public:
    explicit CHelpPopup(QWidget* pParent = nullptr);

    CHelpTopicView* View() const { return m_pView; }
    // Shows the view's document near globalPos, as wide as the text needs up to maxWidth.
    void ShowNear(QPoint globalPos, int maxWidth);

signals:
    void LinkActivated(const QUrl& url);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    CHelpTopicView* m_pView = nullptr;
};
