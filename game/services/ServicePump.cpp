#include "game/services/ServicePump.h"

#include <algorithm>

#include "engine/Time.h"

namespace zuno {

namespace {
std::vector<PolledService*>& Registry() {
  static std::vector<PolledService*> registry;
  return registry;
}
}  // namespace

PolledService::PolledService() { Registry().push_back(this); }

PolledService::~PolledService() { std::erase(Registry(), this); }

void PolledService::PollAll(double seconds) {
  // By index, without a copy (this runs every frame): a provider made during a poll waits for the
  // next one, and one removed before its turn is skipped.
  auto& registry = Registry();
  const size_t count = registry.size();
  for (size_t i = 0; i < count && i < registry.size(); ++i) registry[i]->Poll(seconds);
}

size_t PolledService::Count() { return Registry().size(); }

void ServicePump::Update() { PolledService::PollAll(Time::unscaledDeltaTime()); }

}  // namespace zuno
