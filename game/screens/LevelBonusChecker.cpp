/*
 * Saves a new level record as rows arrive and pays a star bonus each time the record has moved far
 * enough past the last bonus. A new row leads to CheckNewLevelRecord, then CheckBonus, then
 * PlayBonusAnimation, which pays the stock as well as starting the caption and the star flight.
 * The record and the level of the last bonus are kept in the save, so progress towards a bonus
 * carries over between runs.
 */
#include "game/screens/LevelBonusChecker.h"

#include <algorithm>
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

// Fallback and limits come from the key's own declaration, so the bounds of a stored value are
// changed there and not at the readers.
int StoredInt(const std::string& key, const StoredKey<int32_t>& declared) {
  return DataSerializer::LoadInt(key, declared.fallback, declared.range.min, declared.range.max);
}

}  // namespace

void LevelBonusChecker::Start() {
  flightText_.reserve(kFlightTextRoom);
  captionWord_.reserve(kFlightTextRoom * 2);
  captionText_.reserve(kFlightTextRoom * 3);
  // The handlers use game_, builder_ and the path references without null checks; they rely on
  // this subscription being made only after the links resolve.
  if (ResolveLinks()) WhileEnabled(builder_->onNewRowReady.Listen([this] { CheckNewLevelRecord(); }));
}

void LevelBonusChecker::DeclareLinks(Links& links) {
  links.Single("LevelBonusChecker.game", game_);
  links.Single("LevelBonusChecker.builder", builder_);
  links.Reference("LevelBonusChecker.starPathOrigin", starPathOrigin);
  links.Reference("LevelBonusChecker.starPathDestination", starPathDestination);
  links.Reference("LevelBonusChecker.starsLabelTransform", starsLabelTransform);
  links.Reference("LevelBonusChecker.starsLabelText", starsLabelText);
  links.Rule(
      "LevelBonusChecker.stars",
      [this] {
        // PlayBonusAnimation dereferences each entry and counts the label up by one per star, so
        // the list must be free of nulls and exactly as long as the bonus.
        return static_cast<int>(stars.size()) == bonusStars &&
               std::none_of(stars.begin(), stars.end(), [](const LevelBonusStar* s) { return s == nullptr; });
      },
      [this] {
        // Breaks the rule on purpose by emptying the last slot, and returns the function that
        // restores it. The list must not be empty here.
        LevelBonusStar* kept = stars.back();
        stars.back() = nullptr;
        return std::function<void()>([this, kept] { stars.back() = kept; });
      });
}

int LevelBonusChecker::GetLevelRecord() { return StoredInt(RecordKey(), keys::BonusLevelRecord); }

int LevelBonusChecker::GetPreviousLevelBonus() { return StoredInt(PreviousBonusKey(), keys::PreviousLevelBonus); }

void LevelBonusChecker::CheckNewLevelRecord() {
  const int record = GetLevelRecord();
  const int row = builder_->currentRow;
  // An equal row returns too, so a row counts once. With a record of 20, row 20 stops here; row 21
  // stores 21 and has level 20 checked for a bonus.
  if (record >= row) return;
  // The record, the bonus mark, the run's stars and the stock: one action.
  PlayerAction newRecord;
  DataSerializer::Save(RecordKey(), int32_t{row});
  CheckBonus(row - 1);
}

void LevelBonusChecker::CheckBonus(int newLevel) {
  // Pays from a gap of ten levels: with the last bonus at 20, level 29 returns and level 30 pays.
  // The mark then moves to the level reached, so a bonus paid at 34 puts the next at 44.
  if (newLevel - GetPreviousLevelBonus() <= 9) return;
  DataSerializer::Save(PreviousBonusKey(), int32_t{newLevel});
  ++PlayStats::Get().bonusLevelsPaid;
  // Adds to the run's own count; the saved stock is paid separately in PlayBonusAnimation.
  game_->AddSessionStars(bonusStars);
  PlayBonusAnimation();
}

void LevelBonusChecker::ShowBonusCaption() {
  if (!lbl_bonus) return;  // the caption is optional
  captionWord_.clear();
  if (LocalizationManager::Instance)
    LocalizationManager::Instance->GetTextInto(captionWord_, LocalizationManager::LEVEL_BONUS);
  captionText_.assign(captionWord_);
  captionText_.append("  +");
  StarStockTextInto(flightText_, bonusStars);
  captionText_.append(flightText_);
  lbl_bonus->SetText(std::string_view(captionText_));
  lbl_bonus->SetColor(lbl_bonus->color().WithAlpha(0.f));
  // Stops a caption still running from the previous bonus, whose closing callback would otherwise
  // blank the new text.
  captionTween_.Kill();
  // The fades take 0.2 s and 0.4 s, and the pause fills the rest, so the whole lasts
  // kBonusCaptionSeconds: a value of 2 would hold for 1.4 s. It must not be below 0.6.
  captionTween_ = Tweens::Sequence()
                      .Append(Tweens::Fade(*lbl_bonus, 1.f, 0.2f))
                      .AppendInterval(kBonusCaptionSeconds - 0.6f)
                      .Append(Tweens::Fade(*lbl_bonus, 0.f, 0.4f))
                      .AppendCallback([label = lbl_bonus] { label->SetText(std::string_view()); })
                      .SetTarget(&lbl_bonus->gameObject());
}

void LevelBonusChecker::PlayBonusAnimation() {
  // Read before the payment because the flight counts up from the old stock: from 50, the stars
  // carry 51, 52 and so on. Read afterwards, the bonus would be counted twice on the label.
  const int before = PlayerPrefsManager::GetPlayerStarStock();
  PlayerAction::PayStars(bonusStars);
  ShowBonusCaption();
  const int n = static_cast<int>(stars.size());
  for (int i = 0; i < n; ++i) {
    // flightText_ also served the caption just built, which has already copied it, so it is free
    // to be rewritten for each star.
    StarStockTextInto(flightText_, before + i + 1);  // the star keeps its own copy
    stars[static_cast<size_t>(i)]->SetAnimationAndPlay(
        *starPathOrigin, *starPathDestination, *starsLabelTransform, starsLabelText, starsMaxScale,
        flyAnimationDuration, flightText_, flyAnimationDuration / 3.f * static_cast<float>(i), i >= n - 1, nullptr);
  }
}

}  // namespace zuno
