#pragma once

// The pane that shows a topic or a page. Pages of a javadoc folder are shown from their
// main content (HtmlText::ReadablePage); their style sheets, written for browsers, are
// not loaded. A picture of a help file may carry hotspots: a click on one asks for its
// link as a click on a text link does.

#include <QTextBrowser>
#include <functional>

class CHelpTopicView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CHelpTopicView(QWidget* pParent = nullptr);

    // Pages are shown as javadoc pages (their main content) while this is set.
    void SetReadablePages(bool readable) { m_bReadablePages = readable; }

    // The link of the picture's hotspot at a point of the picture (in its own pixels), or
    // an empty one; pictures are named by the resource name of their image.
    using HotspotFinder = std::function<QUrl(const QString& image, QPoint point)>;
    void SetHotspotFinder(HotspotFinder finder) { m_findHotspot = std::move(finder); }
    // The link of the hotspot under a point of the viewport, if any.
    QUrl HotspotAt(QPoint viewportPos) const;

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // Backspace or Alt+Left, and Alt+Right: the viewer's history goes back or forward (a
    // browser's own history is not used).
    void BackRequested();
    void ForwardRequested();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    bool m_bReadablePages = false;
    HotspotFinder m_findHotspot;
};
