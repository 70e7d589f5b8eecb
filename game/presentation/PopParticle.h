#pragma once
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"

namespace zuno {

class ParticleBurst;
class ParticlePool;
class Scene;

// One pooled pop burst. Played where a square disappears; it parks itself back in its pool
// once the burst is over.
class PopParticle : public Component {
 public:
  // How long a burst stays out of the pool; its particles must be gone by then.
  static constexpr float kReturnDelay = 0.75f;

  // The most chips a broken brick throws (a brick of many points).
  static constexpr int kMostChips = 26;

  ParticleBurst* particles = nullptr;  // set by the object template
  // Chips of a broken brick, in its colours, flying with the pop (set by the object template).
  ParticleBurst* chips = nullptr;

  // Places the burst, gives every particle `_color`, plays it and schedules the return.
  void SetupAndPlay(glm::vec3 _position, Color _color, ParticlePool* particlePool);
  // The same pop, and chips of a broken brick: `points` is what the brick started with, so
  // that a brick of many points breaks into more, larger and faster chips. Nothing here draws
  // from the game's random sequence.
  void PlayChips(Color face, Color start, int points);

  // How many chips, how large and how fast a brick of `points` throws.
  static int ChipCount(int points);
  static float ChipSize(int points);
  static float ChipSpeed(int points);
  // Waits out the burst, then parks this object (which deactivates it).
  Routine ReturnToPool();

 private:
  ParticlePool* m_particlePool = nullptr;
  RoutineHandle returnRoutine_;
};

// The object template of a pop burst: an inactive object with a small ParticleBurst whose
// particles live well under kReturnDelay.
GameObject& MakePopParticle(Scene& scene);

}  // namespace zuno
