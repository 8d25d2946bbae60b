#pragma once

// The steps that every compile shares, for the Compile of one file and for each file of
// a Rebuild All: the redirect file, the compiler's start, the worker that waits for it,
// and what the end of a build does.

#include "framework/CStringList.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

struct BuildState;

// The wait result with which a stopped compile is reported, and the exit code it is
// ended with.
constexpr WPARAM kBuildStoppedResult = 101;

// The program that compiles a source.
extern const char* const kCompilerProgram;

// Where a Rebuild All goes on after this compile; null for a Compile of one file.
struct NextFile {
    POSITION pos;
    std::uint64_t nGeneration = 0;
};

// Compiles the source at path with the compiler in its directory: makes the redirect
// file, empties and shows the output pane when bFreshPane, starts the compiler, fills
// g_buildState, appends the progress line with displayText and starts the worker.
// False (with its line in the output pane) when the compile could not be started.
bool StartCompile(const QString& path, const QString& displayText, const NextFile& next,
                  bool bFreshPane);

// The worker thread: waits for the compiler of *pState, then posts WM_BUILD_FINISHED
// (and WM_CLOSE when closing was requested) to the window to notify. Returns 0.
UINT WaitForBuildProc(BuildState* pState);

// After WM_BUILD_FINISHED: the compiler's process and its worker are gone.
void ReleaseCompiler();

// The build's end: m_bBuilding FALSE and the beep.
void EndBuild();

// The beep at the end of a build; tests count beeps by replacing it.
extern void (*g_pfnBuildBeep)();

// The output pane's text for a program of the development kit that cannot be started:
// string 104, then a line on how to get the program.
QString MissingToolMessage(const QString& program);

// A tool's output as text: UTF-8 when it is valid UTF-8, Latin-1 otherwise.
QString DecodeToolOutput(const QByteArray& bytes);
