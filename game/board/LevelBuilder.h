#pragma once
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "engine/tween/Tween.h"
#include "game/core/BoardTypes.h"
#include "game/core/Instances.h"
#include "game/core/Playfield.h"
#include "game/core/Wiring.h"

namespace zuno {

class BallPool;
class GameHandler;
class LevelSquare;
class LocalizationManager;
class SquarePool;
class TextRenderer;
class ParticleBurst;

// The board builder: owns the squares of the board, counts the levels of an endless run and
// announces board events to the rest of the game.
class LevelBuilder : public Component, public PlainInstance<LevelBuilder>, public Linked {
 public:
  // Cells of a row distribution.
  enum class SquareType : int32_t { EMPTY = 0, BRICK = 1, BONUS = 2, STAR = 3, ABILITY = 4 };

  static constexpr float kBottomLine = Playfield::kBottomY;
  static constexpr float kContinueLine = Playfield::kContinueY;

  // Scene values.
  glm::vec2 originPosition{0.f, 0.f};
  float squareOffset = Playfield::kCell;
  TextRenderer* checkpointMsgLabel = nullptr;
  Transform* checkpointMsgTransform = nullptr;
  ParticleBurst* confetti = nullptr;
  // The completion message and effect of a won challenge.
  TextRenderer* challengeMsgLabel = nullptr;
  Transform* challengeMsgTransform = nullptr;
  ParticleBurst* challengeConfetti = nullptr;
  void DeclareLinks(Links& links) override;

  // Board notifications.
  Notification<> onNewRowReady;
  Notification<> onSquareInPlace;
  Notification<bool, float> onLaserActivated;
  Notification<> onLoadCompleted;
  // Domain notifications, for whoever follows play (statistics, sounds, effects, the screens,
  // tutorials and analytics).
  Notification<int> onRowAdded;              // an endless row was laid out: its level
  Notification<Transform&> onStarInNewRow;   // the row just built holds a star
  Notification<> onBrickHit;                 // a brick lost a point
  Notification<> onBrickDestroyed;
  Notification<glm::vec3, Color, Color, int> onBrickBroken;  // where, its face, its first face, its points
  Notification<glm::vec3, SQUARE_TYPE> onSquarePopped;       // a pickup taken or a square popped
  Notification<> onStarCollected;            // after the stock and the run's stars have it
  Notification<AbilityType> onAbilityTaken;  // an ability has acted on a ball
  Notification<int> onCheckpoint;            // the checkpoint level just stored
  Notification<> onChallengeBoardCleared;    // the last brick of a challenge board is gone
  Notification<> onChallengeCompletedShown;  // the completion message has played out
  Notification<int> onChallengeLoading;      // challenge `level` is being read
  Notification<int> onLevelNotLoaded;        // challenge `level` could not be read: no board

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  SquarePool* GetSquarePool() const { return squarePool; }
  void BuildRow(int checkpoint);
  void SetRowDistribution();
  LevelSquare* GetNewSquare();
  int GetCurrentLevel() const { return currentRow; }
  float GetBrickOffset() const { return squareOffset; }
  std::vector<LevelSquare*> GetLevelSquares() const { return cachedSquares; }
  const std::vector<LevelSquare*>& CachedSquares() const { return cachedSquares; }
  void ActivateLaser(bool isVertical, float position);
  // True while any square is still sliding into its new row.
  bool IsBoardMoving() const;
  const std::array<SquareType, kBoardColumns>& RowDistribution() const { return rowDistribution; }

  // Board advance.
  void OnSquareInNewPosition();
  void OnBrickDestroyed();
  void CheckCheckpointOrWin();
  void ShowNewCheckpointFX();
  int GetRemainingBricks() const { return remainingBricks; }
  void OnRetract();
  void OnRetractFinished();
  void OnGameOver();
  void OnContinue();
  void OnGameplayStart();
  const std::vector<SaveSquare>& GetActiveSquaresData();  // a buffer kept from one save to the next
  // Gathers the board, its level and the balls available and stores them as the board save;
  // only while an endless run is played (a challenge or a finished run keeps the last save).
  void SaveCurrentLevel();
  void LoadSave();
  Routine SaveLevelAfterMovement();
  void ResetSaveRoutine() { saveRoutine = {}; }
  bool IsSavePending() const { return static_cast<bool>(saveRoutine); }

  // Challenge levels: "/Challenges/Level_{0}.lvl" of the packaged data, {0} the challenge number.
  static constexpr std::string_view levelFilenameTemplate = "/Challenges/Level_{0}.lvl";
  static std::string LevelFileName(int level);
  void LoadChallengeLevel(int level);
  Routine LoadRoutine(int level);
  void LeaveUnloadedLevel(int level);
  Routine LoadLevel(int level);
  // Second and third star thresholds of the level last read (kept after its board is gone).
  std::array<int, 2> GetCurrentLevelThresholds() const { return levelThresholds_; }
  // What the pickups draw from: in a challenge, the attempt's own generator, seeded from its
  // level whenever its board is built, so that an attempt plays the same for the same shots
  // whatever was played before it; otherwise the game's.
  RandomStream& PickupRandom();
  // The seed of every attempt at challenge `level`.
  static uint64_t AttemptSeed(int level);
  void ClearChallengeLevel();
  void ShowChallengeCompletedFX();

  int32_t currentRow = 1;

 private:
  std::string levelBytes;
  // Kept when the level is read: a win asks for them without reading the file again.
  std::array<int, 2> levelThresholds_{0, 0};
  std::string levelPath_;
  RandomStream attemptRandom_{};
  std::string levelError_;  // why levelBytes is empty
  Tween challengeTween_{};
  int32_t remainingBricks = 0;
  float saveCooldown = 0.25f;
  RoutineHandle saveRoutine{};
  std::vector<SaveSquare> saveSquares;
  Tween checkpointTween_{};
  bool starInNewRow = false;
  std::array<SquareType, kBoardColumns> rowDistribution{};
  std::vector<LevelSquare*> cachedSquares;
  SquarePool* squarePool = nullptr;
  Transform* newRowStar_ = nullptr;
  GameHandler* game_ = nullptr;
  BallPool* pool_ = nullptr;
  LocalizationManager* texts_ = nullptr;
};

}  // namespace zuno
