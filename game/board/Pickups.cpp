/*
 * Handles what a ball or the floor does to the three kinds of pickup. A touch of the floor ends
 * the parent square without any reward. A ball takes a bonus or a star once and the square goes,
 * after the plus-one float in the case of the bonus. An ability stays on the board after a hit,
 * can act on further balls, and leaves when the next row is announced.
 */
#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/balls/Ball.h"
#include "game/balls/BallPool.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/Ability.h"
#include "game/board/BonusBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/board/Star.h"
#include "game/core/GameConstants.h"
#include "game/core/PlayStats.h"
#include "game/core/Playfield.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {
namespace {
void SetTrigger(Collider2D* c, bool on) {
  if (c) c->SetEnabled(on);
}
}  // namespace

// --- Bonus ball ---------------------------------------------------------------------------

void BonusBall::OnEnable() { isDead = false; }
void BonusBall::EnableCollider() { SetTrigger(circleCollider, true); }
void BonusBall::DisableCollider() { SetTrigger(circleCollider, false); }

void BonusBall::OnTriggerEnter2D(Collider2D& other) {
  const GameObject& o = other.gameObject();
  if (o.CompareTag("Ball")) {
    if (isDead) return;
    // Set before anything else, so two balls arriving together earn one bonus. It also keeps
    // LevelSquare::EnableColliders from turning the trigger on again after a slide.
    isDead = true;
    DisableCollider();
    if (parent) {
      // The pop goes first: without a marker, PlayPlusOneAnimation parks the square at once, and
      // the pop would show at the parking place.
      parent->PlayPopParticles(SQUARE_TYPE::BONUS);
      parent->PlayPlusOneAnimation();
    }
    if (BallPool* pool = BallPool::Required()) pool->OnBonusBallCollected();
    ++PlayStats::Get().bonusCollected;
    // This count covers one run: PlayStatsRecorder sets it to zero when a run starts.
    ++PlayStats::Get().runBonusCollected;
  } else if (o.CompareTag("Floor")) {
    if (parent) parent->OnSquareDestroyed();
  }
}

// --- Star ---------------------------------------------------------------------------------

void Star::EnableCollider() { SetTrigger(circleCollider, true); }
void Star::DisableCollider() { SetTrigger(circleCollider, false); }

void Star::OnTriggerEnter2D(Collider2D& other) {
  const GameObject& o = other.gameObject();
  if (o.CompareTag("Ball")) {
    ++PlayStats::Get().starsCollected;
    GameHandler* game = GameHandler::Required();
    // The stock and the saved board first, in one commit: a stop before the run's tally is saved
    // costs the results screen one star of its tally, never the player a star or a star twice.
    PlayerPrefsManager::CollectStar(parent ? parent->GetRestingPosition() : glm::vec3(0.f),
                                    parent && game && IsEndlessPlay(game->GetCurrentState()));
    if (game) game->AddSessionStars(1);
    if (LevelBuilder* builder = LevelBuilder::Required()) builder->onStarCollected.Raise();
    // Comes after CollectStar, which needs the square's place on the board; this call moves it to
    // the parking place.
    if (parent) parent->OnSquareDestroyed();
  } else if (o.CompareTag("Floor")) {
    if (parent) parent->OnSquareDestroyed();
  }
}

// --- Ability ------------------------------------------------------------------------------

void Ability::CacheTransform() {
  // The pointer doubles as the "already cached" flag. A second reading could take a scale from the
  // middle of a punch as the normal one.
  if (m_transform) return;
  m_transform = &transform();
  initialScale = m_transform->localScale();
}

void Ability::Start() {
  CacheTransform();
  ReadyLists();
}

void Ability::OnEnable() {
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onNewRowReady.Listen([this] { OnNewRowReady(); }));
}

void Ability::OnDisable() {
  // The tweens stop before the colour and scale are put back, or a running one could overwrite
  // them.
  for (auto& t : beamTweens_) t.Kill();
  for (SpriteRenderer* beam : laserRenderers)
    if (beam) beam->SetColor(invisibleColor);
  hitTween_.Kill();
  if (m_transform) m_transform->SetLocalScale(initialScale);
}

void Ability::SetupNewAbility(int abilityIndex) {
  // A negative index asks for a random ability. The clamp keeps the array index and the enum in
  // range: 9 becomes 5, DEATH.
  if (abilityIndex < 0) abilityIndex = Random::Range(0, 6);
  abilityIndex = std::clamp(abilityIndex, 0, 5);
  currentAbility = static_cast<AbilityType>(abilityIndex);
  if (spriteRenderer && spr_Abilities[static_cast<size_t>(abilityIndex)])
    spriteRenderer->sprite = spr_Abilities[static_cast<size_t>(abilityIndex)];
  // A ball that used the previous ability must count as new for this one.
  ForgetActivators();
}

void Ability::EnableCollider() { SetTrigger(circleCollider, true); }
void Ability::DisableCollider() { SetTrigger(circleCollider, false); }

// angleMax is the width of the range, not its end. SPRING passes 3 and 0.1, so values from 0 to 1
// give 0.1 to 3.1 radians, just short of a half turn: the unit vector always points at least
// slightly upward.
glm::vec2 Ability::RandomVector2(RandomStream& random, float angleMax, float angleMin) {
  const float theta = random.Value() * angleMax + angleMin;
  return {std::cos(theta), std::sin(theta)};
}

