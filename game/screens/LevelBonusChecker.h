#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "engine/tween/Tween.h"
#include "game/core/Singleton.h"
#include "game/core/Wiring.h"
#include "game/save/StoredKeys.h"

namespace zuno {

class GameHandler;
class LevelBonusStar;
class LevelBuilder;
class UILabel;

// Pays 10 stars each time a new best level lies at least 10 levels beyond the last bonus, and
// flies its star icons from the board to the star counter.
class LevelBonusChecker : public Singleton<LevelBonusChecker>, public Linked {
 public:
  static constexpr int bonusStars = 10;
  static constexpr const char* LEVEL_RECORD_KEY = keys::BonusLevelRecord.name.data();
  static constexpr const char* PREVIOUS_LEVEL_BONUS_KEY = keys::PreviousLevelBonus.name.data();

  // Scene references.
  std::vector<LevelBonusStar*> stars;
  Transform* starPathOrigin = nullptr;
  Transform* starPathDestination = nullptr;
  Transform* starsLabelTransform = nullptr;
  glm::vec3 starsMaxScale{1.3f, 1.3f, 1.f};
  UILabel* starsLabelText = nullptr;
  float flyAnimationDuration = 0.25f;
  // Says what the flying stars are ("Level bonus! +10 ★") where they start (scene value,
  // optional): a stock that jumps by ten has its reason in sight.
  UILabel* lbl_bonus = nullptr;
  static constexpr float kBonusCaptionSeconds = 1.6f;

  void Start() override;
  void DeclareLinks(Links& links) override;

  // The save file's record: one more than the best level built; 0 when absent.
  static int GetLevelRecord();
  static int GetPreviousLevelBonus();
  void CheckNewLevelRecord();

 private:
  GameHandler* game_ = nullptr;
  LevelBuilder* builder_ = nullptr;
  void CheckBonus(int newLevel);
  void PlayBonusAnimation();

  void ShowBonusCaption();

  std::string flightText_;  // each flying star's stock text in turn (the star copies it)
  std::string captionWord_, captionText_;
  Sequence captionTween_{};
  static constexpr size_t kFlightTextRoom = 32;
};

}  // namespace zuno
