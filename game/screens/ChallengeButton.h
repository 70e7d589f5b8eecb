#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Sprite.h"
#include "game/save/ChallengeEntry.h"
#include "game/screens/UiEvents.h"

namespace zuno {

class UIButton;
class UIImage;
class UILabel;

// One challenge of the catalogue: its number, its lock and its best star score. Pressing it
// opens an unlocked challenge, offers the advert unlock of an unlockable one, and does nothing
// for a locked one.
class ChallengeButton : public Component {
 public:
  static constexpr std::string_view geOnLoadLevel = uiflow::geOnLoadLevel;

  // Scene references.
  UILabel* lbl_index = nullptr;
  GameObject* lockContainer = nullptr;
  UIImage* img_Lock = nullptr;
  SpritePtr sprLocked;
  SpritePtr sprUnlockable;
  // The advert's mark beside the lock of a challenge that an advert can unlock.
  GameObject* advertCue = nullptr;
  GameObject* starsContainer = nullptr;
  std::vector<GameObject*> activeStars;
  // The button's own control: an advert unlock that cannot be shown must not look pressable.
  UIButton* button = nullptr;

  ChallengeEntry challenge{};

  void Setup(const ChallengeEntry& entry);
  // Follows whether an advert can be shown: the advert unlock looks pressable only then.
  void LateUpdate() override;
  void UpdateChallengeStars();
  void GUI_OpenChallenge();
  // The "UnlockChallenge" advert has paid out.
  void OnUnlockRewarded();
  // Whether pressing does anything now.
  bool CanOpen() const;
};

}  // namespace zuno
