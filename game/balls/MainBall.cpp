#include "game/balls/MainBall.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UIInput.h"
#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/Playfield.h"

namespace zuno {

void MainBall::Start() {
  defaultLaunchPosition = Playfield::kLaunchPoint;
  if (!mainCamera) mainCamera = Camera::main();
  if (lbl_ammo) ammoLabelTransform = &lbl_ammo->transform();
  ShowAmmoLabel();
}

void MainBall::OnEnable() {
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onSquareInPlace.Listen([this] { OnNewRowReady(); }));
}

void MainBall::OnNewRowReady() {
  // A shot taken while the board was still sliding must not be re-armed in mid-volley: a second
  // shot on top of a running volley would break the landing count.
  if (BallPool::Instance && BallPool::Instance->IsTurnInProgress()) return;
  ShowAmmoLabel();
  canShoot = true;
}

void MainBall::Update() {
  if (!IsPlaying(GameHandler::CurrentState())) return;
  if (isHowToPlayEnabled)
    TutorialAim();
  else if (!canShoot)
    OfferFastForward();
  else if (!waitingForResume)
    Aim();
}

void MainBall::SetAimAngle(float degrees) {
  aimAngle = degrees;
  transform().SetLocalRotationZ(degrees);
  if (aimLine) aimLine->SetActive(true);
}

void MainBall::Aim() {
  if (!mainCamera) return;
  // A press that began on the UI (a button, a view's backdrop) belongs to it until released:
  // it neither aims nor shoots underneath.
  if (UIInput::ConsumedThisFrame()) {
    if (aimLine) aimLine->SetActive(false);
    return;
  }
  const bool pointerAims = Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
  if (pointerAims) keyAiming = false;
  KeyAim();
  if (!canShoot || (keyAiming && !pointerAims)) return;
  const glm::vec3 point = mainCamera->ScreenToWorldPoint(Input::mousePosition());
  if (point.y > kBandTop || point.y < defaultLaunchPosition.y) {
    if (aimLine) aimLine->SetActive(false);
    return;
  }
  const glm::vec3 ball = transform().position();
  // The release aims too: a press and a release inside one frame would otherwise shoot along
  // whatever the ball faced last (flat along the floor at the start of a run).
  const bool released = Input::GetMouseButtonUp(0);
  if ((Input::GetMouseButton(0) || released) && canShoot && !inputLock)
    SetAimAngle(ClampElevation(glm::degrees(std::atan2(point.y - ball.y, point.x - ball.x))));
  if (!inputLock && released && canShoot) Shoot();
}

void MainBall::KeyAim() {
  // Over a popup or a menu the same keys move the focus ring instead.
  const UIFocus* focus = UIFocus::Current();
  if (inputLock || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0) || (focus && focus->TakesKeys())) {
    keyHeld = 0.f;
    return;
  }
  const float stick = Input::aimStick();
  const int turn = (Input::GetKey(SDLK_LEFT) ? 1 : 0) - (Input::GetKey(SDLK_RIGHT) ? 1 : 0);
  const bool shoot =
      Input::GetKeyDown(SDLK_SPACE) || Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER);
  if (turn == 0 && stick == 0.f && !shoot) {
    keyHeld = 0.f;
    return;
  }
  if (!keyAiming) {
    keyAiming = true;
    // From the last aim if it is a launch angle, else (a run's first turn) straight up.
    const float from = aimAngle >= kMinElevation && aimAngle <= 180.f - kMinElevation ? aimAngle : kKeyFirstAim;
    SetAimAngle(from);
  }
  // Degrees a second, counter-clockwise: the stick to the right turns the aim to the right.
  float rate = 0.f;
  if (stick != 0.f) {
    rate = -stick * kStickTurnFull;
    keyHeld = 0.f;
  } else if (turn != 0) {
    rate = static_cast<float>(turn) * (keyHeld < kKeyHoldForFast ? kKeyTurnSlow : kKeyTurnFast);
    keyHeld += Time::deltaTime();
  } else {
    keyHeld = 0.f;
  }
  if (rate != 0.f) SetAimAngle(std::clamp(aimAngle + rate * Time::deltaTime(), kMinElevation, 180.f - kMinElevation));
  if (shoot) {
    keyAiming = false;
    Shoot();
  }
}

float MainBall::ClampElevation(float degrees) {
  // Below the horizon on the left wraps to the left end, so the clamp picks the nearer side.
  if (degrees < -90.f) degrees += 360.f;
  return std::clamp(degrees, kMinElevation, 180.f - kMinElevation);
}

void MainBall::Shoot() {
  speedUpTimer = 0.f;
  if (aimLine) aimLine->SetActive(false);
  HideAmmoLabel();
  canShoot = false;
  const glm::vec3 right = transform().right();
  Push(glm::vec2(right.x, right.y) * movementSpeed);
  StartFloorCheckDelay();
  if (BallPool* pool = BallPool::Required()) pool->OnMainBallShoot(transform().localRotation());
}

