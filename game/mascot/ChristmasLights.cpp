/*
 * Asks the time service for the date once at start, then either hides both light objects or shows
 * them and toggles the lit layer with an endless tween that runs until the component is destroyed.
 */
#include "game/mascot/ChristmasLights.h"

#include "engine/render/Renderer.h"
#include "game/services/ServerTimeHandler.h"

namespace zuno {

bool ChristmasLights::IsFestiveSeason(const CalendarTime& date) {
  return date.month == 12 || (date.month == 1 && date.day <= 6);
}

void ChristmasLights::Start() {
  // The objects keep their scene state until the answer arrives.
  if (ServerTimeHandler* time = ServerTimeHandler::Instance)
    time->GetServerTime([this](const CalendarTime& date) { EvaluateServerTime(date); });
}

void ChristmasLights::OnDestroy() { blink_.Kill(); }

void ChristmasLights::EvaluateServerTime(const CalendarTime& date) {
  if (IsFestiveSeason(date)) {
    StartLights();
    return;
  }
  if (christmasLightsOff) christmasLightsOff->SetActive(false);
  if (christmasLightsOn) christmasLightsOn->SetEnabled(false);
}

void ChristmasLights::StartLights() {
  if (christmasLightsOff) christmasLightsOff->SetActive(true);
  if (christmasLightsOn) christmasLightsOn->SetEnabled(true);
  // Ending the earlier sequence first keeps a second evaluation from leaving two toggles at work
  // on the same layer.
  blink_.Kill();
  // Each pass waits one interval and flips the layer, so a full on and off cycle takes two: 0.5
  // with the default delay of 0.25.
  blink_ = Tweens::Sequence().AppendInterval(delayAnimationValue).SetLoops(-1).OnStepComplete([this] {
    if (christmasLightsOn) christmasLightsOn->SetEnabled(!christmasLightsOn->enabled());
  });
}

bool ChristmasLights::lit() const {
  return christmasLightsOn && christmasLightsOn->enabled() && christmasLightsOn->gameObject().activeInHierarchy();
}

}  // namespace zuno
