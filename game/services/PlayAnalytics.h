#pragma once
#include "engine/GameObject.h"
#include "game/core/Wiring.h"

namespace zuno {

class AnalyticsHandler;
class LevelBuilder;

// The analytics events of play: a level and a challenge started become events of the analytics
// handler (the loading scene's, or the game scene's own when it runs alone).
class PlayAnalytics : public Component, public Linked {
 public:
  void DeclareLinks(Links& links) override;
  void Start() override;

 private:
  AnalyticsHandler* analytics_ = nullptr;
  LevelBuilder* builder_ = nullptr;
};

}  // namespace zuno
