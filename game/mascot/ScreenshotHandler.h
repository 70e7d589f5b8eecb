#pragma once
#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "game/core/Instances.h"

namespace zuno {

class UILabel;

// Saves the screen as it is drawn (the new-skin popup over the view) as a PNG in the user's
// pictures folder, and says where in a short toast.
class ScreenshotHandler : public Component, public GuardedInstance<ScreenshotHandler> {
 public:
  UILabel* lbl_toast = nullptr;  // scene reference; hidden until a picture is saved
  std::filesystem::path folder;  // empty: the desktop's pictures folder
  std::string fileStem = "zuno";
  float toastSeconds = 2.5f;

  void Awake() override;
  void OnDisable() override;
  // Its popup has begun to close: the next popup's handler may register.
  void Leave() { UnregisterInstance(this); }
  void OnDestroy() override;

  void ShareScreenshot();
  Routine SaveScreenshotRoutine();
  // The last picture written (empty before one is).
  const std::filesystem::path& lastSaved() const { return lastSaved_; }

 private:
  Routine HideToast();
  std::filesystem::path lastSaved_;
  RoutineHandle toastRoutine_{};
};

}  // namespace zuno
