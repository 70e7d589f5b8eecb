#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Notification.h"
#include "game/core/BoardTypes.h"
#include "game/save/StoredKeys.h"

namespace zuno {

// The game's access to the preference store: player progress and settings, each write made
// durable at once. It owns the two text formats kept there, the board save string and the
// skin array string. Class-wide; main thread only.
class PlayerPrefsManager {
 public:
  // What the class operations announce; the game runtime keeps them.
  struct Notifications {
    // Raised after the stock has changed, with the amount earned or spent.
    Notification<int> starsEarned;
    Notification<int> starsSpent;
    // The brick palette setting changed (the new value: high contrast or not).
    Notification<bool> brickPaletteChanged;
  };
  static Notification<int>& onStarsEarned() { return Announced().starsEarned; }
  static Notification<int>& onStarsSpent() { return Announced().starsSpent; }
  static Notification<bool>& onBrickPaletteChanged() { return Announced().brickPaletteChanged; }
  static Notifications& Announced();

  static constexpr const char* LEVEL_RECORD_KEY = keys::LevelRecord.name.data();
  static constexpr const char* STARS_STOCK_KEY = keys::StarsStock.name.data();
  static constexpr const char* LEVEL_SAVE_KEY = keys::LevelSave.name.data();
  static constexpr const char* CURRENT_LEVEL_KEY = keys::CurrentLevel.name.data();
  static constexpr const char* BALL_COUNT_KEY = keys::BallCount.name.data();
  static constexpr const char* CHECKPOINT_LEVEL_KEY = keys::CheckpointLevel.name.data();
  static constexpr const char* CONTINUE_STOCK_KEY = keys::ContinueStock.name.data();
  static constexpr const char* SKIN_ARRAY_SAVE_KEY = keys::SkinArray.name.data();
  static constexpr const char* SELECTED_SKIN_KEY = keys::SelectedSkin.name.data();
  static constexpr const char* GAMEOVER_COUNT_KEY = keys::GameOverCount.name.data();
  static constexpr const char* LANGUAGE_KEY = keys::Language.name.data();
  static constexpr const char* SELECTED_LANGUAGE_KEY = keys::SelectedLanguage.name.data();
  static constexpr const char* SHOWED_COPPA_KEY = keys::ShowedCoppa.name.data();
  static constexpr const char* SHOWED_GDPR_KEY = keys::ShowedGdpr.name.data();
  static constexpr const char* AUDIO_ENABLED_KEY = keys::AudioEnabled.name.data();
  static constexpr const char* REDUCE_MOTION_KEY = keys::ReduceMotion.name.data();

  // Skin 0 owned, 1 to 17 locked; readers pad to SkinCount.
  static constexpr const char* DEFAULT_SKIN_ARRAY = keys::SkinArray.fallback.data();
  static constexpr char BOARD_RECORD_SEPARATOR = '@';
  static constexpr char SKIN_SEPARATOR = '%';
  static constexpr int MAX_GAMEOVER_COUNT = 5;

  // Level and stars.
  static int GetLevelRecord();
  static void CheckNewLevelRecord(int newLevel);
  static int GetPlayerStarStock();
  static void SetPlayerStarStock(int value);
  static void IncreasePlayerStarStock(int increment);
  static void SpendPlayerStarStock(int decrement);  // no lower bound: callers check the price
  // The total of reward stars paid into the stock (see PlayerAction).
  static int GetRewardStarsPaid();
  static void SetRewardStarsPaid(int total);
  // A star picked up on the board: one more in the stock and, in an endless run, the star taken
  // off the saved board in the same transaction, so that it is paid exactly once.
  static void CollectStar(const glm::vec3& restingPosition, bool fromSavedBoard);

  // Board of the interrupted run. SaveBoard stores what the board builder gathers: the live
  // squares, the level of the newest row and the balls available.
  static bool IsSavePresent();
  static void SaveBoard(const std::vector<SaveSquare>& squares, int currentLevel, int ammo);
  static std::vector<SaveSquare> GetSavedSquares();
  static int GetSavedLevel();
  static void SaveLevel(int level);  // stores level - 1
  static void SetBallCount(int count);
  static int GetSavedBallCount();
  static void OnGameOver();

  // The board save string: one compact JSON record per square, each followed by '@'.
  static std::string BuildBoardSaveString(const std::vector<SaveSquare>& squares);
  static void AppendBoardSaveString(std::string& out, const std::vector<SaveSquare>& squares);
  // Records that are not valid are skipped with a warning; the rest are returned in order (the
  // second form fills a caller's buffer, keeping its capacity).
  static std::vector<SaveSquare> ParseBoardSaveString(std::string_view text);
  static void ParseBoardSaveString(std::string_view text, std::vector<SaveSquare>& squares);
  // The squares that fit the board, one per cell; the rest are refused with a warning.
  static std::vector<SaveSquare> FitToBoard(std::vector<SaveSquare> squares);

  // Checkpoint and continue. StoreCheckpoint takes the level of the newest row.
  static void StoreCheckpoint(int level);
  static void OnCheckpointUsed();
  static int GetCheckpointLevel();
  static bool IsContinueAvailable();
  static void OnContinueUsed();
  static void RestoreContinue();

  // Skins. GetUnlockedSkins has SkinCount entries, or none (error in the log) when the stored
  // string is unreadable; the changing operations then write nothing.
  static std::vector<int> GetUnlockedSkins();
  static std::vector<int> GetLockedSkins();
  static void UnlockSkinByIndex(int index);
  static void LockSkinByIndex(int index);
  static int GetSelectedSkinIndex();
  static void SetSelectedSkin(int index);

  // Other settings.
  static int GetGameOverCount();
  static void IncrementGameOverCount();  // 1, 2, 3, 4, 5, 1, ...
  static int GetLang();
  static void SetLang(int lang);
  static bool HasSelectedLanguage();
  static void SetSelectedLanguage();
  static bool HasSignedCoppa();
  static void SetSignedCoppa();
  static bool HasSignedGDPR();
  static void SetSignedGDPR();
  static bool IsAudioEnabled();
  static int ToggleAudio();  // the new value, 1 or 0
  // The player's "Reduce motion" choice: no screen shake and no large motion anywhere.
  static bool IsReduceMotion();
  static bool ToggleReduceMotion();  // the new value
  static bool HighContrastBricks();
  static void SetHighContrastBricks(bool on);

 private:
  static void SetSkinEntry(int index, int value);
  static std::string& BoardText();
};

}  // namespace zuno
