#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/render/Sprite.h"

namespace zuno {

class SpineHandler;
class UIButton;
class UIImage;
class UILabel;

// One item of the skin store: the skin (or its locked look), the lock, the select button.
class SkinProduct : public Component {
 public:
  // Scene values.
  SpineHandler* spineHandler = nullptr;
  std::string unlockedSkin;
  std::string lockedSkin;
  std::string accessory;
  GameObject* selectButtonGO = nullptr;
  UIButton* selectButton = nullptr;
  UIImage* img_button = nullptr;
  UIImage* img_locked = nullptr;
  UIImage* img_lockedHint = nullptr;  // a ring in the skin's colour round the silhouette, while locked
  SpritePtr spr_selected, spr_select;
  UILabel* lbl_select = nullptr;
  UILabel* lbl_selected = nullptr;
  int skinIndex = 0;

  void OnEnable() override;
  void OnDisable() override;

  void Init(int index, bool isUnlocked, bool isSelected);
  void GUI_ActivateSkin();
  void OnLanguageChanged();

  // Observation (tests, the headless player).
  bool IsUnlockedShown() const { return unlockedShown_; }
  bool IsSelectedShown() const { return selectedShown_; }

 private:
  SubscriptionToken languageToken_ = 0;
  bool unlockedShown_ = false, selectedShown_ = false;
};

}  // namespace zuno
