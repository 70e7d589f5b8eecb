/*
 * Runs one board cell from its filling to its return to the pool. An Enable method sets
 * currentType and shows the matching child, and the getters and collider switches then go by
 * currentType and brickType. Each announced row starts a slide with the colliders off, and
 * OnSlideComplete turns them on again and reports to the builder. OnSquareDestroyed is the common
 * way out: it stops the tweens, hides the content and parks the square.
 */
#include "game/board/LevelSquare.h"

#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "game/board/Ability.h"
#include "game/board/BonusBall.h"
#include "game/board/Brick.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/SquarePool.h"
#include "game/board/Star.h"
#include "game/core/Playfield.h"

namespace zuno {
namespace {
// Frozen in the four challenge states. A state absent from the traits table counts as advancing,
// so it is not frozen.
bool BoardFrozen() { return !BoardAdvances(GameHandler::CurrentState()); }
}  // namespace

void LevelSquare::OnEnable() {
  if (LevelBuilder* builder = LevelBuilder::Required())
    WhileEnabled(builder->onNewRowReady.Listen([this] { OnNewRowReady(); }));
}

// Must run before the first move: a later reading would record a place on the board as the parking
// place that OnSquareDestroyed goes back to.
void LevelSquare::CacheTransform() {
  if (transformCached_) return;
  transformCached_ = true;
  initialPosition = transform().position();
}

void LevelSquare::SetPosition(const glm::vec3& position) {
  CacheTransform();
  transform().SetPosition(position);
}

glm::vec3 LevelSquare::GetPosition() const { return transform().position(); }

// Stays true until the bonus child is next enabled, and does not look at currentType: a square
// reused as a brick can still answer true.
bool LevelSquare::IsBonusCollected() const { return bonusChild && bonusChild->IsDead(); }

void LevelSquare::HidePickups() {
  if (bonusChild) bonusChild->gameObject().SetActive(false);
  if (starChild) starChild->gameObject().SetActive(false);
  if (abilityChild) abilityChild->gameObject().SetActive(false);
}

void LevelSquare::HideAllBrickChildren() {
  for (Brick* b : brickChildren)
    if (b) b->gameObject().SetActive(false);
}

// Unlike the other Enable methods, this hides no other brick shape, so a different shape shown
// earlier must be hidden beforehand.
void LevelSquare::EnableBrick(int currentRow, BRICK_TYPE _brickType) {
  currentType = SQUARE_TYPE::BRICK;
  brickType = _brickType;
  Brick* brick = brickChildren[static_cast<size_t>(_brickType)];
  if (brick) {
    brick->gameObject().SetActive(true);
    brick->SetHP(currentRow);  // points, collider on, label and colour
  }
  HidePickups();
  m_isActive = true;
}

void LevelSquare::EnableBonus() {
  currentType = SQUARE_TYPE::BONUS;
  HideAllBrickChildren();
  HidePickups();
  if (bonusChild) bonusChild->gameObject().SetActive(true);
  m_isActive = true;
}

void LevelSquare::EnableStar() {
  currentType = SQUARE_TYPE::STAR;
  HideAllBrickChildren();
  HidePickups();
  if (starChild) starChild->gameObject().SetActive(true);
  m_isActive = true;
}

void LevelSquare::EnableAbility(int abilityIndex) {
  currentType = SQUARE_TYPE::ABILITY;
  HideAllBrickChildren();
  HidePickups();
  if (abilityChild) {
    abilityChild->gameObject().SetActive(true);
    abilityChild->SetupNewAbility(abilityIndex);
  }
  m_isActive = true;
}

int LevelSquare::GetHP() const {
  if (currentType != SQUARE_TYPE::BRICK) return 0;
  const Brick* b = brickChildren[static_cast<size_t>(brickType)];
  return b ? b->GetHP() : 0;
}

// -1 means no ability, the same value as the default of SaveSquare::abilityType.
int LevelSquare::GetAbilityType() const {
  if (currentType != SQUARE_TYPE::ABILITY || !abilityChild) return -1;
  return abilityChild->GetAbilityType();
}

void LevelSquare::DisableColliders() {
  switch (currentType) {
    case SQUARE_TYPE::BRICK:
      if (Brick* b = brickChildren[static_cast<size_t>(brickType)]) b->DisableCollider();
      break;
    case SQUARE_TYPE::BONUS:
      if (bonusChild) bonusChild->DisableCollider();
      break;
    case SQUARE_TYPE::STAR:
      if (starChild) starChild->DisableCollider();
      break;
    case SQUARE_TYPE::ABILITY:
      if (abilityChild) abilityChild->DisableCollider();
      break;
    case SQUARE_TYPE::NONE: break;
  }
}

void LevelSquare::EnableColliders() {
  switch (currentType) {
    case SQUARE_TYPE::BRICK:
      if (Brick* b = brickChildren[static_cast<size_t>(brickType)]) b->EnableCollider();
      break;
    case SQUARE_TYPE::BONUS:
      // A collected bonus ball keeps its trigger off while its plus-one floats.
      if (bonusChild && !bonusChild->IsDead()) bonusChild->EnableCollider();
      break;
    case SQUARE_TYPE::STAR:
      if (starChild) starChild->EnableCollider();
      break;
    case SQUARE_TYPE::ABILITY:
      if (abilityChild) abilityChild->EnableCollider();
      break;
    case SQUARE_TYPE::NONE: break;
  }
}

void LevelSquare::OnNewRowReady() {
  if (BoardFrozen()) return;
  const float offset = LevelBuilder::Instance ? LevelBuilder::Instance->GetBrickOffset() : Playfield::kCell;
  // The step starts from where the square is now, so rows stay aligned only if the last slide has
  // ended. With an offset of 1, a square at y = 3 goes to y = 2.
  targetPosition = transform().position() + glm::vec3(0.f, -offset, 0.f);
  DisableColliders();
  sliding_ = true;
  slideTween_.Kill();
  slideTween_ = Tweens::Move(transform(), targetPosition, movementDuration).OnComplete([this] { OnSlideComplete(); });
}

void LevelSquare::OnSlideComplete() {
  // Cleared first, so that GetRestingPosition reads the real position in the calls below.
  sliding_ = false;
  slideTween_ = {};
  // A live brick that ends its move below the bottom line ends the run.
  Brick* brick = brickChildren[static_cast<size_t>(brickType)];
  // brickType keeps its last shape when the square holds a pickup, so the active check is what
  // stops a star or bonus below the line from ending the run.
  if (brick && brick->gameObject().activeSelf() && transform().position().y < LevelBuilder::kBottomLine &&
      GameHandler::Instance)
    GameHandler::Instance->EndRunFromBoard();
  EnableColliders();
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->OnSquareInNewPosition();
}

// Call it before OnSquareDestroyed, which moves the square away from the place where the pop
// belongs.
void LevelSquare::PlayPopParticles(SQUARE_TYPE type) {
  if (LevelBuilder* builder = LevelBuilder::Required()) builder->onSquarePopped.Raise(transform().position(), type);
}

void LevelSquare::PlayBreakParticles(Color face, Color start, int points) {
  if (LevelBuilder* builder = LevelBuilder::Required())
    builder->onBrickBroken.Raise(transform().position(), face, start, points);
}

void LevelSquare::PlayPlusOneAnimation() {
  if (bonusChild) bonusChild->gameObject().SetActive(false);
  // With no marker there is nothing to wait for, so the square ends at once. Otherwise it stays in
  // use for the two seconds of the float.
  if (!plusOneTextChild) {
    OnSquareDestroyed();
    return;
  }
  plusOneTextChild->SetActive(true);
  // The marker is a child of the square: it rises locally and still slides with the board.
  Transform& marker = plusOneTextChild->transform();
  auto seq = Tweens::Sequence();
  seq.Append(Tweens::MoveLocalY(marker, marker.localPosition().y + 0.25f, 2.f));
  if (plusOneRenderer) seq.Join(Tweens::Fade(*plusOneRenderer, 0.f, 2.f));
  seq.OnComplete([this] { OnSquareDestroyed(); });
  plusOneTween_ = seq;
}

void LevelSquare::OnSquareDestroyed() {
  // With the type at NONE, EnableColliders has no effect on this square until it is filled again.
  currentType = SQUARE_TYPE::NONE;
  // The slide and the plus-one float end with the square: a parked square never moves.
  slideTween_.Kill();
  slideTween_ = {};
  plusOneTween_.Kill();
  plusOneTween_ = {};
  sliding_ = false;
  if (Brick* b = brickChildren[static_cast<size_t>(brickType)]) b->gameObject().SetActive(false);
  HidePickups();
  if (abilityChild) abilityChild->ResetActivation();
  // Undoes the float for the next use: full alpha again, and back on the square's centre. As a
  // child, the marker then travels with the square to the parking place.
  if (plusOneTextChild) {
    plusOneTextChild->SetActive(false);
    if (plusOneRenderer) plusOneRenderer->SetAlpha(1.f);
    const glm::vec3 p = transform().position();
    plusOneTextChild->transform().SetPosition({p.x, p.y, 0.f});
  }
  // Needed for a square that was never placed: initialPosition would still be zero, and the square
  // would be parked at the origin.
  CacheTransform();
  transform().SetPosition(initialPosition);
  m_isActive = false;
  // Last, so the square is fully reset before the pool can hand it out again.
  if (squarePool) squarePool->ReturnToPool(this);
}

void LevelSquare::SetPool(SquarePool* pool) {
  if (!squarePool) squarePool = pool;
}

}  // namespace zuno
