#pragma once

// What a project's settings add to the run of its main class, for every way it is run
// (a terminal window, the Console, the debugger).

#include "CJavaToolchain.h"

#include <optional>

class CProjectSettings;

// The settings' libraries, options of java, arguments and working folder; nothing, with
// the line that says why in error, when they cannot be used (an option or an argument
// quoted wrongly, an environment line that names no variable, a folder that is gone).
std::optional<JavaRunSettings> ProjectRunSettings(const CProjectSettings& settings, QString& error);
