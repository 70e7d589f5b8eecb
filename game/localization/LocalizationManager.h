#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/Instances.h"
#include "game/core/Languages.h"

namespace zuno {

// The text table of the current language, loaded from one JSON file per language in the
// packaged data folder ({"items": [{"key": ..., "value": ...}, ...]}). One manager lives for
// the whole program and survives scene loads; a later copy destroys itself.
class LocalizationManager : public Component, public GuardedInstance<LocalizationManager> {
 public:
  // Every key of the language files.
  static constexpr const char* MENU_PLAY_LEVEL = "MENU_PLAY_LEVEL";
  static constexpr const char* GAMEOVER_CHECKPOINT = "GAMEOVER_CHECKPOINT";
  static constexpr const char* PAUSE_CHECKPOINT = "PAUSE_CHECKPOINT";
  static constexpr const char* PAUSE_CHECKPOINT_UNAVAILABLE = "PAUSE_CHECKPOINT_UNAVAILABLE";
  static constexpr const char* PAUSE_CONTINUE = "PAUSE_CONTINUE";
  static constexpr const char* UNIVERSAL_YES = "UNIVERSAL_YES";
  static constexpr const char* UNIVERSAL_NO = "UNIVERSAL_NO";
  static constexpr const char* NO_MOVES_TITLE = "NO_MOVES_TITLE";
  static constexpr const char* NO_MOVES_DESC = "NO_MOVES_DESC";
  static constexpr const char* LOADING_LOADING = "LOADING_LOADING";
  static constexpr const char* GAMEPLAY_NEW_CHECKPOINT = "GAMEPLAY_NEW_CHECKPOINT";
  static constexpr const char* CHALLENGES_LEVEL_COMPLETE = "CHALLENGES_LEVEL_COMPLETE";
  static constexpr const char* CHALLENGES_DIFF_INTRO = "CHALLENGES_DIFF_INTRO";
  static constexpr const char* CHALLENGES_DIFF_EASY = "CHALLENGES_DIFF_EASY";
  static constexpr const char* CHALLENGES_DIFF_MEDIUM = "CHALLENGES_DIFF_MEDIUM";
  static constexpr const char* CHALLENGES_DIFF_HARD = "CHALLENGES_DIFF_HARD";
  static constexpr const char* CHALLENGES_DIFF_BONUS = "CHALLENGES_DIFF_BONUS";
  static constexpr const char* GACHA_UNLOCK = "GACHA_UNLOCK";
  static constexpr const char* SKINS_SELECT = "SKINS_SELECT";
  static constexpr const char* SKINS_SELECTED = "SKINS_SELECTED";
  static constexpr const char* BEST_SCORE = "BEST_SCORE";
  static constexpr const char* CHALLENGE_NEXT = "CHALLENGE_NEXT";
  static constexpr const char* CHALLENGE_GOAL_ONE_SHOT = "CHALLENGE_GOAL_ONE_SHOT";
  static constexpr const char* CHALLENGE_GOAL_SHOTS = "CHALLENGE_GOAL_SHOTS";
  static constexpr const char* CHALLENGES_LOAD_FAILED = "CHALLENGES_LOAD_FAILED";
  static constexpr const char* CONTINUE_AD = "CONTINUE_AD";
  static constexpr const char* CONTINUE_STARS = "CONTINUE_STARS";
  static constexpr const char* CONTINUE_TITLE = "CONTINUE_TITLE";
  static constexpr const char* GACHA_DESC = "GACHA_DESC";
  static constexpr const char* GACHA_TITLE = "GACHA_TITLE";
  static constexpr const char* GAMEOVER_LEVEL = "GAMEOVER_LEVEL";
  static constexpr const char* PAUSE_RESUME = "PAUSE_RESUME";
  static constexpr const char* PAUSE_TITLE = "PAUSE_TITLE";
  static constexpr const char* SETTINGS_ABOUT = "SETTINGS_ABOUT";
  static constexpr const char* SETTINGS_ACHIEVEMENTS = "SETTINGS_ACHIEVEMENTS";
  static constexpr const char* SETTINGS_LANG = "SETTINGS_LANG";
  static constexpr const char* SETTINGS_BRICKS = "SETTINGS_BRICKS";
  static constexpr const char* SETTINGS_SAVE = "SETTINGS_SAVE";
  static constexpr const char* SKINS_NEW_SKINS = "SKINS_NEW_SKINS";
  static constexpr const char* UNIVERSAL_BACK = "UNIVERSAL_BACK";
  static constexpr const char* UNIVERSAL_CHALLENGE = "UNIVERSAL_CHALLENGE";
  static constexpr const char* UNIVERSAL_CHALLENGES = "UNIVERSAL_CHALLENGES";
  static constexpr const char* UNIVERSAL_CLOSE = "UNIVERSAL_CLOSE";
  static constexpr const char* UNIVERSAL_COMPLETED = "UNIVERSAL_COMPLETED";
  static constexpr const char* UNIVERSAL_FAIL = "UNIVERSAL_FAIL";
  static constexpr const char* UNIVERSAL_HOME = "UNIVERSAL_HOME";
  static constexpr const char* UNIVERSAL_MENU = "UNIVERSAL_MENU";
  static constexpr const char* UNIVERSAL_PLAY = "UNIVERSAL_PLAY";
  static constexpr const char* UNIVERSAL_RETRY = "UNIVERSAL_RETRY";
  static constexpr const char* UNIVERSAL_SETTINGS = "UNIVERSAL_SETTINGS";
  static constexpr const char* UNIVERSAL_SKINS = "UNIVERSAL_SKINS";
  static constexpr const char* UNIVERSAL_SKIP = "UNIVERSAL_SKIP";
  static constexpr const char* UNIVERSAL_SOUND = "UNIVERSAL_SOUND";
  // Declared for texts that no screen shows yet.
  static constexpr const char* COPPA_ACCEPT = "COPPA_ACCEPT";
  static constexpr const char* COPPA_DOB = "COPPA_DOB";
  static constexpr const char* COPPA_PRIVACY = "COPPA_PRIVACY";
  static constexpr const char* COPPA_REJECT_ACCEPT = "COPPA_REJECT_ACCEPT";
  static constexpr const char* COPPA_REJECT_DESC = "COPPA_REJECT_DESC";
  static constexpr const char* COPPA_REJECT_TITLE = "COPPA_REJECT_TITLE";
  static constexpr const char* COPPA_TERMS = "COPPA_TERMS";
  static constexpr const char* COPPA_DATE_AFTER_TODAY = "COPPA_DATE_AFTER_TODAY";
  static constexpr const char* COPPA_DATE_TOO_LONG_AGO = "COPPA_DATE_TOO_LONG_AGO";
  static constexpr const char* GDPR_ACCEPT = "GDPR_ACCEPT";
  static constexpr const char* GDPR_ADS_TOGGLE_OFF_DESC = "GDPR_ADS_TOGGLE_OFF_DESC";
  static constexpr const char* GDPR_ADS_TOGGLE_ON_DESC = "GDPR_ADS_TOGGLE_ON_DESC";
  static constexpr const char* GDPR_ADS_TOGGLE_TITTLE = "GDPR_ADS_TOGGLE_TITTLE";
  static constexpr const char* GDPR_ANALYTICS_TITLE = "GDPR_ANALYTICS_TITLE";
  static constexpr const char* GDPR_ANALYTICS_TOGGLE_DESC = "GDPR_ANALYTICS_TOGGLE_DESC";
  static constexpr const char* GDPR_ANALYTICS_TOGGLE_UNAVAILABLE = "GDPR_ANALYTICS_TOGGLE_UNAVAILABLE";
  static constexpr const char* GDPR_BODY = "GDPR_BODY";
  static constexpr const char* GDPR_FOOTER = "GDPR_FOOTER";
  static constexpr const char* GDPR_TITLE = "GDPR_TITLE";
  static constexpr const char* SCREENSHOT_SHARE_MSG = "SCREENSHOT_SHARE_MSG";
  static constexpr const char* UNIVERSAL_FREE = "UNIVERSAL_FREE";
  static constexpr const char* UNIVERSAL_NEXT = "UNIVERSAL_NEXT";
  static constexpr const char* SKIN_AXOLOTL = "SKIN_AXOLOTL";
  static constexpr const char* SKIN_DEFAULT = "SKIN_DEFAULT";
  static constexpr const char* SKIN_DRAGON = "SKIN_DRAGON";
  static constexpr const char* SKIN_GREEN = "SKIN_GREEN";
  static constexpr const char* SKIN_HEARTS_BLUE = "SKIN_HEARTS_BLUE";
  static constexpr const char* SKIN_HEARTS_PINK = "SKIN_HEARTS_PINK";
  static constexpr const char* SKIN_LAVA = "SKIN_LAVA";
  static constexpr const char* SKIN_NATURE = "SKIN_NATURE";
  static constexpr const char* SKIN_PINK = "SKIN_PINK";
  static constexpr const char* SKIN_PURPLE = "SKIN_PURPLE";
  static constexpr const char* SKIN_RED = "SKIN_RED";
  static constexpr const char* SKIN_SKULL = "SKIN_SKULL";
  static constexpr const char* SKIN_SPOTS_BLUE = "SKIN_SPOTS_BLUE";
  static constexpr const char* SKIN_SPOTS_LILAC = "SKIN_SPOTS_LILAC";
  static constexpr const char* SKIN_SPOTS_PINK = "SKIN_SPOTS_PINK";
  static constexpr const char* SKIN_STRIPES = "SKIN_STRIPES";
  static constexpr const char* SKIN_PANDA = "SKIN_PANDA";
  static constexpr const char* SKIN_KOALA = "SKIN_KOALA";
  static constexpr const char* SKIN_ROBOT = "SKIN_ROBOT";
  static constexpr const char* SKIN_NINJA = "SKIN_NINJA";
  static constexpr const char* TUTORIAL_AIM = "TUTORIAL_AIM";
  static constexpr const char* TUTORIAL_SHOOT = "TUTORIAL_SHOOT";
  static constexpr const char* TUTORIAL_BRICKS = "TUTORIAL_BRICKS";
  static constexpr const char* TUTORIAL_STAR = "TUTORIAL_STAR";
  static constexpr const char* TUTORIAL_GACHA_SKINS = "TUTORIAL_GACHA_SKINS";
  static constexpr const char* TUTORIAL_GACHA_MACHINE = "TUTORIAL_GACHA_MACHINE";
  static constexpr const char* TUTORIAL_GACHA_FREE = "TUTORIAL_GACHA_FREE";
  static constexpr const char* TUTORIAL_GACHA_DONE = "TUTORIAL_GACHA_DONE";
  static constexpr const char* TUTORIAL_CHALLENGES = "TUTORIAL_CHALLENGES";
  static constexpr const char* TUTORIAL_OK = "TUTORIAL_OK";
  // What the hints say instead when the player last used the keyboard (_KEYS) or a controller
  // (_PAD): TutorialHandler looks a stage's text up with the suffix first.
  static constexpr const char* TUTORIAL_AIM_KEYS = "TUTORIAL_AIM_KEYS";
  static constexpr const char* TUTORIAL_AIM_PAD = "TUTORIAL_AIM_PAD";
  static constexpr const char* TUTORIAL_SHOOT_KEYS = "TUTORIAL_SHOOT_KEYS";
  static constexpr const char* TUTORIAL_SHOOT_PAD = "TUTORIAL_SHOOT_PAD";
  static constexpr const char* TUTORIAL_GACHA_SKINS_KEYS = "TUTORIAL_GACHA_SKINS_KEYS";
  static constexpr const char* TUTORIAL_GACHA_SKINS_PAD = "TUTORIAL_GACHA_SKINS_PAD";
  static constexpr const char* TUTORIAL_GACHA_FREE_KEYS = "TUTORIAL_GACHA_FREE_KEYS";
  static constexpr const char* TUTORIAL_GACHA_FREE_PAD = "TUTORIAL_GACHA_FREE_PAD";
  static constexpr const char* SETTINGS_REDUCE_MOTION = "SETTINGS_REDUCE_MOTION";
  static constexpr const char* STREAK_GREAT = "STREAK_GREAT";
  static constexpr const char* STREAK_AMAZING = "STREAK_AMAZING";
  static constexpr const char* STREAK_INCREDIBLE = "STREAK_INCREDIBLE";
  static constexpr const char* NEW_BEST = "NEW_BEST";
  static constexpr const char* GACHA_COMPLETE = "GACHA_COMPLETE";
  static constexpr const char* LEVEL_BONUS = "LEVEL_BONUS";

