#pragma once
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/GameConstants.h"
#include "game/save/ChallengeEntry.h"
#include "game/save/DataSerializer.h"

namespace zuno {

// The fallback of values that have none to give: the owner asks HasKey first.
struct NoValue {
  bool operator==(const NoValue&) const = default;
};

// Where a value is kept: the platform preference store (integers and strings) or the typed
// key-value save file.
enum class Store { Preferences, SaveFile };

// The whole numbers a stored integer may hold. A value outside was not written by the game (a
// damaged or edited store): a read gives the key's fallback instead, with one warning.
struct ValueRange {
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
  constexpr bool Holds(int64_t v) const { return v >= min && v <= max; }
};

// Levels are bounded so that the arithmetic on levels and ball counts stays far from overflow.
inline constexpr int32_t kMaxStoredLevel = 1'000'000;
inline constexpr ValueRange kAnyCount{0, std::numeric_limits<int32_t>::max()};
inline constexpr ValueRange kFlagRange{0, 1};

// One stored value: its key, its store, its type, what a read gives while it is absent and, for
// integers, the range a read accepts. Each key has one owner, the only class that reads and
// writes it; everyone else asks the owner.
template <typename T, typename Fallback = T>
struct StoredKey {
  using Value = T;
  std::string_view name;
  Store store;
  Fallback fallback;
  std::string_view owner;
  ValueRange range{};
};

// A family of keys made from a pattern ("{0}" is replaced), such as one per challenge.
template <typename T>
struct StoredKeyPattern {
  using Value = T;
  std::string_view pattern;
  Store store;
  T fallback;
  std::string_view owner;
  ValueRange range{};
  ValueRange numbers{};  // the values of {0} that name a key of the family
  std::string For(int n) const {
    std::string key;
    return Into(n, key);
  }
  // The key written into `out`, whose memory is reused: no allocation once it has held one.
  const std::string& Into(int n, std::string& out) const {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const size_t at = pattern.find("{0}");
    if (at == std::string_view::npos) return out.assign(pattern);
    out.assign(pattern, 0, at);
    out.append(digits, end);
    return out.append(pattern.substr(at + 3));
  }
};

// Every key the game stores, once. Keys of features still to come are declared too, with the
// owner that will keep them, so they are found here and not invented twice.
namespace keys {
using P = Store;
// clang-format off
// Preference store: player progress and settings.
inline constexpr StoredKey<int32_t>          LevelRecord       {"LEVEL_RECORD_KEY",       P::Preferences, 1, "PlayerPrefsManager", {1, kMaxStoredLevel}};
inline constexpr StoredKey<int32_t>          StarsStock        {"STARS_STOCK_KEY",        P::Preferences, 0, "PlayerPrefsManager", kAnyCount};
inline constexpr StoredKey<std::string_view> LevelSave         {"LEVEL_SAVE_KEY",         P::Preferences, "", "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          CurrentLevel      {"CURRENT_LEVEL_KEY",      P::Preferences, 1, "PlayerPrefsManager", {0, kMaxStoredLevel}};
inline constexpr StoredKey<int32_t>          BallCount         {"BALL_COUNT_KEY",         P::Preferences, 1, "PlayerPrefsManager", {1, kMaxStoredLevel + 1}};
inline constexpr StoredKey<int32_t>          CheckpointLevel   {"CHECKPOINT_LEVEL_KEY",   P::Preferences, 0, "PlayerPrefsManager", {0, kMaxStoredLevel}};
inline constexpr StoredKey<int32_t>          ContinueStock     {"CONTINUE_STOCK_KEY",     P::Preferences, 1, "PlayerPrefsManager", kFlagRange};
inline constexpr StoredKey<std::string_view> SkinArray         {"SKIN_ARRAY_SAVE_KEY",    P::Preferences, "1%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0", "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          SelectedSkin      {"SELECTED_SKIN_KEY",      P::Preferences, 0, "PlayerPrefsManager", {0, GameConstants::SkinCount - 1}};
inline constexpr StoredKey<int32_t>          GameOverCount     {"GAMEOVER_COUNT_KEY",     P::Preferences, 0, "PlayerPrefsManager", {0, 5}};
inline constexpr StoredKey<int32_t>          Language          {"LANGUAGE_KEY",           P::Preferences, 0, "PlayerPrefsManager", {0, 3}};
inline constexpr StoredKey<int32_t>          SelectedLanguage  {"SELECTED_LANGUAGE_KEY",  P::Preferences, 0, "PlayerPrefsManager", kFlagRange};
inline constexpr StoredKey<int32_t>          ShowedCoppa       {"SHOWED_COPPA_KEY",       P::Preferences, 0, "PlayerPrefsManager", kFlagRange};
inline constexpr StoredKey<int32_t>          ShowedGdpr        {"SHOWED_GDPR_KEY",        P::Preferences, 0, "PlayerPrefsManager", kFlagRange};
inline constexpr StoredKey<int32_t>          AudioEnabled      {"AUDIO_ENABLED_KEY",      P::Preferences, 1, "PlayerPrefsManager", kFlagRange};
// 1: no screen shake and no large motion (the player's choice in the settings).
inline constexpr StoredKey<int32_t>          ReduceMotion      {"REDUCE_MOTION_KEY",      P::Preferences, 0, "PlayerPrefsManager", kFlagRange};
inline constexpr StoredKey<int32_t>          UnderAge          {"AGE_GATE_UNDER_AGE_KEY", P::Preferences, 0, "AgeGateDialog", kFlagRange};
// The stars of rewards paid so far (see PlayerAction): the preference store's half of the ledger.
inline constexpr StoredKey<int32_t>          RewardStarsPaid   {"REWARD_STARS_PAID_KEY",  P::Preferences, 0, "PlayerPrefsManager", kAnyCount};
// 1: bricks in the high-contrast palette.
inline constexpr StoredKey<int32_t>          HighContrastBricks{"HIGH_CONTRAST_BRICKS_KEY", P::Preferences, 0, "PlayerPrefsManager", kFlagRange};
// "x y width height" of the window when the program last closed.
inline constexpr StoredKey<std::string_view> WindowPlacement   {"WINDOW_PLACEMENT_KEY",   P::Preferences, "", "WindowPlacementStore"};

// Key-value save file.
inline constexpr StoredKey<int32_t>          SessionStars      {"sessionStarsKey",          P::SaveFile, 0, "GameHandler", kAnyCount};
inline constexpr StoredKey<int32_t>          PreviousLevelBonus{"PREVIOUS_LEVEL_BONUS_KEY", P::SaveFile, 0, "LevelBonusChecker", {0, kMaxStoredLevel}};
// Not the preference of the same name: the level-bonus checker keeps its own best level.
inline constexpr StoredKey<int32_t>          BonusLevelRecord  {"LEVEL_RECORD_KEY",         P::SaveFile, 0, "LevelBonusChecker", {0, kMaxStoredLevel + 1}};
inline constexpr StoredKey<std::vector<ChallengeEntry>, NoValue> ChallengeEntries{"ChallengeEntries", P::SaveFile, {}, "ChallengeLoader"};
inline constexpr StoredKeyPattern<int32_t>   ChallengeStars    {"Challenge_{0}_Stars",      P::SaveFile, 0, "ChallengeHandler", {1, GameConstants::MaxStars}, {1, 120}};
inline constexpr StoredKey<bool>             FirstLaunch       {"First Launch",             P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             FirstStarTutorial {"First Star Tutorial",      P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             ChallengesExplained{"Challenges Explanation",  P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             FirstGachapon     {"First Gachapon",           P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<DateTime, NoValue> LastInterstitial{"LastInterstitialDatetimeKey", P::SaveFile, {}, "AdsHandler"};
inline constexpr StoredKey<bool>             NoAdsCheat        {"noAdsCheat",               P::SaveFile, false, "AdsHandler"};
// The stars of rewards granted so far, saved with what earned them: the save file's half.
inline constexpr StoredKey<int32_t>          RewardStarsGranted{"Reward Stars Granted",     P::SaveFile, 0, "PlayerAction", kAnyCount};
// clang-format on

// Every key above, for the checks that each is declared once in its store.
struct KeyInfo {
  std::string_view name;
  Store store;
  std::string_view owner;
};
template <typename K>
constexpr KeyInfo Info(const K& k) {
  if constexpr (requires { k.pattern; })
    return {k.pattern, k.store, k.owner};
  else
    return {k.name, k.store, k.owner};
}
inline constexpr KeyInfo kAll[] = {
    Info(LevelRecord),    Info(StarsStock),         Info(LevelSave),         Info(CurrentLevel),
    Info(BallCount),      Info(CheckpointLevel),    Info(ContinueStock),     Info(SkinArray),
    Info(SelectedSkin),   Info(GameOverCount),      Info(Language),          Info(SelectedLanguage),
    Info(ShowedCoppa),    Info(ShowedGdpr),         Info(AudioEnabled),      Info(UnderAge),
    Info(SessionStars),   Info(PreviousLevelBonus), Info(BonusLevelRecord),  Info(ChallengeEntries),
    Info(ChallengeStars), Info(FirstLaunch),        Info(FirstStarTutorial), Info(ChallengesExplained),
    Info(FirstGachapon),  Info(LastInterstitial),   Info(NoAdsCheat),        Info(WindowPlacement),
    Info(ReduceMotion),   Info(RewardStarsPaid),    Info(RewardStarsGranted), Info(HighContrastBricks),
};
}  // namespace keys

}  // namespace zuno
