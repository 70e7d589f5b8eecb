#pragma once
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/GameState.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"
#include "game/save/StoredKeys.h"

namespace zuno {

class BallPool;
class SplitBallsHandler;
class GameOverAlert;
class LevelBuilder;

// The game's state machine: everything that changes the flow of play goes through
// SetCurrentState, which runs the entry actions of the new state before recording it.
class GameHandler : public Component, public PlainInstance<GameHandler>, public Linked {
 public:
  static constexpr std::string_view sessionStarsKey = keys::SessionStars.name;

  // Scene references.
  BallPool* ballPool = nullptr;
  SplitBallsHandler* splitballHandler = nullptr;
  GameOverAlert* gameOverAlert = nullptr;
  void DeclareLinks(Links& links) override;

  // Raised once the new state is recorded, after its entry actions: (previous, current).
  Notification<State, State> onStateChanged;
  // The flow of a run, raised from the entry actions in this order:
  // a new or restored run begins (not a resume), before its board is built;
  Notification<> onRunStarting;
  // its board is built and its ball count set;
  Notification<> onRunStarted;
  // the launch ball is in play, waiting for the run's first shot.
  Notification<> onFirstShotAwaited;
  // The board has ended the run (previous: the state it ended from), before the continue offer or
  // the run's end.
  Notification<State> onRunLost;
  // The continue is offered: the launch ball is put away and play waits for the answer.
  Notification<> onContinueOffered;
  // The run is over for good, inside its closing action, before the board and the balls are
  // cleared.
  Notification<> onRunEnded;
  // A challenge attempt has begun: (challenge number, tries), after its ball count is set.
  Notification<int, int> onChallengeStarted;

  void Awake() override;
  void Start() override;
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
  LevelBuilder* builder_ = nullptr;
  void EnterGameplay(State previous);
  void EnterGameOver(State previous);
  void StoreSessionStars();

  int32_t sessionStars = 0;
  State currentState = State::INIT;
  bool endRunAfterResume_ = false;
};

}  // namespace zuno
