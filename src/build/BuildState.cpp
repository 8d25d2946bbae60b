/*
 * Holds the one build record and its reset, which StartCompile runs before filling in each
 * compile.
 */
#include "BuildState.h"

BuildState g_buildState;

void BuildState::Reset()
{
    m_pRedirectFile = nullptr;
    m_hProcess = nullptr;
    m_bBuilding = false;
    m_bRedirected = false;
    m_bUserAbort = false;
    m_bCloseRequested = false;
    m_hWndNotify = nullptr;
    m_posNextFile = POSITION();
    m_nFileListGeneration = 0;
    m_bClosePosted = false;
}
