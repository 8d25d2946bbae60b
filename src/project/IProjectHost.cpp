#include "IProjectHost.h"

namespace
{
IProjectHost* g_pProjectHost = nullptr;
} // namespace

void SetProjectHost(IProjectHost* pHost)
{
    g_pProjectHost = pHost;
}

IProjectHost* ProjectHost()
{
    return g_pProjectHost;
}

bool ProjectBuildRunning()
{
    return g_pProjectHost && g_pProjectHost->IsBuilding();
}