  static constexpr const char* DUPLICATE_INSTANCE_LOG = "An instance of LocalizationManager already exists";

  // Every key above, in declaration order.
  static std::span<const char* const> AllKeys();
  // The file of a language, or null for a value that is not one.
  static const char* FileNameFor(LANGUAGES lang);

  void Awake() override;
  void OnDestroy() override;

  // The text of `textKey`, or "Key Not Found [textKey]".
  std::string GetText(std::string_view textKey) const;
  // The same into a kept buffer, for texts shown in play.
  void GetTextInto(std::string& out, std::string_view textKey) const;
  // The stored text of `textKey` (valid until the table is loaded again), or null.
  const std::string* FindText(std::string_view textKey) const;

  // Looks a key up by its view, without making a string of it.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using TextTable = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
  // Makes `lang` current, stores it (if it is a language) and switches to its table, read from
  // its file the first time. Raises nothing.
  void SetLang(LANGUAGES lang);
  // EN -> ES -> DE -> FR -> EN; switches the table and raises onLanguageChanged. Returns the new value.
  int NextLanguage();
  int GetLang() const { return static_cast<int>(currentLang); }

  // A language file of every text in the game is well under this; its readers all take it.
  static constexpr size_t kMaxLanguageFileBytes = size_t{4} << 20;

  std::string localizationDataFileName = "Localization_EN.json";
  TextTable localizedText;
  LANGUAGES currentLang = LANGUAGES::EN;
  Notification<> onLanguageChanged;

 private:
  // False (error in the log) when the file gives no table.
  bool LoadTable(const std::filesystem::path& file);
  // Language files are read once: a table put aside when another language is chosen comes back
  // when its language does, so that switching languages again reads and builds nothing.
  void ParkTable();
  static int FileSlot(std::string_view fileName);
  bool Use(const char* fileName);
  std::string tableFile_;  // the file localizedText was read from; empty: none
  std::array<TextTable, Max_Languages> parked_;
  std::array<bool, Max_Languages> isParked_{};
  std::filesystem::path parkedFrom_;
};

}  // namespace zuno
