#include "game/services/InternetChecker.h"

#include <memory>

#include "game/services/Services.h"

namespace zuno {

void InternetChecker::Awake() { RegisterGuarded(this, gameObject(), true); }

void InternetChecker::Start() {
  if (Instance == this) StartCoroutine(CheckLoop());
}

void InternetChecker::OnDestroy() { UnregisterInstance(this); }

Routine InternetChecker::CheckLoop() {
  while (true) {
    Services* services = Services::Current();
    if (!services || !services->connectivity().IsNetworkReachable()) {
      hasInternetConnection_ = false;
    } else {
      // Shared with the callback: the probe may answer after this routine was stopped.
      auto answer = std::make_shared<int>(-1);
      ++probes_;
      services->connectivity().Probe([answer](bool ok) { *answer = ok ? 1 : 0; });
      while (*answer < 0) co_await Yielders::NextFrame();
      hasInternetConnection_ = *answer == 1;
    }
    co_await Yielders::Seconds(kPeriodSeconds);
  }
}

}  // namespace zuno
