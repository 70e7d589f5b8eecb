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

// The volley controller: holds the ammo, fires the balls of a volley behind the launch ball,
// counts landings, records the next launch point, ends the turn and recalls balls on request.
class BallPool : public Component, public PlainInstance<BallPool> {
 public:
  MainBall* mainBall = nullptr;  // scene reference
  float shootDelay = 0.05f;

  // Domain notifications of the turn cycle.
  Notification<> onShot;                          // the launch ball has left
  Notification<const glm::vec3&> onFirstLanding;  // the next launch point is known
  Notification<> onTurnEnded;                     // every ball is back; the row comes next

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::vector<RequiredLink> RequiredLinks() const;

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
  MainBall* Main() const;  // the scene reference, through the checked door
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
  bool subscribed_ = false;
  int launchedThisVolley_ = 0;
  bool turnInProgress_ = false;
  int turnsEnded_ = 0;
};

}  // namespace zuno
