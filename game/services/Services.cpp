/*
 * Keeps a chain of provider sets: construction makes the new one current and remembers the one
 * before, destruction puts that back, so sets must be destroyed in reverse order.
 */
#include "game/services/Services.h"

namespace zuno {
namespace {
Services* g_current = nullptr;
}

Services::Services()
    : advertising_(std::make_unique<FakeAdvertising>()),
      analytics_(std::make_unique<FakeAnalytics>()),
      consent_(std::make_unique<FakeConsentDialog>()),
      serverClock_(std::make_unique<FakeServerClock>()),
      connectivity_(std::make_unique<FakeConnectivity>()),
      previous_(g_current) {
  g_current = this;
}

Services::~Services() { g_current = previous_; }

Services* Services::Current() { return g_current; }

}  // namespace zuno
