/*
 * Launches a burst of particles, moves them each frame and draws them shrinking and fading. Play()
 * refills the whole store and counts the living; Update() lowers that count as particles age out,
 * and at zero both it and the drawing return at once. The private Draw overload picks random
 * numbers and has nothing to do with rendering.
 */
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/RenderContext.h"

namespace zuno {

void ParticleBurst::Awake() { Prepare(); }

void ParticleBurst::Start() { Prepare(); }

void ParticleBurst::Prepare() { particles_.resize(static_cast<size_t>(std::max(0, count))); }

float ParticleBurst::Draw(float minInclusive, float maxInclusive) const {
  return cosmetic ? Random::Cosmetic().Range(minInclusive, maxInclusive) : Random::Range(minInclusive, maxInclusive);
}

void ParticleBurst::Play() {
  if (particles_.size() != static_cast<size_t>(std::max(0, count))) Prepare();
  const glm::vec3 origin = transform().position();
  alive_ = 0;
  for (Particle& p : particles_) {
    // Unless cosmetic is set, these draws advance the game's random sequence, so their number and
    // order matter: spin and a filled palette each add one per particle.
    const float a = Draw(angleMin, angleMax);
    const float speed = Draw(speedMin, speedMax);
    // The extent is the box's full size: 2 starts particles within 1 unit either side.
    p.position = {origin.x + Draw(-spawnExtent.x, spawnExtent.x) * 0.5f,
                  origin.y + Draw(-spawnExtent.y, spawnExtent.y) * 0.5f};
    p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
    p.age = 0.f;
    p.angle = Draw(0.f, 6.2831853f);
    p.turn = spin ? Draw(-8.f, 8.f) : 0.f;
    if (palette.empty()) {
      p.color = color();
    } else if (cosmetic) {
      p.color = palette[static_cast<size_t>(Random::Cosmetic().Range(0, static_cast<int>(palette.size())))];
    } else {
      p.color = palette[static_cast<size_t>(Random::Range(0, static_cast<int>(palette.size())))];
    }
    p.alive = true;
    ++alive_;
  }
}

void ParticleBurst::Stop() {
  for (Particle& p : particles_) p.alive = false;
  alive_ = 0;
}

void ParticleBurst::Update() {
  if (alive_ == 0) return;
  const float dt = Time::deltaTime();
  // A drag of 1.5 over 0.02 s keeps 0.97 of the velocity. The floor of 0 stops a long frame from
  // reversing it: 1 s would give -0.5.
  const float damping = std::max(0.f, 1.f - drag * dt);
  for (Particle& p : particles_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= lifetime) {
      p.alive = false;
      --alive_;
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.velocity *= damping;
    p.position += p.velocity * dt;
    p.angle += p.turn * dt;
  }
}

void ParticleBurst::Draw(RenderContext& context) {
  if (alive_ == 0) return;
  // Positions are already in world space, so the object's transform must not be applied again.
  context.SetModel(glm::mat3(1.f));
  for (const Particle& p : particles_) {
    if (!p.alive) continue;
    const float t = std::clamp(p.age / lifetime, 0.f, 1.f);
    const float size = sizeStart + (sizeEnd - sizeStart) * t;
    if (size <= 0.f) continue;
    Color c = p.color;
    // The fade is slow at first: halfway through its life a particle keeps 0.75 of its opacity.
    c.a *= color().a * (1.f - t * t);
    if (spin) {
      // A turning confetti strip: a thin rectangle drawn as two triangles.
      const glm::vec2 ax{std::cos(p.angle) * size * 0.5f, std::sin(p.angle) * size * 0.5f};
      // This is the long half axis turned a quarter and halved, so a size of 0.12 gives a strip of
      // 0.12 by 0.06.
      const glm::vec2 ay{-ax.y * 0.5f, ax.x * 0.5f};
      const glm::vec2 q[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay};
      context.FillPolygon(q, c);
    } else {
      context.FillCircle(p.position, size * 0.5f, c);
    }
  }
}

}  // namespace zuno