void MainBall::OfferFastForward() {
  speedUpTimer += Time::deltaTime();
  if (speedUpTimer < SpeedUpCooldown) return;
  speedUpTimer = 0.f;
  // The turn may have ended already: the launch ball re-arms only once the board has slid.
  BallPool* pool = BallPool::Instance;
  const bool volley = pool && pool->IsTurnInProgress() && !pool->IsRetracting();
  if (Time::timeScale() == 1.f && !canShoot && volley) pool->onSpeedUpDue.Raise();
}

void MainBall::TutorialAim() {
  if (!tutorialAimer) return;
  const glm::vec3 target = tutorialAimer->position();
  const glm::vec3 ball = transform().position();
  const float angle = target.y < defaultLaunchPosition.y ? std::atan2(ball.y - target.y, ball.x - target.x)
                                                         : std::atan2(target.y - ball.y, target.x - ball.x);
  SetAimAngle(glm::degrees(angle));
}

void MainBall::GUI_SetHowToPlay(bool enabled) {
  isHowToPlayEnabled = enabled;
  if (tutorialAimer) tutorialAimer->gameObject().SetActive(enabled);
  moveAimer.Kill();  // a second start must not leave an endless sweep behind
  if (enabled && tutorialAimer) {
    const glm::vec3 p = tutorialAimer->position();
    tutorialAimer->SetPosition({-2.f, p.y, 0.f});
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::MoveX(*tutorialAimer, 2.f, 2.f)).Append(Tweens::MoveX(*tutorialAimer, -2.f, 2.f)).SetLoops(-1);
    moveAimer = seq;
  } else if (!enabled) {
    moveAimer.Kill();
  }
}

glm::vec3 MainBall::AmmoLabelPosition(const glm::vec3& launch, int ammo) {
  // Above the ball, but held inside the walls: a ball resting by a wall keeps its whole count
  // in view. Bold digits are about 0.6 of the label's size wide; the "x" in front is smaller.
  int digits = 1;
  for (int n = std::abs(ammo); n >= 10; n /= 10) ++digits;
  const float half = 0.5f * (0.18f * static_cast<float>(digits) + 0.14f) + 0.05f;
  const float x = std::clamp(launch.x, -Playfield::kHalfWidth + half, Playfield::kHalfWidth - half);
  return {x, launch.y + 0.34f, launch.z};
}

void MainBall::ShowAmmoLabel() {
  if (!lbl_ammo) return;
  const int ammo = BallPool::Instance ? BallPool::Instance->GetAvailableAmmo() : 1;
  // Called for every square that comes to rest: the text is built in a kept buffer and handed
  // over only when the count changed.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, ammo).ptr;
  const size_t at = ammoTemplate.find("{0}");
  ammoText.assign(ammoTemplate.substr(0, at)).append(digits, end).append(ammoTemplate.substr(at + 3));
  if (lbl_ammo->text != ammoText) lbl_ammo->SetText(ammoText);
  if (!ammoLabelTransform) ammoLabelTransform = &lbl_ammo->transform();
  const glm::vec3 launch = BallPool::Instance ? BallPool::Instance->GetLandingPosition() : defaultLaunchPosition;
  ammoLabelTransform->SetPosition(AmmoLabelPosition(launch, ammo));
  lbl_ammo->gameObject().SetActive(true);
}

void MainBall::HideAmmoLabel() {
  if (lbl_ammo) lbl_ammo->gameObject().SetActive(false);
}

void MainBall::OnGameOver() {
  HideAmmoLabel();
  if (lbl_ammo) {
    if (!ammoLabelTransform) ammoLabelTransform = &lbl_ammo->transform();
    const glm::vec3 launch = BallPool::Instance ? BallPool::Instance->GetLandingPosition() : defaultLaunchPosition;
    ammoLabelTransform->SetPosition(AmmoLabelPosition(launch, 1));
  }
  SetPosition(defaultLaunchPosition);
  gameObject().SetActive(false);
  // Back at the launch point with no volley of its own: whatever board comes next (a saved run
  // resumed after a challenge won in mid-volley) finds it ready.
  canShoot = true;
  waitingForResume = false;
  _isActive = isBouncing = isPaused = false;
  if (rigidBody) rigidBody->SetVelocity({0.f, 0.f});
  ShowSprite(originalSprite);
  shouldCheckFloorColision = false;
}

void MainBall::ClearResume() { StartCoroutine(ResumeRoutine()); }

Routine MainBall::ResumeRoutine() {
  co_await Yielders::Seconds(0.5f);
  waitingForResume = false;
}

void MainBall::GUI_DelayedInputUnlock() {
  // The wait dies with the ball's object (a tutorial stopped by the game over): the lock then goes
  // at once, or the next run could never shoot.
  if (!gameObject().activeInHierarchy()) {
    inputLock = false;
    return;
  }
  unlockPending = true;
  StartCoroutine(UnlockRoutine());
}

Routine MainBall::UnlockRoutine() {
  co_await Yielders::Seconds(0.25f);
  inputLock = unlockPending = false;
}

void MainBall::OnDisable() {
  if (unlockPending) inputLock = unlockPending = false;
}

}  // namespace zuno
