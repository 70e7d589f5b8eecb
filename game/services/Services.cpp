/*
 * Fills every service slot with a fake at construction, so the accessors have an object to
 * dereference from the start, and finds the set through the current runtime.
 */
#include "game/services/Services.h"

#include "engine/Runtime.h"

namespace zuno {

Services::Services()
    : advertising_(std::make_unique<FakeAdvertising>()),
      analytics_(std::make_unique<FakeAnalytics>()),
      consent_(std::make_unique<FakeConsentDialog>()),
      serverClock_(std::make_unique<FakeServerClock>()),
      connectivity_(std::make_unique<FakeConnectivity>()) {}

Services::~Services() = default;

Services* Services::Current() {
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<Services>() : nullptr;
}

}  // namespace zuno
