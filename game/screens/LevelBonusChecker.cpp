#include "game/screens/LevelBonusChecker.h"

#include <string>

#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/PlayStats.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/ScreenText.h"

namespace zuno {
namespace {

int StoredInt(const char* key) {
  const std::string k(key);
  if (!DataSerializer::HasKey(k)) return 0;
  return DataSerializer::Load<int32_t>(k).value_or(0);
}

}  // namespace

void LevelBonusChecker::Start() {
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onNewRowReady.Listen([this] { CheckNewLevelRecord(); }));
}

int LevelBonusChecker::GetLevelRecord() { return StoredInt(LEVEL_RECORD_KEY); }

int LevelBonusChecker::GetPreviousLevelBonus() { return StoredInt(PREVIOUS_LEVEL_BONUS_KEY); }

void LevelBonusChecker::CheckNewLevelRecord() {
  if (!LevelBuilder::Instance) return;
  const int record = GetLevelRecord();
  const int row = LevelBuilder::Instance->currentRow;
  if (record >= row) return;
  DataSerializer::Save(LEVEL_RECORD_KEY, int32_t{row});
  CheckBonus(row - 1);
}

void LevelBonusChecker::CheckBonus(int newLevel) {
  if (newLevel - GetPreviousLevelBonus() <= 9) return;
  DataSerializer::Save(PREVIOUS_LEVEL_BONUS_KEY, int32_t{newLevel});
  ++PlayStats::Get().bonusLevelsPaid;
  if (GameHandler* game = GameHandler::Required()) game->AddSessionStars(bonusStars);
  PlayBonusAnimation();
}

void LevelBonusChecker::PlayBonusAnimation() {
  const int before = PlayerPrefsManager::GetPlayerStarStock();
  PlayerPrefsManager::IncreasePlayerStarStock(bonusStars);
  if (!starPathOrigin || !starPathDestination || !starsLabelTransform) return;
  const int n = static_cast<int>(stars.size());
  for (int i = 0; i < n; ++i) {
    if (!stars[static_cast<size_t>(i)]) continue;
    stars[static_cast<size_t>(i)]->SetAnimationAndPlay(
        *starPathOrigin, *starPathDestination, *starsLabelTransform, starsLabelText, starsMaxScale,
        flyAnimationDuration, StarStockText(before + i + 1), flyAnimationDuration / 3.f * static_cast<float>(i),
        i >= n - 1, nullptr);
  }
}

}  // namespace zuno
