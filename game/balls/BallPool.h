#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/Instances.h"
#include "game/core/Playfield.h"
#include "game/core/Wiring.h"

namespace zuno {

class Ball;
class MainBall;
class BubblePool;
class GameHandler;
class LevelBuilder;
class SplitBallsHandler;

// The volley controller: holds the ammo, fires the balls of a volley behind the launch ball,
// counts landings, records the next launch point, ends the turn and recalls balls on request.
class BallPool : public Component, public PlainInstance<BallPool>, public Linked {
 public:
  MainBall* mainBall = nullptr;  // scene reference
  float shootDelay = 0.05f;

  // Domain notifications of the turn cycle, in the order a turn raises them.
  Notification<> onShot;                          // the launch ball has left
  Notification<> onBallLaunched;                  // a ball of the volley has left, the launch ball first
  Notification<> onLaunchesOver;                  // no more balls leave: the volley is out, or recalled
  Notification<> onSpeedUpDue;                    // the volley has flown a while at normal speed
  Notification<const glm::vec3&> onFirstLanding;  // the next launch point is known
  Notification<> onBallsBack;                     // every ball is back; the next row is built next
  Notification<> onTrySpent;                      // a challenge turn has ended, after the row
  Notification<> onTurnEnded;                     // the turn is over, its row built

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  int GetAvailableAmmo() const { return ammoAvailable; }
  void SetBallCount(int value);
  void OnMainBallShoot(const glm::quat& mainBallRotation);
  Routine ShootAdditionalBalls(glm::vec3 mainBallPosition, glm::quat mainBallRotation);
  Ball* GetNewBubble();
  void OnLanding(const glm::vec3& position, bool isDeath);
  void OnCollisionWithFloor(const glm::vec3& position) { OnLanding(position, false); }
  void OnSplitBall() { --landingCount; }
  void OnBonusBallCollected() { ++bonusBallCount; }
  // The balls of the next volley: this one's and the bonus balls it has collected so far. A save
  // in mid-volley stores this, since it leaves the collected bonus squares out.
  int GetAmmoWithCollectedBonus() const { return ammoAvailable + bonusBallCount; }
  bool FirstLandingRecorded() const { return firstLanding; }
  glm::vec3 GetLandingPosition() const;
  void EndTurn();
  Routine EndTurnRoutine();
  void GUI_RetractRemainingBalls();
  void OnNewRowReady();
  void OnPaused();
  void OnResumed();
  void OnGameOver();
  void EnableMainBall();
  void DisableMainBall();
  bool IsMainBallMoving() const;
  int GetActiveBubbles() const;

  // Observation (report, tests, the headless player).
  int LandingCount() const { return landingCount; }
  bool IsRetracting() const { return isRetracting; }
  // From the shot until the turn ends (the balls are in the air or being recalled).
  bool IsTurnInProgress() const { return turnInProgress_; }
  int TurnsEnded() const { return turnsEnded_; }
  const std::vector<Ball*>& CachedBubbles() const { return cachedBubbles; }
  int BallsLaunchedThisVolley() const { return launchedThisVolley_; }

 private:
  LevelBuilder* builder_ = nullptr;
  SplitBallsHandler* splits_ = nullptr;
  GameHandler* game_ = nullptr;
  BubblePool* bubblePool = nullptr;
  std::vector<Ball*> cachedBubbles;
  int ammoAvailable = 1;
  int landingCount = 0;
  int bonusBallCount = 0;
  bool firstLanding = false;
  bool isRetracting = false;
  bool isPaused = false;
  glm::vec3 firstLandingPosition{0.f};
  glm::vec3 defaultLaunchPosition = Playfield::kLaunchPoint;
  RoutineHandle volleyRoutine_{};
  RoutineHandle endTurnRoutine_{};
  int launchedThisVolley_ = 0;
  bool turnInProgress_ = false;
  int turnsEnded_ = 0;
};

}  // namespace zuno
