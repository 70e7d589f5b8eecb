#pragma once
#include <cstdint>

#include "engine/render/Sprite.h"
#include "engine/ui/UIGraphic.h"

namespace zuno {

// Fills its widget's box with a sprite (tinted by the colour), or with the plain colour when it
// has none. `fillAmount` below 1 shows only part of the box, for progress bars.
class UIImage : public UIGraphic {
 public:
  enum class FillMethod : uint8_t { None, Horizontal, Vertical };
  enum class FillOrigin : uint8_t { Start, End };  // Start: left, or bottom

  UIImage() = default;
  explicit UIImage(const Color& c) { color_ = c; }
  explicit UIImage(SpritePtr s) : sprite(std::move(s)) {}

  SpritePtr sprite;
  float cornerRadius = 0.f;  // plain colour only
  bool keepSquare = false;   // sprites: drawn as the largest square that fits the box
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Start;
  float fillAmount = 1.f;  // 0..1

  void SetSprite(SpritePtr s) { sprite = std::move(s); }
  void SetFillAmount(float amount);

  // Shown instead of `sprite` while set (a button's pressed or disabled look).
  void SetOverrideSprite(SpritePtr s) { overrideSprite_ = std::move(s); }
  const SpritePtr& activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite; }

  void DrawWidget(RenderContext& context, const UIDrawState& state) override;

 private:
  SpritePtr overrideSprite_;
};

}  // namespace zuno
