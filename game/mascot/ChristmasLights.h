#pragma once
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/services/CalendarTime.h"

namespace zuno {

class Renderer;

// A string of lights over the festive season (December and 1 to 6 January, by the server's
// date, else the device's): the unlit string shows for the whole season and the lit layer over
// it blinks.
class ChristmasLights : public Component {
 public:
  GameObject* christmasLightsOff = nullptr;
  Renderer* christmasLightsOn = nullptr;
  float delayAnimationValue = 0.25f;

  static bool IsFestiveSeason(const CalendarTime& date);

  void Start() override;
  void OnDestroy() override;
  void EvaluateServerTime(const CalendarTime& date);

  bool lit() const;
  bool blinking() const { return blink_.IsActive(); }

 private:
  void StartLights();
  Sequence blink_;
};

}  // namespace zuno
