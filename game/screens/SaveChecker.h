#pragma once
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/screens/UiEvents.h"

namespace zuno {

// Decides the first view of the game scene, once, as it starts: straight into play on a first
// launch or when a run can be resumed, else the main menu.
class SaveChecker : public Component {
 public:
  static constexpr std::string_view geOnSaveExists = uiflow::geOnSaveExists;
  static constexpr std::string_view geOnNoSave = uiflow::geOnNoSave;
  static constexpr std::string_view geOnFirstLaunch = uiflow::geOnFirstLaunch;

  void Start() override;
  void Decide();

 private:
  Routine DecideNextFrame();
  void EnterGameplay(std::string_view eventName);
};

}  // namespace zuno
