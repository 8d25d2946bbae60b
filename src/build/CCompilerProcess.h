#pragma once

// The compiler of the build in progress, as the build record holds it.

class CCompilerProcess
{
public:
    virtual ~CCompilerProcess() = default;
    // Ends the compiler and its children; the build's flags are set before this.
    virtual void Terminate() = 0;
};
