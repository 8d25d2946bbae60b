#pragma once

// The main window as the output pane sees it: where a message's source is opened, the
// status bar, and the frame whose menu the pane's context menu is. The pane works
// without one (benchmarks, tests of the pane alone): then nothing is opened or shown.

#include "MessageRecord.h"

#include <QString>

class CDravoltView;
class CMDIFrameWnd;

class IOutputHost
{
public:
    virtual ~IOutputHost() = default;

    // The editor of the source that a message names, opened when it is not open; null
    // when there is none.
    virtual CDravoltView* OpenMessageFile(const MessageRecord& message) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetLineColumn(int nLine, int nColumn) = 0;
    virtual CMDIFrameWnd* Frame() = 0;
};
