#pragma once
#include "app/CommandLine.h"

namespace zuno::app {

// Runs the game as the options say; returns the process exit code.
int RunProgram(const Options& options);

}  // namespace zuno::app
