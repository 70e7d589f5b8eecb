#pragma once
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "game/core/Instances.h"

namespace zuno {

// Keeps an answer to whether the internet can be reached: a probe every 5 seconds for as long as
// the program runs. Survives scene changes; a later duplicate destroys itself.
class InternetChecker : public Component, public GuardedInstance<InternetChecker> {
 public:
  static constexpr float kPeriodSeconds = 5.f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool hasInternetConnection() const { return hasInternetConnection_; }
  int probes() const { return probes_; }

 private:
  Routine CheckLoop();
  bool hasInternetConnection_ = false;
  int probes_ = 0;
};

}  // namespace zuno
