/*
 * Extends a text browser with filtered loading of local pages, links in pictures and keys for a
 * history kept elsewhere. HotspotAt turns a viewport point into a picture and a point inside it,
 * then asks the installed finder for the link. Mouse moves and releases both use it, so the hand
 * cursor and the click agree.
 */
#include "CHelpTopicView.h"

#include "HtmlText.h"

#include "framework/FileCheck.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>

namespace
{
constexpr qint64 kMaxPageSize = 64LL * 1024 * 1024;
} // namespace

CHelpTopicView::CHelpTopicView(QWidget* pParent) : QTextBrowser(pParent)
{
    // Without tracking, moves are reported only while a button is held, and the cursor would not
    // change over a hotspot.
    setMouseTracking(true);
}

QVariant CHelpTopicView::loadResource(int type, const QUrl& name)
{
    if (m_bReadablePages && name.isLocalFile()) {
        if (type == QTextDocument::StyleSheetResource)
            return QString();
        if (type == QTextDocument::HtmlResource) {
            // A link may name anything in the folder; only a regular file is opened.
            QFile file;
            // The size is tested on the file already open, and the read below is bounded as well
            // in case the file grows in between.
            if (!OpenRegularFile(file, name.toLocalFile()) || file.size() > kMaxPageSize)
                return {};
            return HtmlText::ReadablePage(HtmlText::Decode(file.read(kMaxPageSize)));
        }
    }
    return QTextBrowser::loadResource(type, name);
}

QUrl CHelpTopicView::HotspotAt(QPoint viewportPos) const
{
    if (!m_findHotspot)
        return {};
    // The layout works in document coordinates, so the scroll offsets are added to the viewport
    // point.
    const QPointF point(viewportPos.x() + horizontalScrollBar()->value(),
                        viewportPos.y() + verticalScrollBar()->value());
    QAbstractTextDocumentLayout* pLayout = document()->documentLayout();
    // A fuzzy hit gives the nearest position even for a point beside the text, so the picture's
    // rectangle must still be tested below.
    const int position = pLayout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return {};
    // The hit may land before or after the picture's character.
    for (const int at : {position, position - 1}) {
        const QTextBlock block = document()->findBlock(at);
        // A hit at 0 makes the second try look at -1, where there is no block.
        if (!block.isValid())
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (at < fragment.position() || at >= fragment.position() + fragment.length() ||
                !fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QTextLayout* pText = block.layout();
            const QTextLine line = pText->lineForTextPosition(at - block.position());
            if (!line.isValid())
                continue;
            const QRectF blockRect = pLayout->blockBoundingRect(block);
            const qreal x = blockRect.left() + line.cursorToX(at - block.position());
            // A picture stands on the baseline: in a line at 100 with an ascent of 40, one 30 high
            // reaches from 110 to 140.
            const qreal bottom = blockRect.top() + line.y() + line.ascent();
            const QRectF rect(x, bottom - image.height(), image.width(), image.height());
            if (!rect.contains(point))
                continue;
            const QPoint inside((point - rect.topLeft()).toPoint());
            return m_findHotspot(image.name(), inside);
        }
    }
    return {};
}

void CHelpTopicView::keyPressEvent(QKeyEvent* pEvent)
{
    const bool alt = pEvent->modifiers() == Qt::AltModifier;
    // These keys must not reach the base class, which moves its own history on Alt+Left and
    // Alt+Right.
    if ((pEvent->key() == Qt::Key_Backspace && pEvent->modifiers() == Qt::NoModifier) ||
        (pEvent->key() == Qt::Key_Left && alt)) {
        emit BackRequested();
        return;
    }
    if (pEvent->key() == Qt::Key_Right && alt) {
        emit ForwardRequested();
        return;
    }
    QTextBrowser::keyPressEvent(pEvent);
}

void CHelpTopicView::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The base class goes first, as it sets the cursor for text links and could undo the hand set
    // here.
    QTextBrowser::mouseMoveEvent(pEvent);
    if (!HotspotAt(pEvent->position().toPoint()).isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
}

void CHelpTopicView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        const QUrl link = HotspotAt(pEvent->position().toPoint());
        if (!link.isEmpty()) {
            emit anchorClicked(link);
            return;
        }
    }
    QTextBrowser::mouseReleaseEvent(pEvent);
}
