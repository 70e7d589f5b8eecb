#include "game/screens/LevelBonusChecker.h"

#include <string>

#include "engine/tween/TweenManager.h"
#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerAction.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"

namespace zuno {
namespace {

// The keys as the save file takes them, made once: both are too long to be made in place, and
// the record is read at every new row.
const std::string& RecordKey() {
  static const std::string key(LevelBonusChecker::LEVEL_RECORD_KEY);
  return key;
}
const std::string& PreviousBonusKey() {
  static const std::string key(LevelBonusChecker::PREVIOUS_LEVEL_BONUS_KEY);
  return key;
}

int StoredInt(const std::string& key, const StoredKey<int32_t>& declared) {
  return DataSerializer::LoadInt(key, declared.fallback, declared.range.min, declared.range.max);
}

}  // namespace

void LevelBonusChecker::Start() {
  flightText_.reserve(kFlightTextRoom);
  captionWord_.reserve(kFlightTextRoom * 2);
  captionText_.reserve(kFlightTextRoom * 3);
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onNewRowReady.Listen([this] { CheckNewLevelRecord(); }));
}

int LevelBonusChecker::GetLevelRecord() { return StoredInt(RecordKey(), keys::BonusLevelRecord); }

int LevelBonusChecker::GetPreviousLevelBonus() { return StoredInt(PreviousBonusKey(), keys::PreviousLevelBonus); }

void LevelBonusChecker::CheckNewLevelRecord() {
  if (!LevelBuilder::Instance) return;
  const int record = GetLevelRecord();
  const int row = LevelBuilder::Instance->currentRow;
  if (record >= row) return;
  // The record, the bonus mark, the run's stars and the stock: one action.
  PlayerAction newRecord;
  DataSerializer::Save(RecordKey(), int32_t{row});
  CheckBonus(row - 1);
}

void LevelBonusChecker::CheckBonus(int newLevel) {
  if (newLevel - GetPreviousLevelBonus() <= 9) return;
  DataSerializer::Save(PreviousBonusKey(), int32_t{newLevel});
  ++PlayStats::Get().bonusLevelsPaid;
  if (GameHandler* game = GameHandler::Required()) game->AddSessionStars(bonusStars);
  PlayBonusAnimation();
}

void LevelBonusChecker::ShowBonusCaption() {
  if (!lbl_bonus) return;
  captionWord_.clear();
  if (LocalizationManager::Instance)
    LocalizationManager::Instance->GetTextInto(captionWord_, LocalizationManager::LEVEL_BONUS);
  captionText_.assign(captionWord_);
  captionText_.append("  +");
  StarStockTextInto(flightText_, bonusStars);
  captionText_.append(flightText_);
  lbl_bonus->SetText(std::string_view(captionText_));
  lbl_bonus->SetColor(lbl_bonus->color().WithAlpha(0.f));
  captionTween_.Kill();
  captionTween_ = Tweens::Sequence()
                      .Append(Tweens::Fade(*lbl_bonus, 1.f, 0.2f))
                      .AppendInterval(kBonusCaptionSeconds - 0.6f)
                      .Append(Tweens::Fade(*lbl_bonus, 0.f, 0.4f))
                      .AppendCallback([label = lbl_bonus] { label->SetText(std::string_view()); })
                      .SetTarget(&lbl_bonus->gameObject());
}

void LevelBonusChecker::PlayBonusAnimation() {
  const int before = PlayerPrefsManager::GetPlayerStarStock();
  PlayerAction::PayStars(bonusStars);
  ShowBonusCaption();
  if (!starPathOrigin || !starPathDestination || !starsLabelTransform) return;
  const int n = static_cast<int>(stars.size());
  for (int i = 0; i < n; ++i) {
    if (!stars[static_cast<size_t>(i)]) continue;
    StarStockTextInto(flightText_, before + i + 1);  // the star keeps its own copy
    stars[static_cast<size_t>(i)]->SetAnimationAndPlay(
        *starPathOrigin, *starPathDestination, *starsLabelTransform, starsLabelText, starsMaxScale,
        flyAnimationDuration, flightText_, flyAnimationDuration / 3.f * static_cast<float>(i), i >= n - 1, nullptr);
  }
}

}  // namespace zuno
