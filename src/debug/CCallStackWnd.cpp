#include "CCallStackWnd.h"

CCallStackWnd::CCallStackWnd(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("Call Stack"));
    setAccessibleName(QStringLiteral("Call Stack"));
    setHeaderLabels({QStringLiteral("Method"), QStringLiteral("Line")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* pItem) {
        const int nIndex = indexOfTopLevelItem(pItem);
        if (nIndex >= 0 && nIndex < int(m_frames.size()))
            emit FrameChosen(m_frames[std::size_t(nIndex)]);
    });
    connect(this, &QTreeWidget::itemActivated, this, &QTreeWidget::itemClicked);
}

void CCallStackWnd::ShowFrames(const std::vector<DebugFrame>& frames)
{
    m_frames = frames;
    clear();
    for (const DebugFrame& frame : frames) {
        auto* pItem = new QTreeWidgetItem(this);
        pItem->setText(0, frame.className + u'.' + frame.method);
        pItem->setText(1, frame.source.isEmpty() ? QStringLiteral("(no source)")
                                                 : frame.source.section(u'/', -1) + u':' +
                                                       QString::number(frame.nLine));
    }
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}
