#pragma once
#include <fstream>
#include <string>
#include <string_view>

namespace zuno::test {

// Whether a shared library whose file name contains `name` is mapped into this process (Linux;
// ctest runs each test in a process of its own, so a test sees what it opened itself).
inline bool LibraryMapped(std::string_view name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace zuno::test
