#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"

namespace zuno {

class ParticleBurst;
class SpineHandler;
class UILabel;

// The popup that shows a skin just won, with a celebration and a share button.
class NewSkinPopupHandler : public Component, public GuardedInstance<NewSkinPopupHandler> {
 public:
  std::vector<ParticleBurst*> particles;
  SpineHandler* spineHandler = nullptr;
  std::vector<std::string> availableSkins;  // 20 skins, then the accessory
  UILabel* lblSkinName = nullptr;
  std::vector<GameObject*> buttons;

  void Awake() override;
  void OnDisable() override;
  // The popup has begun to close: the next one may register while this one fades out.
  void Leave() { UnregisterInstance(this); }
  void OnDestroy() override;

  void SetSkin();
  void ShowHideButtons(bool show);
  void GUI_ClosePopup();
  void GUI_TakeScreenshot();
  void ANIM_OnNewSkinUnlocked();
  void Button_PlayFirstParticleSystem();

  // The name shown for a skin: its text in the language files, else the name itself.
  static std::string ShownName(const std::string& skinName);
};

}  // namespace zuno
