/*
 * Parses the arguments after the program name and runs the program; if they don't parse, prints
 * the error and returns 2.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "engine/platform/Host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = zuno::app::ParseCommandLine(args);
  if (!parsed.options) {
    std::cerr << parsed.error << "\n";
    return 2;
  }
  return zuno::host::ProgramEnded(zuno::app::RunProgram(*parsed.options));
}