void Ability::OnNewRowReady() {
  // An ability nobody hit stays and slides on. For a used one the square may already have begun
  // its slide on the same notification; OnSquareDestroyed stops it.
  if (!wasActivated) return;
  ForgetActivators();
  if (parent) parent->OnSquareDestroyed();
}

void Ability::Announce() {
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->onAbilityTaken.Raise(currentAbility);
}

void Ability::OnTriggerEnter2D(Collider2D& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Floor")) {
    if (parent) parent->OnSquareDestroyed();
    return;
  }
  if (!o.CompareTag("Ball")) return;
  Ball* ball = o.GetComponent<Ball>();
  // The lowest row slides through the launch line on its way to the floor: a ball resting there
  // between turns is not in play, and taking, splitting or throwing it would leave the next turn
  // one landing short or launch it from the parking place, so that it never ends.
  if (ball && !ball->IsInFlight()) return;
  // Set for any ball in play, even one that gets no effect below, so a split ball touching SPLIT
  // still uses the pickup up.
  wasActivated = true;
  // Clones are known only by their object's name, so renaming them would let them split again.
  const bool isClone = o.name().find("SplitBall") != std::string::npos;
  Rigidbody2D* body = other.attachedRigidbody();
  const bool alreadyUsed = std::find(activators.begin(), activators.end(), &o) != activators.end();
  switch (currentAbility) {
    case AbilityType::SPLIT:
      // Once per ball and never for clones; otherwise the balls coming out of a split could split
      // again on the same pickup.
      if (!isClone && !alreadyUsed) {
        Remember(o);
        ++PlayStats::Get().splits;
        if (SplitBallsHandler::Instance && body) {
          const glm::vec3 p = o.transform().position();
          SplitBallsHandler::Instance->SplitBall(p, body->velocity());
        }
        Announce();
      }
      break;
    case AbilityType::BOUNCE:
      // Clones may take a bounce too, but each ball only once.
      if (!alreadyUsed) {
        Remember(o);
        ++PlayStats::Get().bouncesAcquired;
        if (ball) ball->OnBounceAcquired();
        Announce();
      }
      break;
    case AbilityType::SPRING:
      ++PlayStats::Get().springs;
      if (LevelBuilder* builder = LevelBuilder::Required(); builder && body) {
        // Stopping the ball first makes the new direction depend on the push alone, not on how it
        // arrived. SPRING keeps no list, so it acts on every hit.
        body->SetVelocity({0.f, 0.f});
        body->AddForce(RandomVector2(builder->PickupRandom(), 3.f, 0.1f) * GameConstants::BallMovementSpeed);
      }
      Announce();
      break;
    case AbilityType::VERTICAL:
      ++PlayStats::Get().lasers;
      // A vertical beam needs only the column's x; the horizontal one below needs only the row's
      // y.
      if (LevelBuilder* builder = LevelBuilder::Required()) builder->ActivateLaser(true, transform().position().x);
      FlashBeam(0);
      Announce();
      break;
    case AbilityType::HORIZONTAL:
      ++PlayStats::Get().lasers;
      if (LevelBuilder* builder = LevelBuilder::Required()) builder->ActivateLaser(false, transform().position().y);
      FlashBeam(1);
      Announce();
      break;
    case AbilityType::DEATH:
      ++PlayStats::Get().deaths;
      if (body) body->SetVelocity({0.f, 0.f});
      if (ball) {
        ball->PlayDeathSFX();
        ball->SetOutsidePosition();
      }
      // The removed ball will not come down by itself, so its landing is reported here to keep the
      // turn's count complete.
      if (BallPool* pool = BallPool::Required()) pool->OnLanding(Playfield::kRemovedBallLanding, true);
      Announce();
      break;
  }
  PlayHitAnimation();
}

void Ability::FlashBeam(int index) {
  SpriteRenderer* beam = laserRenderers[static_cast<size_t>(index)];
  if (!beam) return;
  Tween& t = beamTweens_[static_cast<size_t>(index)];
  // A new hit restarts the flash from invisible. The beam fades in over 0.1 seconds and then goes
  // out at once.
  t.Kill();
  beam->SetColor(invisibleColor);
  // Only `this` and the index are carried, small enough to need no memory of their own.
  t = Tweens::Color(*beam, visibleColor, 0.1f).OnComplete([this, index] {
    laserRenderers[static_cast<size_t>(index)]->SetColor(invisibleColor);
    beamTweens_[static_cast<size_t>(index)] = {};
  });
}

void Ability::PlayHitAnimation() {
  CacheTransform();
  if (!parent) return;
  hitTween_.Kill();
  // Back to the normal scale first, so quick hits in a row do not build on a half-grown icon.
  m_transform->SetLocalScale(initialScale);
  // Both halves, 0.05 seconds each, use the same handle, so one Kill stops whichever is running.
  hitTween_ = Tweens::Scale(*m_transform, parent->AbilityPunchScale(), 0.05f).OnComplete([this] {
    hitTween_ = Tweens::Scale(*m_transform, initialScale, 0.05f);
  });
}

}  // namespace zuno
