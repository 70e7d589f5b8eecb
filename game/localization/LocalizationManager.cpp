/*
 * Keeps the text table of the chosen language and answers lookups by key. SetLang is the centre:
 * Awake calls it with the stored preference, NextLanguage with the following value. It puts the
 * present table aside in the slot of its language, then takes the new one from its slot or reads
 * it from the JSON file, with English as the fallback. localizedText and tableFile_ have to change
 * together, because the file name decides which slot a table goes back to.
 */
#include "game/localization/LocalizationManager.h"

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {
namespace {

using LM = LocalizationManager;
// Kept by hand beside the constants in the header. A key left out here can still be looked up, but
// whoever walks AllKeys() does not see it.
constexpr const char* kAllKeys[] = {
    LM::MENU_PLAY_LEVEL,
    LM::GAMEOVER_CHECKPOINT,
    LM::PAUSE_CHECKPOINT,
    LM::PAUSE_CHECKPOINT_UNAVAILABLE,
    LM::PAUSE_CONTINUE,
    LM::UNIVERSAL_YES,
    LM::UNIVERSAL_NO,
    LM::NO_MOVES_TITLE,
    LM::NO_MOVES_DESC,
    LM::LOADING_LOADING,
    LM::GAMEPLAY_NEW_CHECKPOINT,
    LM::CHALLENGES_LEVEL_COMPLETE,
    LM::CHALLENGES_DIFF_INTRO,
    LM::CHALLENGES_DIFF_EASY,
    LM::CHALLENGES_DIFF_MEDIUM,
    LM::CHALLENGES_DIFF_HARD,
    LM::CHALLENGES_DIFF_BONUS,
    LM::GACHA_UNLOCK,
    LM::SKINS_SELECT,
    LM::SKINS_SELECTED,
    LM::BEST_SCORE,
    LM::CHALLENGE_NEXT,
    LM::CHALLENGE_GOAL_ONE_SHOT,
    LM::CHALLENGE_GOAL_SHOTS,
    LM::CHALLENGES_LOAD_FAILED,
    LM::CONTINUE_AD,
    LM::CONTINUE_STARS,
    LM::CONTINUE_TITLE,
    LM::GACHA_DESC,
    LM::GACHA_TITLE,
    LM::GAMEOVER_LEVEL,
    LM::PAUSE_RESUME,
    LM::PAUSE_TITLE,
    LM::SETTINGS_ABOUT,
    LM::SETTINGS_ACHIEVEMENTS,
    LM::SETTINGS_LANG,
    LM::SETTINGS_BRICKS,
    LM::SETTINGS_SAVE,
    LM::SKINS_NEW_SKINS,
    LM::UNIVERSAL_BACK,
    LM::UNIVERSAL_CHALLENGE,
    LM::UNIVERSAL_CHALLENGES,
    LM::UNIVERSAL_CLOSE,
    LM::UNIVERSAL_COMPLETED,
    LM::UNIVERSAL_FAIL,
    LM::UNIVERSAL_HOME,
    LM::UNIVERSAL_MENU,
    LM::UNIVERSAL_PLAY,
    LM::UNIVERSAL_RETRY,
    LM::UNIVERSAL_SETTINGS,
    LM::UNIVERSAL_SKINS,
    LM::UNIVERSAL_SKIP,
    LM::UNIVERSAL_SOUND,
    LM::COPPA_ACCEPT,
    LM::COPPA_DOB,
    LM::COPPA_PRIVACY,
    LM::COPPA_REJECT_ACCEPT,
    LM::COPPA_REJECT_DESC,
    LM::COPPA_REJECT_TITLE,
    LM::COPPA_TERMS,
    LM::COPPA_DATE_AFTER_TODAY,
    LM::COPPA_DATE_TOO_LONG_AGO,
    LM::GDPR_ACCEPT,
    LM::GDPR_ADS_TOGGLE_OFF_DESC,
    LM::GDPR_ADS_TOGGLE_ON_DESC,
    LM::GDPR_ADS_TOGGLE_TITTLE,
    LM::GDPR_ANALYTICS_TITLE,
    LM::GDPR_ANALYTICS_TOGGLE_DESC,
    LM::GDPR_ANALYTICS_TOGGLE_UNAVAILABLE,
    LM::GDPR_BODY,
    LM::GDPR_FOOTER,
    LM::GDPR_TITLE,
    LM::SCREENSHOT_SHARE_MSG,
    LM::UNIVERSAL_FREE,
    LM::UNIVERSAL_NEXT,
    LM::SKIN_AXOLOTL,
    LM::SKIN_DEFAULT,
    LM::SKIN_DRAGON,
    LM::SKIN_GREEN,
    LM::SKIN_HEARTS_BLUE,
    LM::SKIN_HEARTS_PINK,
    LM::SKIN_LAVA,
    LM::SKIN_NATURE,
    LM::SKIN_PINK,
    LM::SKIN_PURPLE,
    LM::SKIN_RED,
    LM::SKIN_SKULL,
    LM::SKIN_SPOTS_BLUE,
    LM::SKIN_SPOTS_LILAC,
    LM::SKIN_SPOTS_PINK,
    LM::SKIN_STRIPES,
    LM::SKIN_PANDA,
    LM::SKIN_KOALA,
    LM::SKIN_ROBOT,
    LM::SKIN_NINJA,
    LM::TUTORIAL_AIM,
    LM::TUTORIAL_SHOOT,
    LM::TUTORIAL_BRICKS,
    LM::TUTORIAL_STAR,
    LM::TUTORIAL_GACHA_SKINS,
    LM::TUTORIAL_GACHA_MACHINE,
    LM::TUTORIAL_GACHA_FREE,
    LM::TUTORIAL_GACHA_DONE,
    LM::TUTORIAL_CHALLENGES,
    LM::TUTORIAL_OK,
    LM::TUTORIAL_AIM_KEYS,
    LM::TUTORIAL_AIM_PAD,
    LM::TUTORIAL_SHOOT_KEYS,
    LM::TUTORIAL_SHOOT_PAD,
    LM::TUTORIAL_GACHA_SKINS_KEYS,
    LM::TUTORIAL_GACHA_SKINS_PAD,
    LM::TUTORIAL_GACHA_FREE_KEYS,
    LM::TUTORIAL_GACHA_FREE_PAD,
    LM::SETTINGS_REDUCE_MOTION,
    LM::STREAK_GREAT,
    LM::STREAK_AMAZING,
    LM::STREAK_INCREDIBLE,
    LM::NEW_BEST,
    LM::GACHA_COMPLETE,
    LM::LEVEL_BONUS,
};

}  // namespace

std::span<const char* const> LocalizationManager::AllKeys() { return kAllKeys; }

// The preference is cast to LANGUAGES without a range check, so values outside the four cases do
// arrive here. SetLang and its callers rely on null for them.
const char* LocalizationManager::FileNameFor(LANGUAGES lang) {
  switch (lang) {
    case LANGUAGES::EN: return "Localization_EN.json";
    case LANGUAGES::ES: return "Localization_ES.json";
    case LANGUAGES::DE: return "Localization_DE.json";
    case LANGUAGES::FR: return "Localization_FR.json";
  }
  return nullptr;
}

void LocalizationManager::Awake() {
  // A refused copy has to leave before the lines below, or it would write the preference and load
  // a table of its own.
  if (!RegisterGuarded(this, gameObject(), /*surviveSceneLoads=*/true, DUPLICATE_INSTANCE_LOG)) return;
  currentLang = static_cast<LANGUAGES>(PlayerPrefsManager::GetLang());
  localizedText.clear();
  SetLang(currentLang);
}

void LocalizationManager::OnDestroy() { UnregisterInstance(this); }

// Null tells a missing key from a stored text, so a caller can try another key; GetText hides that
// difference behind its placeholder.
const std::string* LocalizationManager::FindText(std::string_view textKey) const {
  const auto it = localizedText.find(textKey);
  return it != localizedText.end() ? &it->second : nullptr;
}

std::string LocalizationManager::GetText(std::string_view textKey) const {
  std::string text;
  GetTextInto(text, textKey);
  return text;
}

// Assigning into `out` lets its capacity be used again. `textKey` must not be a view of `out`: for
// a missing key the first assign overwrites the buffer before the key is appended.
void LocalizationManager::GetTextInto(std::string& out, std::string_view textKey) const {
  if (const std::string* text = FindText(textKey)) {
    out.assign(*text);
    return;
  }
  out.assign("Key Not Found [").append(textKey).append("]");
}

void LocalizationManager::SetLang(LANGUAGES lang) {
  PlayerPrefsManager::SetLang(static_cast<int>(lang));
  currentLang = lang;
  // A value that is not a language keeps the previous file.
  const char* file = FileNameFor(lang);
  // With tableFile_ emptied, ParkTable finds no slot and puts nothing aside, so Use has to go to
  // the disk. Without this step the same table would be parked and taken straight back.
  if (file && tableFile_ == file) {
    // The language in use, chosen again: its file is read again.
    localizedText.clear();
    tableFile_.clear();
  }
  ParkTable();
  // For an unknown value the old name stays: its table is parked above and comes back from its
  // slot in Use.
  if (file) localizationDataFileName = file;
  if (Use(localizationDataFileName.c_str())) return;
  // Every label would read "Key Not Found"; English is the packaged language of last resort.
  const char* english = FileNameFor(LANGUAGES::EN);
  // English itself has just failed, so trying it again is pointless. The table stays empty, as
  // ParkTable left it.
  if (localizationDataFileName == english) return;
  Log::Warning("Language file " + localizationDataFileName + " cannot be used; the texts are shown in English");
  // currentLang and localizationDataFileName keep the language asked for while tableFile_ names
  // the English file. Choosing that language again therefore tries its own file once more.
  Use(english);
}

// The index of a file in parked_ and isParked_, equal to the number of its language; -1 for other
// names, the empty one included. Each value below Max_Languages needs a case in FileNameFor, as a
// null name cannot be compared here.
int LocalizationManager::FileSlot(std::string_view fileName) {
  for (int i = 0; i < Max_Languages; ++i)
    if (fileName == FileNameFor(static_cast<LANGUAGES>(i))) return i;
  return -1;
}

void LocalizationManager::ParkTable() {
  // Tables put aside are of the packaged data folder they were read from.
  if (Application::streamingAssetsPath() != parkedFrom_) {
    // Only the flags are reset: an old table may stay in its slot, but Use ignores it and the next
    // parking overwrites it. Emptying tableFile_ keeps the current table, also from the old
    // folder, from being parked as a new one.
    isParked_.fill(false);
    parkedFrom_ = Application::streamingAssetsPath();
    tableFile_.clear();
  }
  const int slot = FileSlot(tableFile_);
  if (slot >= 0 && !localizedText.empty()) {
    parked_[static_cast<size_t>(slot)] = std::move(localizedText);
    isParked_[static_cast<size_t>(slot)] = true;
  }
  // A moved-from map is valid but its content is unspecified, so it is emptied explicitly. This
  // also drops a table that had no slot.
  localizedText.clear();
  tableFile_.clear();
}

// Expects ParkTable to have run, since localizedText is replaced. A parked table is moved out and
// its flag cleared, so a table is either in use or in its slot. On failure tableFile_ is left as
// it was.
bool LocalizationManager::Use(const char* fileName) {
  const int slot = FileSlot(fileName);
  if (slot >= 0 && isParked_[static_cast<size_t>(slot)]) {
    localizedText = std::move(parked_[static_cast<size_t>(slot)]);
    isParked_[static_cast<size_t>(slot)] = false;
  } else if (!LoadTable(Application::streamingAssetsPath() / fileName)) {
    return false;
  }
  tableFile_ = fileName;
  return true;
}

int LocalizationManager::NextLanguage() {
  int next = static_cast<int>(currentLang) + 1;
  // After the last language `next` equals Max_Languages and wraps to 0; a negative stored value
  // also restarts at 0.
  if (next >= Max_Languages || next < 0) next = 0;
  SetLang(static_cast<LANGUAGES>(next));
  // Raised after SetLang, so that listeners asking for texts already get those of the new
  // language.
  if (onLanguageChanged.HasSubscribers()) onLanguageChanged.Raise();
  return next;
}

// Builds into a local table and moves it over at the very end, so each failure leaves
// localizedText untouched.
bool LocalizationManager::LoadTable(const std::filesystem::path& file) {
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(file, kMaxLanguageFileBytes, &error);
  if (!text) {
    Log::Error("Language file cannot be read: " + error);
    return false;
  }
  // With exceptions off, a syntax error comes back as a discarded value, tested next.
  const nlohmann::json root = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    Log::Error("Language file " + file.string() + " is not valid JSON");
    return false;
  }
  const auto items = root.is_object() ? root.find("items") : root.end();
  // The order of the tests matters: `items` may be dereferenced only once it is known not to be
  // the end iterator. The item test in the loop follows the same rule.
  if (!root.is_object() || items == root.end() || !items->is_array()) {
    Log::Error("Language file " + file.string() + " has no \"items\" array");
    return false;
  }
  TextTable table;
  table.reserve(items->size());
  for (size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& item = (*items)[i];
    const auto key = item.is_object() ? item.find("key") : item.end();
    const auto value = item.is_object() ? item.find("value") : item.end();
    if (!item.is_object() || key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) {
      Log::Warning("Language file " + file.string() + ": item " + std::to_string(i) + " is not a key and a text");
      // One bad item costs only itself: of three items with one lacking its value, two texts are
      // loaded and one warning names the index.
      continue;
    }
    if (!table.emplace(key->get<std::string>(), value->get<std::string>()).second)
      Log::Warning("Language file " + file.string() + ": key " + key->get<std::string>() +
                   " appears twice; the first text is kept");
  }
  // An empty array, or one whose items were all skipped, counts as a failure, so that SetLang can
  // fall back to English.
  if (table.empty()) {
    Log::Error("Language file " + file.string() + " holds no texts");
    return false;
  }
  localizedText = std::move(table);
  return true;
}

}  // namespace zuno
