#pragma once
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "engine/tween/Tween.h"

namespace zuno {

class LevelSquare;
class TextRenderer;
class SpriteRenderer;
class Collider2D;

// The brick child of a square: counts hit points, shows them as a number and a colour, takes
// one point per ball contact or laser, and destroys its square at zero.
class Brick : public Component {
 public:
  // Set by the object template.
  LevelSquare* parent = nullptr;
  TextRenderer* lbl_hp = nullptr;
  SpriteRenderer* spriteRenderer = nullptr;
  Collider2D* boxCollider = nullptr;

  Brick() { ReserveWhileEnabled(1); }  // the lasers' subscription
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  void GetHit();
  int GetHP() const { return hitPoints; }
  void SetHP(int hp);
  void UpdateHitPoints();
  void SetBrickColor();
  void EnableCollider();
  void DisableCollider();
  void OnLaserActivated(bool isVertical, float position);
  void PlayHitAnimation();

  // Colour of a brick with `hp` points: yellow at 0, red at 30, magenta at 60, blue at 90.
  static Color ColorForHitPoints(int hp);
  // The same progression read at any value (the palette reads low values further along it).
  static Color ColorForPoints(float hp);
  // The face of a brick with `hp` points in the palette the player chose.
  static Color FaceColor(int hp);
  // Whether a laser along a line at `position` crosses a brick centred at `brickCentre`.
  static bool LaserHits(bool isVertical, float position, const glm::vec3& brickCentre);

 private:
  void CacheTransforms();

  int32_t hitPoints = 1;
  int32_t startPoints_ = 1;  // what SetHP gave: a broken brick's chips are sized by it
  bool cached_ = false;
  glm::vec3 m_initialScale{1.f};
  Transform* m_transform = nullptr;
  Transform* m_rendererTransform = nullptr;
  Tween punchTween_{};
};

}  // namespace zuno
