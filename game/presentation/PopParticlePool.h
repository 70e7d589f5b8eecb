#pragma once
#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "game/core/BoardTypes.h"
#include "game/core/Instances.h"

namespace zuno {

class ParticlePool;

// Plays a pop burst where a square disappears: yellow for a broken brick, light blue for a
// collected bonus ball. The bursts come from the ParticlePool on the same object.
class PopParticlePool : public Component, public PlainInstance<PopParticlePool> {
 public:
  ParticlePool* particlePool = nullptr;  // found on this object when it wakes
  int currentParticleIndex = -1;

  void Awake() override;
  void OnDestroy() override;

  void EnablePopParticle(glm::vec3 _position, SQUARE_TYPE squareType);
};

}  // namespace zuno
