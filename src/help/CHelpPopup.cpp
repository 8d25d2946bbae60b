/*
 * Shows a document in a popup window sized to its text and closes it on Escape, on a press outside
 * the view or on a release over plain text. The caller fills the view's document first, then calls
 * ShowNear, which measures it, places the window and gives the view the focus. Events of the view
 * and its viewport pass through eventFilter before they act on them.
 */
#include "CHelpPopup.h"

#include "CHelpTopicView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

CHelpPopup::CHelpPopup(QWidget* pParent) : QFrame(pParent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    // Closing only hides the popup, so the same one can be filled and shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_pView = new CHelpTopicView;
    m_pView->setOpenLinks(false);
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As small as its text: a view's own minimum would add empty lines under a short one.
    m_pView->setMinimumSize(1, 1);
    // Mouse events arrive at the viewport and keys at the view, so the filter sits on both.
    m_pView->viewport()->installEventFilter(this);
    m_pView->installEventFilter(this);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(1, 1, 1, 1);
    pLayout->addWidget(m_pView);
    connect(m_pView, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        close();
        emit LinkActivated(url);
    });
}

void CHelpPopup::ShowNear(QPoint globalPos, int maxWidth)
{
    QTextDocument* pDoc = m_pView->document();
    // Lifts the width of an earlier showing, so that idealWidth() measures the text unwrapped.
    pDoc->setTextWidth(-1);
    const int margin = 2 * frameWidth() + 2 * m_pView->frameWidth() + 4;
    const int width = std::min(maxWidth, int(pDoc->idealWidth()) + margin);
    // The height depends on the wrapping, so the width is set before the size is read.
    pDoc->setTextWidth(width - margin);
    const QScreen* pScreen = QGuiApplication::screenAt(globalPos);
    const QRect area = pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int height = std::min(area.height() / 2, int(pDoc->size().height()) + margin);
    resize(width, height);
    QPoint at = globalPos + QPoint(0, 8);
    // The upper bound is kept from falling below the left edge, as it would for a popup wider than
    // the screen; std::clamp is undefined when its bounds cross.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    if (at.y() + height > area.bottom())
        at.setY(std::max(area.top(), globalPos.y() - height - 8));
    move(at);
    show();
    m_pView->setFocus();
}

bool CHelpPopup::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // A click on a link follows it (on release); a click elsewhere closes the popup.
    if (pEvent->type() == QEvent::MouseButtonRelease && pWatched == m_pView->viewport()) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // anchorAt knows the links in the text, HotspotAt those in pictures; only a point with
        // neither closes.
        if (m_pView->anchorAt(pMouse->position().toPoint()).isEmpty() &&
            m_pView->HotspotAt(pMouse->position().toPoint()).isEmpty()) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(pWatched, pEvent);
}

void CHelpPopup::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(pEvent);
}

void CHelpPopup::mousePressEvent(QMouseEvent* pEvent)
{
    // Outside the window (a popup receives those) or on its frame.
    close();
    QFrame::mousePressEvent(pEvent);
}
