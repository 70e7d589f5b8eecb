#include "game/save/PlayerAction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"

namespace zuno {
namespace {

const std::string& GrantedKey() {
  static const std::string key(keys::RewardStarsGranted.name);
  return key;
}

int32_t Granted() {
  const auto& k = keys::RewardStarsGranted;
  return DataSerializer::LoadInt(GrantedKey(), k.fallback, k.range.min, k.range.max);
}

}  // namespace

void PlayerAction::PayStars(int stars) {
  if (stars <= 0) return;
  PlayerAction unit;  // joins the caller's action
  // A save file that was erased or set aside must not make stars paid before look unpaid.
  const int64_t base = std::max<int64_t>(Granted(), PlayerPrefsManager::GetRewardStarsPaid());
  const auto total = static_cast<int32_t>(std::min<int64_t>(base + stars, std::numeric_limits<int32_t>::max()));
  DataSerializer::Save(GrantedKey(), total);
  PlayerPrefsManager::SetRewardStarsPaid(total);
  PlayerPrefsManager::IncreasePlayerStarStock(stars);
}

void PlayerAction::SettleRewards() {
  const int32_t granted = Granted();
  if (granted == 0) return;  // no reward ever: the preference store is not even opened
  // A preference store that was set aside as damaged starts with nothing paid: the rewards of
  // the save file are paid into its fresh stock again.
  const int32_t paid = PlayerPrefsManager::GetRewardStarsPaid();
  if (granted <= paid) return;
  PlayerPrefs::Batch oneCommit;
  PlayerPrefsManager::SetRewardStarsPaid(granted);
  PlayerPrefsManager::IncreasePlayerStarStock(granted - paid);
  Log::Info(std::to_string(granted - paid) + " stars earned before the game last stopped are paid now");
}

}  // namespace zuno
