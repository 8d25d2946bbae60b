#pragma once

// The record of the build in progress, one object for the whole process. The worker
// thread that waits for the compiler reads the flags that others set before they end
// the compiler, so those are atomic.

#include "framework/CStringList.h"

#include <atomic>
#include <cstdint>

class QObject;
class CRedirectFile;
class CCompileJob;

struct BuildState {
    CRedirectFile* m_pRedirectFile = nullptr;
    CCompileJob* m_hProcess = nullptr;
    std::atomic<bool> m_bBuilding{false};
    bool m_bRedirected = false;
    std::atomic<bool> m_bUserAbort{false};
    std::atomic<bool> m_bCloseRequested{false};
    std::atomic<QObject*> m_hWndNotify{nullptr};
    POSITION m_posNextFile;
    // The generation of the file list that m_posNextFile belongs to.
    std::uint64_t m_nFileListGeneration = 0;
    // The worker saw the close request and posts WM_CLOSE after its WM_BUILD_FINISHED.
    std::atomic<bool> m_bClosePosted{false};

    // All fields back to zero.
    void Reset();
};

extern BuildState g_buildState;

// Whether a compile or a Rebuild All is in progress: what other parts of the system ask
// (most build, run and project commands wait for its end).
inline bool IsBuilding()
{
    return g_buildState.m_bBuilding;
}
