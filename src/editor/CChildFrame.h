#pragma once

// The frame around an editor in the editor area.

#include "framework/CMDIChildWnd.h"

class CChildFrame : public CMDIChildWnd
{
    Q_OBJECT
public:
    CChildFrame();

protected:
    void OnSize() override;
};
