#pragma once
#include <array>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/Color.h"
#include "engine/render/Renderer.h"

namespace zuno {

// A burst of small particles from the object's position: confetti, pops. The particle store is
// sized once, so playing a burst never allocates. Particles live in world space (they do not
// follow the object after they leave) and run on game time.
class ParticleBurst : public Renderer {
 public:
  int count = 24;
  float lifetime = 0.75f;  // seconds until a particle is gone
  float speedMin = 1.5f, speedMax = 4.f;
  float angleMin = 0.f, angleMax = 6.2831853f;  // radians of the launch direction
  float gravity = 0.f;                          // world units per second squared, downwards
  float drag = 1.5f;                            // per second
  float sizeStart = 0.12f, sizeEnd = 0.f;
  glm::vec2 spawnExtent{0.f, 0.f};  // particles start anywhere in this box around the object
  std::vector<Color> palette;       // each particle takes one; empty: the renderer colour
  bool spin = false;                // square particles turning as they fly (confetti)
  // Draws its randomness from the cosmetic generator instead of the game's, so that playing it
  // leaves the game's sequence where it was.
  bool cosmetic = false;

  // Sizes the particle store for `count` (waking does it too): a burst made ahead of play calls
  // it so that its first play takes no memory. The store keeps its largest size, so a burst
  // prepared for its largest count plays any smaller one without memory.
  void Prepare();
  void Play();  // starts a new burst (an old one still flying is dropped)
  void Stop();  // removes every particle at once
  bool IsPlaying() const { return alive_ > 0; }
  int AliveCount() const { return alive_; }

  void Awake() override;
  void Start() override;  // sizes the store again: `count` is often set after waking
  void Update() override;
  void Draw(RenderContext& context) override;

 private:
  struct Particle {
    glm::vec2 position{0.f}, velocity{0.f};
    float age = 0.f, angle = 0.f, turn = 0.f;
    Color color;
    bool alive = false;
  };
  float Draw(float minInclusive, float maxInclusive) const;
  std::vector<Particle> particles_;
  int alive_ = 0;
};

}  // namespace zuno
