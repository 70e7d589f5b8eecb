/*
 * Plays one coloured burst and hands its object back to the pool after a fixed delay. SetupAndPlay
 * starts the ReturnToPool coroutine, and returnRoutine_ tracks the pending wait so that a replay
 * can cancel it. MakePopParticle builds the object with its particle settings.
 */
#include "game/presentation/PopParticle.h"

#include "engine/Scene.h"
#include "engine/render/ParticleBurst.h"
#include "game/core/Playfield.h"
#include "game/presentation/ParticlePool.h"

namespace zuno {

void PopParticle::SetupAndPlay(glm::vec3 _position, Color _color, ParticlePool* particlePool) {
  transform().SetPosition(_position);
  if (particles) {
    particles->palette.assign(1, _color);
    particles->Play();
  }
  m_particlePool = particlePool;
  // A burst replayed before its return starts its wait afresh.
  if (returnRoutine_) StopCoroutine(returnRoutine_);
  returnRoutine_ = StartCoroutine(ReturnToPool());
}

Routine PopParticle::ReturnToPool() {
  co_await Yielders::Seconds(kReturnDelay);
  // Cleared before the object is parked, so the next SetupAndPlay does not try to stop a wait that
  // has already ended.
  returnRoutine_ = {};
  if (m_particlePool) m_particlePool->ReturnToPool(this);
}

GameObject& MakePopParticle(Scene& scene) {
  GameObject& object = scene.CreateInactiveObject("PopParticle");
  auto& burst = object.AddComponent<ParticleBurst>();
  burst.count = 14;
  // Must stay below kReturnDelay: 0.5 s against 0.75 s leaves a quarter second before the object
  // is parked.
  burst.lifetime = 0.5f;
  burst.speedMin = 1.2f;
  burst.speedMax = 3.2f;
  burst.drag = 3.f;
  burst.gravity = 2.f;
  burst.sizeStart = 0.16f;
  burst.sizeEnd = 0.04f;
  burst.spawnExtent = {0.5f, 0.5f};
  burst.sortingOrder = DrawOrder::kBurst;
  burst.palette.reserve(1);  // replaying a burst never allocates its colour
  burst.Prepare();           // nor its first play its particles
  object.AddComponent<PopParticle>().particles = &burst;
  return object;
}

}  // namespace zuno
