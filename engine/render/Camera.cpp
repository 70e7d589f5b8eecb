/*
 * Maps world positions to pixels of the logical screen and back, through one affine matrix built
 * from the camera's transform and its visible height. Both point conversions go through that
 * matrix, and drawing adds its offset on top of it. Cameras enter themselves in the current
 * engine's registry, where the main one is looked up.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace zuno {
namespace {
glm::vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
}  // namespace

// Creating and destroying a camera both come through here, so an engine has to be current at
// either moment.
std::vector<Camera*>& Camera::Registry() {
  Engine* engine = Engine::Current();
  if (!engine) Log::Fatal("Camera used outside an engine");
  return engine->registries().cameras;
}

Camera::Camera() { Registry().push_back(this); }

// Erasing keeps the order of the others, which main() relies on to pick the earliest.
Camera::~Camera() { std::erase(Registry(), this); }

Camera* Camera::main() {
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled() && !c->gameObject().destroyed()) return c;
  return nullptr;
}

float Camera::VisibleHalfHeight(glm::vec2 screenSize) const {
  float half = orthographicSize;
  // With a size of 5, a minHalfWidth of 3 and a 540 x 1170 screen, the half height becomes 3 *
  // 1170 / 540 = 6.5; at 90 pixels per unit the 270 pixels beside the centre then show 3 units.
  if (minHalfWidth > 0.f && screenSize.x > 0.f) half = std::max(half, minHalfWidth * screenSize.y / screenSize.x);
  return half;
}

float Camera::PixelsPerUnit(glm::vec2 screenSize) const {
  // A zero or negative size would make the mapping singular.
  return screenSize.y / (2.f * std::max(VisibleHalfHeight(screenSize), 1e-4f));
}

float Camera::aspect() const {
  const glm::vec2 s = ScreenSize();
  return s.y > 0.f ? s.x / s.y : 1.f;
}

glm::mat3 Camera::WorldToScreenMatrix(glm::vec2 screenSize) const {
  const float ppu = PixelsPerUnit(screenSize);
  const glm::vec3 p = transform().position();
  const float a = -glm::radians(transform().eulerZ());
  const float c = std::cos(a), s = std::sin(a);
  // screen = centre + (ppu, -ppu) * R(-angle) * (world - position)
  glm::mat3 m(1.f);
  // glm indexes the column first: m[2] holds the translation, which puts the camera's own position
  // at the screen's centre.
  m[0][0] = ppu * c;
  m[0][1] = -ppu * s;
  m[1][0] = -ppu * s;
  m[1][1] = -ppu * c;
  const float tx = -(c * p.x - s * p.y), ty = -(s * p.x + c * p.y);
  m[2][0] = ppu * tx + screenSize.x * 0.5f;
  m[2][1] = -ppu * ty + screenSize.y * 0.5f;
  return m;
}

glm::mat3 Camera::DrawMatrix(glm::vec2 screenSize) const {
  glm::mat3 m = WorldToScreenMatrix(screenSize);
  if (drawOffset.x == 0.f && drawOffset.y == 0.f) return m;
  // Every world point is drawn where point + offset would be.
  const glm::vec3 shift = m * glm::vec3(drawOffset, 0.f);
  // The third component of 0 kept the translation out of the shift: at 90 pixels per unit,
  // unrotated, an offset of (0, 0.1) moves the picture 9 pixels up.
  m[2][0] += shift.x;
  m[2][1] += shift.y;
  return m;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec2 screen, glm::vec2 screenSize) const {
  const glm::vec3 w = glm::inverse(WorldToScreenMatrix(screenSize)) * glm::vec3(screen, 1.f);
  return {w.x, w.y, 0.f};
}

glm::vec2 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
  const glm::vec3 s = WorldToScreenMatrix(screenSize) * glm::vec3(world.x, world.y, 1.f);
  return {s.x, s.y};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec2 screen) const { return ScreenToWorldPoint(screen, ScreenSize()); }

glm::vec2 Camera::WorldToScreenPoint(const glm::vec3& world) const { return WorldToScreenPoint(world, ScreenSize()); }

}  // namespace zuno
