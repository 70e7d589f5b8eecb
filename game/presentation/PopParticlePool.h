#pragma once
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "game/core/BoardTypes.h"
#include "game/core/Instances.h"
#include "game/core/Playfield.h"

namespace zuno {

class ParticlePool;
class PopParticle;

// Plays a pop burst where a square disappears: yellow for a broken brick, light blue for a
// collected bonus ball; a broken brick also throws chips in its own colours. The bursts come
// from the ParticlePool on the same object.
class PopParticlePool : public Component, public PlainInstance<PopParticlePool> {
 public:
  ParticlePool* particlePool = nullptr;  // found on this object when it wakes
  int currentParticleIndex = -1;

  // The most bursts out at once: every square of a full board popping inside one burst's time.
  static constexpr size_t kMostBurstsAtOnce = static_cast<size_t>(Playfield::kMostSquares);

  // Makes the pool hold `count` bursts now, so that play never makes one (the scene asks for
  // kMostBurstsAtOnce when it is built).
  void PrepareBursts(size_t count = kMostBurstsAtOnce);

  void Awake() override;
  void OnDestroy() override;

  void EnablePopParticle(glm::vec3 _position, SQUARE_TYPE squareType);
  // A brick broken: its pop, with chips in the colours it showed (`face` last, `start` when it
  // came with all its `points`).
  void EnableBrickBreak(glm::vec3 _position, Color face, Color start, int points);

 private:
  PopParticle* Play(glm::vec3 _position, SQUARE_TYPE squareType);
};

}  // namespace zuno
