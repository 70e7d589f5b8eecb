/*
 * Fills in Shape records and keeps the table of sprites looked up by index. The factories only
 * store data and leave drawing to others: box-like shapes use center and size, the rest use
 * points. Outline factories build the filled shape and then set its thickness, so a thickness of 0
 * gives exactly the filled one.
 */
#include "engine/render/Sprite.h"

namespace zuno {

Shape Shape::Rect(glm::vec2 center, glm::vec2 size, Color color) {
  Shape s;
  s.kind = Kind::Rect;
  s.center = center;
  s.size = size;
  s.color = color;
  return s;
}

Shape Shape::Gradient(glm::vec2 center, glm::vec2 size, Color top, Color bottom) {
  Shape s = Rect(center, size, top);
  // Rect has already stored `top` in color; only the kind and the second colour remain.
  s.kind = Kind::Gradient;
  s.bottomColor = bottom;
  return s;
}

Shape Shape::RoundedRect(glm::vec2 center, glm::vec2 size, float radius, Color color) {
  Shape s = Rect(center, size, color);
  s.kind = Kind::RoundedRect;
  s.radius = radius;
  return s;
}

Shape Shape::Circle(glm::vec2 center, float radius, Color color) { return Ellipse(center, {radius, radius}, color); }

Shape Shape::Ellipse(glm::vec2 center, glm::vec2 radii, Color color) {
  Shape s;
  s.kind = Kind::Circle;
  s.center = center;
  // Size holds diameters: radii of (3, 1) are stored as (6, 2).
  s.size = radii * 2.f;
  s.color = color;
  return s;
}

Shape Shape::Ring(glm::vec2 center, float radius, float thickness, Color color) {
  // A ring is a circle with a thickness, not a kind of its own: radius 10 and thickness 2 give
  // size (20, 20) and a band from 9 to 11.
  Shape s = Circle(center, radius, color);
  s.thickness = thickness;
  return s;
}

Shape Shape::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color) {
  Shape s;
  s.kind = Kind::Triangle;
  s.points = {a, b, c};
  s.color = color;
  return s;
}

Shape Shape::Polygon(std::vector<glm::vec2> points, Color color) {
  Shape s;
  s.kind = Kind::Polygon;
  s.points = std::move(points);
  s.color = color;
  return s;
}

Shape Shape::Line(glm::vec2 a, glm::vec2 b, float width, Color color) {
  Shape s;
  s.kind = Kind::Line;
  s.points = {a, b};
  // For a line, thickness is its full width.
  s.thickness = width;
  s.color = color;
  return s;
}

Shape Shape::RectOutline(glm::vec2 center, glm::vec2 size, float thickness, Color color) {
  Shape s = Rect(center, size, color);
  s.thickness = thickness;
  return s;
}

Shape Shape::RoundedRectOutline(glm::vec2 center, glm::vec2 size, float radius, float thickness, Color color) {
  Shape s = RoundedRect(center, size, radius, color);
  s.thickness = thickness;
  return s;
}

Shape Shape::PolygonOutline(std::vector<glm::vec2> points, float thickness, Color color) {
  Shape s = Polygon(std::move(points), color);
  s.thickness = thickness;
  return s;
}

void SpriteAtlas::Set(int index, SpritePtr sprite) {
  if (index < 0 || index > kMaxIndex) return;  // a stray huge index must not allocate the world
  // Grows just far enough: index 5 in an empty atlas makes six slots, of which 0 to 4 stay null
  // and read as unregistered.
  if (static_cast<size_t>(index) >= sprites_.size()) sprites_.resize(static_cast<size_t>(index) + 1);
  sprites_[static_cast<size_t>(index)] = std::move(sprite);
}

// The pointer is borrowed. Replacing the entry or clearing the atlas may free the sprite, so don't
// keep it across either.
const Sprite* SpriteAtlas::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= sprites_.size()) return nullptr;
  return sprites_[static_cast<size_t>(index)].get();
}

SpriteAtlas& SpriteAtlas::main() {
  // Built on the first call and shared by all callers.
  static SpriteAtlas atlas;
  return atlas;
}

}  // namespace zuno
