/*
 * Takes a burst from the pool, switches it on and plays it in the colour of the square that went.
 * Both public calls go through Play, and a broken brick adds chips to the burst it returns. The
 * burst hands itself back to the pool later.
 */
#include "game/presentation/PopParticlePool.h"

#include "engine/Color.h"
#include "engine/Log.h"
#include "game/presentation/ParticlePool.h"
#include "game/presentation/PopParticle.h"

namespace zuno {

void PopParticlePool::Awake() {
  RegisterInstance(this);
  particlePool = GetComponent<ParticlePool>();
}

void PopParticlePool::OnDestroy() { UnregisterInstance(this); }

void PopParticlePool::PrepareBursts(size_t count) {
  // Looked up here too, so the pool can be filled before Awake has run.
  if (!particlePool) particlePool = GetComponent<ParticlePool>();
  if (particlePool) particlePool->Prepare(count);
}

void PopParticlePool::EnablePopParticle(glm::vec3 _position, SQUARE_TYPE squareType) { Play(_position, squareType); }

void PopParticlePool::EnableBrickBreak(glm::vec3 _position, Color face, Color start, int points) {
  if (PopParticle* burst = Play(_position, SQUARE_TYPE::BRICK)) burst->PlayChips(face, start, points);
}

PopParticle* PopParticlePool::Play(glm::vec3 _position, SQUARE_TYPE squareType) {
  Color color = Color::White();
  switch (squareType) {
    case SQUARE_TYPE::BRICK: color = Color::FromHex("#FFF301").value_or(color); break;
    case SQUARE_TYPE::BONUS: color = Color::FromHex("#6DE5FE").value_or(color); break;
    // Any other type is logged and still pops, in white.
    default: Log::Info("Invalid pop color. This should not happen"); break;
  }
  // The pool may have joined the object after this component woke.
  if (!particlePool) particlePool = GetComponent<ParticlePool>();
  if (!particlePool) return nullptr;
  PopParticle* burst = particlePool->Get();
  if (!burst) return nullptr;
  // Bursts are parked inactive, so the object is switched on before its particles and return
  // routine start.
  burst->gameObject().SetActive(true);
  burst->SetupAndPlay(_position, color, particlePool);
  return burst;
}

}  // namespace zuno
