#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Notification.h"
#include "game/board/BoardTypes.h"

namespace zuno {

// The game's access to the preference store: player progress and settings, each write made
// durable at once. It owns the two text formats kept there, the board save string and the
// skin array string. Class-wide; main thread only.
class PlayerPrefsManager {
 public:
  // Raised after the stock has changed, with the amount earned or spent.
  static inline Notification<int> onStarsEarned;
  static inline Notification<int> onStarsSpent;

  static constexpr const char* LEVEL_RECORD_KEY = "LEVEL_RECORD_KEY";
  static constexpr const char* STARS_STOCK_KEY = "STARS_STOCK_KEY";
  static constexpr const char* LEVEL_SAVE_KEY = "LEVEL_SAVE_KEY";
  static constexpr const char* CURRENT_LEVEL_KEY = "CURRENT_LEVEL_KEY";
  static constexpr const char* BALL_COUNT_KEY = "BALL_COUNT_KEY";
  static constexpr const char* CHECKPOINT_LEVEL_KEY = "CHECKPOINT_LEVEL_KEY";
  static constexpr const char* CONTINUE_STOCK_KEY = "CONTINUE_STOCK_KEY";
  static constexpr const char* SKIN_ARRAY_SAVE_KEY = "SKIN_ARRAY_SAVE_KEY";
  static constexpr const char* SELECTED_SKIN_KEY = "SELECTED_SKIN_KEY";
  static constexpr const char* GAMEOVER_COUNT_KEY = "GAMEOVER_COUNT_KEY";
  static constexpr const char* LANGUAGE_KEY = "LANGUAGE_KEY";
  static constexpr const char* SELECTED_LANGUAGE_KEY = "SELECTED_LANGUAGE_KEY";
  static constexpr const char* SHOWED_COPPA_KEY = "SHOWED_COPPA_KEY";
  static constexpr const char* SHOWED_GDPR_KEY = "SHOWED_GDPR_KEY";
  static constexpr const char* AUDIO_ENABLED_KEY = "AUDIO_ENABLED_KEY";

  // Skin 0 owned, 1 to 17 locked; readers pad to SkinCount.
  static constexpr const char* DEFAULT_SKIN_ARRAY = "1%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0";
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

  // Board of the interrupted run. SaveBoard is the store half of saving the current level:
  // the caller passes the live squares, the level of the newest row and the balls available.
  static bool IsSavePresent();
  static void SaveBoard(const std::vector<SaveSquare>& squares, int currentLevel, int ammo);
  // Saves the board, its level and the ball count; only while an endless run is played.
  static void SaveCurrentLevel();
  static std::vector<SaveSquare> GetSavedSquares();
  static int GetSavedLevel();
  static void SaveLevel(int level);  // stores level - 1
  static void SetBallCount(int count);
  static int GetSavedBallCount();
  static void OnGameOver();

  // The board save string: one compact JSON record per square, each followed by '@'.
  static std::string BuildBoardSaveString(const std::vector<SaveSquare>& squares);
  // Records that are not valid are skipped with a warning; the rest are returned in order.
  static std::vector<SaveSquare> ParseBoardSaveString(std::string_view text);

  // Checkpoint and continue. StoreCheckpoint takes the level of the newest row.
  static void StoreCheckpoint(int level);
  // Stores the level of the newest row as the checkpoint.
  static void OnCheckpointEarned();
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

 private:
  static void SetSkinEntry(int index, int value);
};

}  // namespace zuno
