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
  // A poll may create or destroy providers: poll a snapshot of those still registered.
  const std::vector<PolledService*> snapshot = Registry();
  for (PolledService* s : snapshot)
    if (std::find(Registry().begin(), Registry().end(), s) != Registry().end()) s->Poll(seconds);
}

size_t PolledService::Count() { return Registry().size(); }

void ServicePump::Update() { PolledService::PollAll(Time::unscaledDeltaTime()); }

}  // namespace zuno
