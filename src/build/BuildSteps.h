#pragma once

// What every compile shares: the worker that waits for the compiler, the wait results
// of WM_BUILD_FINISHED, and how a tool's output becomes text.

#include "framework/CStringList.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

struct BuildState;

// The wait results of WM_BUILD_FINISHED: the compiler ended by itself; it was stopped
// (also the exit code it is ended with); the wait timed out.
constexpr WPARAM kWaitEnded = 0;
constexpr WPARAM kBuildStoppedResult = 101;
constexpr WPARAM kWaitTimedOut = 258;

// Where a Rebuild All goes on after this compile; null for a Compile of one file.
struct NextFile {
    POSITION pos;
    std::uint64_t nGeneration = 0;
};

// The worker thread: waits for the compiler of *pState, then posts WM_BUILD_FINISHED
// (and WM_CLOSE when closing was requested) to the window to notify. Returns 0.
UINT WaitForBuildProc(BuildState* pState);

// The beep at the end of a build; tests count beeps by replacing it.
extern void (*g_pfnBuildBeep)();

// A tool's output as text: UTF-8 when it is valid UTF-8, Latin-1 otherwise.
QString DecodeToolOutput(const QByteArray& bytes);
