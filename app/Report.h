#pragma once
#include <nlohmann/json.hpp>

namespace zuno {
class Engine;
}

namespace zuno::app {

struct RunInfo {
  long frames = 0;
  double wallSeconds = 0.0;
  uint64_t seed = 1;
};

// One JSON object describing what can be observed of the game at the end of a run.
nlohmann::ordered_json BuildReport(Engine& engine, const RunInfo& run);

}  // namespace zuno::app
