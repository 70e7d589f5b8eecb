#pragma once
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"

namespace zuno {

// One vector primitive. Coordinates are in the space of whoever draws it (unit space inside a
// Sprite, local units in a ShapeRenderer); y points up. A thickness above zero turns a rect,
// rounded rect, circle or polygon into its outline, centred on the edge.
struct Shape {
  enum class Kind : uint8_t { Rect, RoundedRect, Circle, Triangle, Polygon, Line, Gradient };

  Kind kind = Kind::Rect;
  Color color = Color::White();
  Color bottomColor = Color::White();  // a gradient's colour at its bottom edge (`color` at the top)
  glm::vec2 center{0.f, 0.f};
  glm::vec2 size{1.f, 1.f};       // rects: extents; circles: diameters (unequal ones make an ellipse)
  float radius = 0.f;             // corner radius of a rounded rect
  float thickness = 0.f;          // outline width, or the width of a line
  std::vector<glm::vec2> points;  // triangle (3), polygon (convex, or star-shaped about its centroid), line (2)

  static Shape Rect(glm::vec2 center, glm::vec2 size, Color color = Color::White());
  static Shape RoundedRect(glm::vec2 center, glm::vec2 size, float radius, Color color = Color::White());
  static Shape Circle(glm::vec2 center, float radius, Color color = Color::White());
  static Shape Ellipse(glm::vec2 center, glm::vec2 radii, Color color = Color::White());
  // The band spans radius - thickness/2 .. radius + thickness/2.
  static Shape Ring(glm::vec2 center, float radius, float thickness, Color color = Color::White());
  static Shape Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color = Color::White());
  static Shape Polygon(std::vector<glm::vec2> points, Color color = Color::White());
  static Shape Line(glm::vec2 a, glm::vec2 b, float width, Color color = Color::White());
  // A rect blended smoothly from `top` to `bottom`, with hard edges (for backdrops).
  static Shape Gradient(glm::vec2 center, glm::vec2 size, Color top, Color bottom);
  static Shape RectOutline(glm::vec2 center, glm::vec2 size, float thickness, Color color = Color::White());
  static Shape RoundedRectOutline(glm::vec2 center, glm::vec2 size, float radius, float thickness,
                                  Color color = Color::White());
  static Shape PolygonOutline(std::vector<glm::vec2> points, float thickness, Color color = Color::White());
};

// An immutable vector drawing in unit space: the square -0.5..0.5 on both axes is what the
// drawer's size maps to (shapes may reach outside it). Drawn tinted by the renderer colour.
class Sprite {
 public:
  explicit Sprite(std::vector<Shape> shapes, std::string name = {})
      : shapes_(std::move(shapes)), name_(std::move(name)) {}
  const std::vector<Shape>& shapes() const { return shapes_; }
  const std::string& name() const { return name_; }

 private:
  std::vector<Shape> shapes_;
  std::string name_;
};

using SpritePtr = std::shared_ptr<const Sprite>;

inline SpritePtr MakeSprite(std::vector<Shape> shapes, std::string name = {}) {
  return std::make_shared<const Sprite>(std::move(shapes), std::move(name));
}

// The sprite sheet of rich text: `<sprite=N>` draws entry N. The game registers its icons
// into main() at start-up.
class SpriteAtlas {
 public:
  void Set(int index, SpritePtr sprite);
  const Sprite* Get(int index) const;  // nullptr when nothing is registered there
  void Clear() { sprites_.clear(); }
  size_t size() const { return sprites_.size(); }

  static SpriteAtlas& main();
  static constexpr int kMaxIndex = 4095;

 private:
  std::vector<SpritePtr> sprites_;
};

}  // namespace zuno
