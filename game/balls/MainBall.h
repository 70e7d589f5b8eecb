#pragma once
#include <string>
#include <string_view>

#include "engine/Notification.h"
#include "game/balls/Ball.h"

namespace zuno {

class Camera;
class TextRenderer;

// The launch ball: follows the player's finger inside the aiming band, shows the aim guide and
// the ball count, launches itself on release and hands the volley to the volley controller.
class MainBall : public Ball {
 public:
  static constexpr float SpeedUpCooldown = 5.0f;
  static constexpr std::string_view ammoTemplate = "<size=75%>x</size>{0}";
  // Where the ball count is shown for a ball launched from `launch`, kept inside the walls.
  static glm::vec3 AmmoLabelPosition(const glm::vec3& launch, int ammo);
  static constexpr float kBandTop = 3.85f;
  // Flat and nearly flat shots creep along the floor for tens of seconds: every shot leaves at
  // least this many degrees above the horizontal, and the aim guide shows the clamped direction.
  static constexpr float kMinElevation = 5.f;
  // The launch angle in degrees for an aim of `degrees` (from atan2), kept inside the elevation.
  static float ClampElevation(float degrees);

  // Aiming with keys (a game controller's d-pad arrives as the same keys): Left and
  // Right turn the aim, slowly at first and faster once held; Space or Return shoots. The keys
  // keep the pointer's rules: the aim stays inside the band's angles, nothing moves or shoots
  // while input is locked, after a resume or while a press of the pointer is going on.
  static constexpr float kKeyTurnSlow = 30.f;  // degrees a second, for fine aiming
  static constexpr float kKeyTurnFast = 120.f;
  static constexpr float kKeyHoldForFast = 0.4f;  // seconds held before it turns fast
  static constexpr float kKeyFirstAim = 90.f;     // a key aim starts straight up
  // A controller's stick (Input::aimStick) turns the aim in proportion to how far it is pushed,
  // this fast at the end of its travel, under the same rules as the keys; while it is pushed it
  // speaks for the arrow keys it also holds.
  static constexpr float kStickTurnFull = 120.f;
  float AimAngle() const { return aimAngle; }

  // Scene references.
  Camera* mainCamera = nullptr;
  GameObject* aimLine = nullptr;
  TextRenderer* lbl_ammo = nullptr;
  Transform* tutorialAimer = nullptr;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  glm::vec3 GetPosition() const { return transform().position(); }
  void OnNewRowReady();
  void ShowAmmoLabel();
  void HideAmmoLabel();
  void OnGameOver();
  bool IsMoving() const { return !canShoot; }
  bool CanShoot() const { return canShoot; }
  glm::vec3 GetInitialPosition() const { return defaultLaunchPosition; }
  void SetWaitingForResume() { waitingForResume = true; }
  bool WaitingForResume() const { return waitingForResume; }
  void ClearResume();
  void SetInputLock(bool locked) { inputLock = locked; }
  bool InputLocked() const { return inputLock; }
  void GUI_DelayedInputUnlock();
  void GUI_SetHowToPlay(bool enabled);
  bool IsHowToPlayEnabled() const { return isHowToPlayEnabled; }

 private:
  std::string ammoText;  // the ammo label's text as last built
  void Aim();
  void KeyAim();
  void TutorialAim();
  void OfferFastForward();
  void Shoot();
  void SetAimAngle(float degrees);
  Routine ResumeRoutine();
  Routine UnlockRoutine();

  bool canShoot = true;
  bool waitingForResume = false;
  bool inputLock = false;
  bool unlockPending = false;
  float speedUpTimer = 0.f;
  Transform* ammoLabelTransform = nullptr;
  glm::vec3 defaultLaunchPosition = Playfield::kLaunchPoint;
  bool isHowToPlayEnabled = false;
  Tween moveAimer{};
  float aimAngle = kKeyFirstAim;  // the direction last aimed, by pointer or keys
  bool keyAiming = false;         // the keys aim this turn (the hovering pointer does not hide the guide)
  float keyHeld = 0.f;            // seconds an aim key has been held
};

}  // namespace zuno
