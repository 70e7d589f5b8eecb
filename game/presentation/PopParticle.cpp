#include "game/presentation/PopParticle.h"

#include <algorithm>
#include <cmath>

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

namespace {
// Steps of a brick's points, 0 for one point, about 6.6 for a hundred.
float PointSteps(int points) { return std::log2(static_cast<float>(std::max(1, points))); }
}  // namespace

int PopParticle::ChipCount(int points) {
  return std::min(kMostChips, 8 + static_cast<int>(std::lround(2.7f * PointSteps(points))));
}

float PopParticle::ChipSize(int points) { return std::min(0.32f, 0.17f + 0.024f * PointSteps(points)); }

float PopParticle::ChipSpeed(int points) { return std::min(5.5f, 3.f + 0.4f * PointSteps(points)); }

void PopParticle::PlayChips(Color face, Color start, int points) {
  if (!chips) return;
  chips->count = ChipCount(points);
  chips->sizeStart = ChipSize(points);
  chips->sizeEnd = chips->sizeStart * 0.35f;
  chips->speedMax = ChipSpeed(points);
  // The palette keeps the room the template gave it: three colours, assigned in place.
  chips->palette.resize(3);
  chips->palette[0] = start;
  chips->palette[1] = face;
  chips->palette[2] = Color{std::min(1.f, start.r * 0.7f + 0.3f), std::min(1.f, start.g * 0.7f + 0.3f),
                            std::min(1.f, start.b * 0.7f + 0.3f), 1.f};
  chips->Play();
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
  // Square chips tumbling out of the brick's box and falling away, well inside kReturnDelay.
  auto& chips = object.AddComponent<ParticleBurst>();
  chips.cosmetic = true;
  chips.lifetime = 0.6f;
  chips.speedMin = 1.f;
  chips.drag = 2.2f;
  chips.gravity = 7.f;
  chips.spawnExtent = {Playfield::kCell * 0.8f, Playfield::kCell * 0.8f};
  chips.spin = true;
  chips.sortingOrder = DrawOrder::kBurst;
  chips.palette.reserve(3);
  chips.count = PopParticle::kMostChips;
  chips.Prepare();  // the store keeps room for the most chips: a smaller count takes no memory
  chips.count = 0;
  auto& pop = object.AddComponent<PopParticle>();
  pop.particles = &burst;
  pop.chips = &chips;
  return object;
}

}  // namespace zuno
