#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

// One link a manager cannot work without, as the manager states it.
struct RequiredLink {
  std::string_view name;  // "GameHandler.gameOverAlert"
  bool present;
};

// The one door to the collaborators the scene must have. A missing one is a wiring fault, not
// a case to handle: it is logged once per name as "[Wiring] X missing" and, in test builds
// (ZUNO_WIRING_ABORTS), the program stops there, so no test passes over it. Release builds
// log it and go on without the call.
class Wiring {
 public:
  static void ReportMissing(std::string_view name);

  template <typename T>
  static T* Need(T* link, std::string_view name) {
    if (!link) ReportMissing(name);
    return link;
  }

  // The names of the links that are not present.
  static std::vector<std::string> Missing(const std::vector<RequiredLink>& links);
  // Reports every missing link; true when all are present.
  static bool Check(const std::vector<RequiredLink>& links);
};

}  // namespace zuno
