#pragma once

// The Call Stack pane: the stopped program's threads to choose from (the one that
// stopped first chosen), and the chosen thread's frames, the innermost first; a click on
// a frame shows its line and its variables.

#include "DebugTypes.h"

#include <QWidget>

class QComboBox;
class QTreeWidget;

class CCallStackWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CCallStackWnd(QWidget* parent = nullptr);
    // A new stop: its threads and the stopped thread's frames.
    void ShowStop(const std::vector<DebugThread>& threads, qint64 nThread,
                  const std::vector<DebugFrame>& frames);
    // The threads to choose from, nThread chosen.
    void ShowThreads(const std::vector<DebugThread>& threads, qint64 nThread);
    // The frames of the thread chosen.
    void ShowFrames(const std::vector<DebugFrame>& frames);
    // Nothing stopped: empty.
    void Clear();
    const std::vector<DebugFrame>& Frames() const { return m_frames; }
    const std::vector<DebugThread>& Threads() const { return m_threads; }

    QComboBox* ThreadList() const { return m_pThreadList; }
    QTreeWidget* FrameList() const { return m_pFrameList; }

signals:
    void FrameChosen(const DebugFrame& frame);
    void ThreadChosen(qint64 nThread);

private:
    QComboBox* m_pThreadList;
    QTreeWidget* m_pFrameList;
    std::vector<DebugThread> m_threads;
    std::vector<DebugFrame> m_frames;
};
