#pragma once

// What the project's commands and its tree ask of the rest of the system: whether a
// build is in progress (the commands that change the project wait for its end). The
// main window answers.

class IProjectHost
{
public:
    virtual ~IProjectHost() = default;

    virtual bool IsBuilding() const = 0;
};

// The host the project asks; null when there is none.
void SetProjectHost(IProjectHost* pHost);
IProjectHost* ProjectHost();

// The host's answer; without a host no build runs.
bool ProjectBuildRunning();
