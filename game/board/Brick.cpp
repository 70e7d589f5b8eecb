/*
 * Runs a brick's life from SetHP to its last point. Ball contacts and laser beams both end in
 * GetHit, which takes one point, raises the board's hit event and plays the punch. While points
 * remain, colour and number are refreshed; at zero the brick throws its particles, turns its
 * collider off and reports to the board, then to its square.
 */
#include "game/board/Brick.h"

#include <algorithm>
#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/board/BrickLook.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

Color Brick::ColorForHitPoints(int hp) { return ColorForPoints(static_cast<float>(hp)); }

// Fades one channel per 30 points: 15 gives (1, 0.5, 0), 45 gives (1, 0, 0.5) and 75 gives (0.5,
// 0, 1).
Color Brick::ColorForPoints(float h) {
  if (h <= 30.f) return {1.f, 1.f - h / 30.f, 0.f, 1.f};
  if (h <= 60.f) return {1.f, 0.f, (h - 30.f) / 30.f, 1.f};
  // Past 90 the red channel goes negative and draws as 0.
  return {std::min(1.f, 1.f - (h - 60.f) / 30.f), 0.f, 1.f, 1.f};
}

Color Brick::FaceColor(int hp) {
  if (PlayerPrefsManager::HighContrastBricks()) return BrickLook::HighContrastFace(hp);
  // HueInput moves low values along the progression: 10 points are read at about 13.9, so green is
  // 0.54 instead of 0.67.
  return BrickLook::Face(ColorForPoints(BrickLook::HueInput(hp)), hp);
}

bool Brick::LaserHits(bool isVertical, float position, const glm::vec3& c) {
  const float centre = isVertical ? c.x : c.y;
  // Both bounds are strict: a beam exactly 0.4 from the centre misses.
  return centre - 0.4f < position && position < centre + 0.4f;
}

void Brick::CacheTransforms() {
  // The resting scale is read once, before the first punch can alter it.
  if (cached_) return;
  cached_ = true;
  m_transform = &transform();
  m_rendererTransform = spriteRenderer ? &spriteRenderer->transform() : m_transform;
  m_initialScale = m_rendererTransform->localScale();
}

void Brick::Start() { CacheTransforms(); }

void Brick::OnEnable() {
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onLaserActivated.Listen(
        [this](bool isVertical, float position) { OnLaserActivated(isVertical, position); }));
}

void Brick::OnDisable() {
  if (m_rendererTransform) {
    punchTween_.Kill();
    // A punch cut short would otherwise leave the brick at the wrong size when enabled again.
    m_rendererTransform->SetLocalScale(m_initialScale);
  }
}

void Brick::OnCollisionEnter2D(const Collision2D&) { GetHit(); }

void Brick::GetHit() {
  // A spent brick ignores further hits, so its destruction is reported once until SetHP gives new
  // points.
  if (hitPoints <= 0) return;
  --hitPoints;
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->onBrickHit.Raise();
  PlayHitAnimation();
  if (hitPoints > 0) {
    UpdateHitPoints();
    return;
  }
  if (parent) {
    const Color start = BrickLook::Face(ColorForHitPoints(startPoints_), startPoints_);
    parent->PlayBreakParticles(spriteRenderer ? spriteRenderer->color() : start, start, startPoints_);
  }
  DisableCollider();
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnBrickDestroyed();
  if (parent) parent->OnSquareDestroyed();
}

void Brick::SetHP(int hp) {
  hitPoints = hp;
  startPoints_ = hp;
  EnableCollider();
  UpdateHitPoints();
}

void Brick::UpdateHitPoints() {
  SetBrickColor();
  if (lbl_hp) lbl_hp->SetText(std::to_string(hitPoints));
}

void Brick::SetBrickColor() {
  const Color c = FaceColor(hitPoints);
  if (spriteRenderer) spriteRenderer->SetColor(c);
  if (lbl_hp) lbl_hp->SetColor(BrickLook::Number(c));
}

void Brick::EnableCollider() {
  if (boxCollider) boxCollider->SetEnabled(true);
}

void Brick::DisableCollider() {
  if (boxCollider) boxCollider->SetEnabled(false);
}

void Brick::OnLaserActivated(bool isVertical, float position) {
  if (LaserHits(isVertical, position, transform().position())) GetHit();
}

void Brick::PlayHitAnimation() {
  // A hit may arrive before Start has run.
  CacheTransforms();
  if (!parent) return;
  punchTween_.Kill();
  m_rendererTransform->SetLocalScale(m_initialScale);
  if (spriteRenderer) spriteRenderer->Flash(BrickLook::kHitFlashSeconds);
  // The callback captures only `this`: it fits the callback's own storage, so a hit allocates nothing.
  punchTween_ = Tweens::Scale(*m_rendererTransform, parent->BrickPunchScale(), 0.05f).OnComplete([this] {
    // Kept in the same handle, so a new hit or OnDisable can stop the way back too.
    punchTween_ = Tweens::Scale(*m_rendererTransform, m_initialScale, 0.05f);
  });
}

}  // namespace zuno
