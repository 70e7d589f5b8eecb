#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"

namespace zuno {

// Orthographic camera looking down -z at its transform's position (rotation about z is
// followed). Screen points are pixels of the logical screen, origin top left, y down, as
// Input reports them; without a size argument the screen is Screen::width() x height().
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  // Half the visible height in world units.
  float orthographicSize = 5.f;
  // At least this much of the world shows either side of the camera's x (0: no such floor): on a
  // screen too narrow for it the view widens, and its height grows by the same factor, so that
  // a picture fitted by height keeps a margin at the sides.
  float minHalfWidth = 0.f;
  Color backgroundColor = Color(0.f, 0.f, 0.f, 1.f);
  // False while an opaque screen covers the whole view: the world is not drawn beneath it.
  bool drawsWorld = true;
  // World units the picture is moved by (a screen shake). Only what is drawn moves: a press is
  // still read against the camera's own position, so aiming never jitters with it.
  glm::vec2 drawOffset{0.f, 0.f};

  // The first camera, in creation order, that is active and enabled; nullptr if none.
  static Camera* main();

  glm::vec3 ScreenToWorldPoint(glm::vec2 screen) const;  // z = 0
  glm::vec2 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(glm::vec2 screen, glm::vec2 screenSize) const;
  glm::vec2 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
  // World (x, y) to screen pixels, as a 2D affine matrix.
  glm::mat3 WorldToScreenMatrix(glm::vec2 screenSize) const;
  // The matrix the world is drawn with: WorldToScreenMatrix moved by `drawOffset`.
  glm::mat3 DrawMatrix(glm::vec2 screenSize) const;
  // Screen pixels per world unit.
  float PixelsPerUnit(glm::vec2 screenSize) const;
  // Half the height that shows on a screen of this size: the orthographic size, or more where
  // `minHalfWidth` asks for it.
  float VisibleHalfHeight(glm::vec2 screenSize) const;
  // The visible world width over height for the current screen.
  float aspect() const;

 private:
  static std::vector<Camera*>& Registry();
};

}  // namespace zuno
