#pragma once

// The Call Stack pane: the frames of the stopped thread, the innermost first; a click
// on a frame shows its line and its variables.

#include "DebugTypes.h"

#include <QTreeWidget>

class CCallStackWnd : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CCallStackWnd(QWidget* parent = nullptr);
    void ShowFrames(const std::vector<DebugFrame>& frames);
    const std::vector<DebugFrame>& Frames() const { return m_frames; }

signals:
    void FrameChosen(const DebugFrame& frame);

private:
    std::vector<DebugFrame> m_frames;
};
