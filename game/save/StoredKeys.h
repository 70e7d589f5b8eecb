#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One stored value: its key, its store, its type and what a read gives while it is absent.
// Each key has one owner, the only class that reads and writes it; everyone else asks the owner.
template <typename T, typename Fallback = T>
struct StoredKey {
  using Value = T;
  std::string_view name;
  Store store;
  Fallback fallback;
  std::string_view owner;
};

// A family of keys made from a pattern ("{0}" is replaced), such as one per challenge.
template <typename T>
struct StoredKeyPattern {
  using Value = T;
  std::string_view pattern;
  Store store;
  T fallback;
  std::string_view owner;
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
inline constexpr StoredKey<int32_t>          LevelRecord       {"LEVEL_RECORD_KEY",       P::Preferences, 1, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          StarsStock        {"STARS_STOCK_KEY",        P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<std::string_view> LevelSave         {"LEVEL_SAVE_KEY",         P::Preferences, "", "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          CurrentLevel      {"CURRENT_LEVEL_KEY",      P::Preferences, 1, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          BallCount         {"BALL_COUNT_KEY",         P::Preferences, 1, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          CheckpointLevel   {"CHECKPOINT_LEVEL_KEY",   P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          ContinueStock     {"CONTINUE_STOCK_KEY",     P::Preferences, 1, "PlayerPrefsManager"};
inline constexpr StoredKey<std::string_view> SkinArray         {"SKIN_ARRAY_SAVE_KEY",    P::Preferences, "1%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0", "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          SelectedSkin      {"SELECTED_SKIN_KEY",      P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          GameOverCount     {"GAMEOVER_COUNT_KEY",     P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          Language          {"LANGUAGE_KEY",           P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          SelectedLanguage  {"SELECTED_LANGUAGE_KEY",  P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          ShowedCoppa       {"SHOWED_COPPA_KEY",       P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          ShowedGdpr        {"SHOWED_GDPR_KEY",        P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          AudioEnabled      {"AUDIO_ENABLED_KEY",      P::Preferences, 1, "PlayerPrefsManager"};
// 1: no screen shake and no large motion (the player's choice in the settings).
inline constexpr StoredKey<int32_t>          ReduceMotion      {"REDUCE_MOTION_KEY",      P::Preferences, 0, "PlayerPrefsManager"};
inline constexpr StoredKey<int32_t>          UnderAge          {"AGE_GATE_UNDER_AGE_KEY", P::Preferences, 0, "AgeGateDialog"};
// "x y width height" of the window when the program last closed.
inline constexpr StoredKey<std::string_view> WindowPlacement   {"WINDOW_PLACEMENT_KEY",   P::Preferences, "", "WindowPlacementStore"};

// Key-value save file.
inline constexpr StoredKey<int32_t>          SessionStars      {"sessionStarsKey",          P::SaveFile, 0, "GameHandler"};
inline constexpr StoredKey<int32_t>          PreviousLevelBonus{"PREVIOUS_LEVEL_BONUS_KEY", P::SaveFile, 0, "LevelBonusChecker"};
// Not the preference of the same name: the level-bonus checker keeps its own best level.
inline constexpr StoredKey<int32_t>          BonusLevelRecord  {"LEVEL_RECORD_KEY",         P::SaveFile, 0, "LevelBonusChecker"};
inline constexpr StoredKey<std::vector<ChallengeEntry>, NoValue> ChallengeEntries{"ChallengeEntries", P::SaveFile, {}, "ChallengeLoader"};
inline constexpr StoredKeyPattern<int32_t>   ChallengeStars    {"Challenge_{0}_Stars",      P::SaveFile, 0, "ChallengeHandler"};
inline constexpr StoredKey<bool>             FirstLaunch       {"First Launch",             P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             FirstStarTutorial {"First Star Tutorial",      P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             ChallengesExplained{"Challenges Explanation",  P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<bool>             FirstGachapon     {"First Gachapon",           P::SaveFile, false, "TutorialHandler"};
inline constexpr StoredKey<DateTime, NoValue> LastInterstitial{"LastInterstitialDatetimeKey", P::SaveFile, {}, "AdsHandler"};
inline constexpr StoredKey<bool>             NoAdsCheat        {"noAdsCheat",               P::SaveFile, false, "AdsHandler"};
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
    Info(ReduceMotion),
};
}  // namespace keys

}  // namespace zuno
