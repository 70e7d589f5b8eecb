#pragma once
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/UIGraphic.h"

namespace zuno {

// A skeleton with its animation state, advanced and posed once a frame.
class SkeletonInstance {
 public:
  explicit SkeletonInstance(SkeletonDataPtr data) : skeleton(data), state(std::move(data)) {}
  // Advances the tracks by `deltaTime` and poses the skeleton (0 re-poses in place).
  void Advance(float deltaTime);

  Skeleton skeleton;
  AnimationState state;
};

// A skeleton drawn in the world, at its object's transform, in world units.
class SkeletonAnimation : public Renderer {
 public:
  SkeletonAnimation() = default;
  explicit SkeletonAnimation(SkeletonDataPtr data) { Initialize(std::move(data)); }

  // False (nothing is drawn) without data.
  bool Initialize(SkeletonDataPtr data);
  bool valid() const { return instance_ != nullptr; }
  Skeleton* skeleton() { return instance_ ? &instance_->skeleton : nullptr; }
  AnimationState* state() { return instance_ ? &instance_->state : nullptr; }
  // Poses the skeleton after `deltaTime` more seconds; Update does this with the frame's game time.
  void UpdateBy(float deltaTime);

  void Update() override;
  void Draw(RenderContext& context) override;

 private:
  std::unique_ptr<SkeletonInstance> instance_;
};

// A skeleton drawn inside a UI widget: fitted into the widget's box (the data's frame, or its
// setup-pose bounds), animated on unscaled time so fast-forward leaves views alone.
class SkeletonGraphic : public UIGraphic {
 public:
  SkeletonGraphic() = default;
  explicit SkeletonGraphic(SkeletonDataPtr data) { Initialize(std::move(data)); }

  bool Initialize(SkeletonDataPtr data);
  bool valid() const { return instance_ != nullptr; }
  Skeleton* skeleton() { return instance_ ? &instance_->skeleton : nullptr; }
  AnimationState* state() { return instance_ ? &instance_->state : nullptr; }
  void UpdateBy(float deltaTime);

  bool unscaledTime = true;
  // Share of the box the frame fills.
  float fill = 1.f;

  void Update() override;
  void DrawWidget(RenderContext& context, const UIDrawState& state) override;

 private:
  std::unique_ptr<SkeletonInstance> instance_;
  Rect2 frame_;
};

}  // namespace zuno
