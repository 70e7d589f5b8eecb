#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/GameState.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/save/StoredKeys.h"
#include "game/screens/UiEvents.h"

namespace zuno {

class BallPool;
class SplitBallsHandler;
class GameOverAlert;

// The game's state machine: everything that changes the flow of play goes through
// SetCurrentState, which runs the entry actions of the new state before recording it.
class GameHandler : public Component, public PlainInstance<GameHandler> {
 public:
  static constexpr std::string_view geOnContinue = uiflow::geOnContinue;
  static constexpr std::string_view sessionStarsKey = keys::SessionStars.name;

  // Scene references.
  BallPool* ballPool = nullptr;
  SplitBallsHandler* splitballHandler = nullptr;
  GameOverAlert* gameOverAlert = nullptr;
  std::vector<RequiredLink> RequiredLinks() const;

  // Raised once the new state is recorded, after its entry actions: (previous, current).
  Notification<State, State> onStateChanged;
  // A run begins or is restored: its board is built and its ball count set.
  Notification<> onRunStarted;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void Update() override;

  State GetCurrentState() const { return currentState; }
  // The state of the scene's state machine, through the checked door (INIT without one).
  static State CurrentState() {
    const GameHandler* game = Required();
    return game ? game->currentState : State::INIT;
  }
  void SetCurrentState(State newState);
  void SetChallengeStateAndProperties(int challengeId, int tries, int ammoCount);
  void OnContinue();
  // A brick ended its move below the bottom line: the run ends, at once or after the pause.
  void EndRunFromBoard();
  bool EndsRunAfterResume() const { return endRunAfterResume_; }

  int SessionStars() const { return sessionStars; }
  void AddSessionStars(int stars);
  // Developer action: erases every key of the preference store.
  void DeleteAll();

 private:
  // The scene references, through the checked door.
  BallPool* Pool() const;
  SplitBallsHandler* Splits() const;
  GameOverAlert* Alert() const;
  void EnterGameplay(State previous);
  void EnterGameOver(State previous);
  void StoreSessionStars();

  int32_t sessionStars = 0;
  State currentState = State::INIT;
  bool endRunAfterResume_ = false;
};

}  // namespace zuno
