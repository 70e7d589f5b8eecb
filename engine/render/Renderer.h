#pragma once
#include <cstdint>

#include "engine/Color.h"
#include "engine/GameObject.h"

namespace zuno {

class RenderContext;

// Where a renderer draws: world units through the main camera, or logical screen pixels
// (origin top left, y down) after the whole world, for the UI layer.
enum class RenderSpace : uint8_t { World, Screen };

// Anything drawn: carries a colour (tinted, faded and tweened by game code) and a sort order.
// Renderers draw in increasing sortingOrder; equal orders keep creation order.
class Renderer : public Component {
 public:
  Renderer() : serial_(++nextSerial_) {}

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  void SetAlpha(float a) { color_.a = a; }
  int sortingOrder = 0;
  RenderSpace space = RenderSpace::World;

  // Called only while active and enabled, with the context's model set to this object's
  // transform: draw in local coordinates (world units, or pixels for screen space).
  virtual void Draw(RenderContext& context) = 0;

  // Creation order, the tie-break of equal sorting orders.
  uint64_t renderSerial() const { return serial_; }

 protected:
  Color color_ = Color::White();

 private:
  static inline uint64_t nextSerial_ = 0;
  uint64_t serial_;
};

}  // namespace zuno
