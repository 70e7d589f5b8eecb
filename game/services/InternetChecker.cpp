#include "game/services/InternetChecker.h"

#include "game/services/Services.h"

namespace zuno {
namespace {
// The last probe's answer: -1 while it is out, then 1 or 0. Kept for the program's life, so that
// an answer that comes after the checker has gone writes nothing freed, and the callback carries
// nothing (a probe every few seconds takes no memory). One checker probes at a time.
int g_probeAnswer = -1;
}  // namespace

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
      g_probeAnswer = -1;
      ++probes_;
      services->connectivity().Probe([](bool ok) { g_probeAnswer = ok ? 1 : 0; });
      while (g_probeAnswer < 0) co_await Yielders::NextFrame();
      hasInternetConnection_ = g_probeAnswer == 1;
    }
    co_await Yielders::Seconds(kPeriodSeconds);
  }
}

}  // namespace zuno
