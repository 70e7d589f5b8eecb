/*
 * Plays a skeleton either in the world or inside a UI widget. Both components own a
 * SkeletonInstance, advance it in Update and draw its current pose; without data they do nothing.
 */
#include "engine/skeleton/SkeletonRenderers.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/render/RenderContext.h"

namespace zuno {

void SkeletonInstance::Advance(float deltaTime) {
  // The order matters: the tracks move on first, their result is then written to the bones, and
  // world transforms are worked out from those bones last.
  state.Update(deltaTime);
  state.Apply(skeleton);
  skeleton.UpdateWorldTransform();
}

bool SkeletonAnimation::Initialize(SkeletonDataPtr data) {
  instance_ = data ? std::make_unique<SkeletonInstance>(std::move(data)) : nullptr;
  return valid();
}

void SkeletonAnimation::UpdateBy(float deltaTime) {
  if (instance_) instance_->Advance(deltaTime);
}

void SkeletonAnimation::Update() { UpdateBy(Time::deltaTime()); }

void SkeletonAnimation::Draw(RenderContext& context) {
  if (instance_) instance_->skeleton.Draw(context, color_);
}

bool SkeletonGraphic::Initialize(SkeletonDataPtr data) {
  instance_ = data ? std::make_unique<SkeletonInstance>(std::move(data)) : nullptr;
  if (instance_)
    frame_ = instance_->skeleton.data().hasFrame() ? instance_->skeleton.data().frame() : instance_->skeleton.Bounds();
  return valid();
}

void SkeletonGraphic::UpdateBy(float deltaTime) {
  if (instance_) instance_->Advance(deltaTime);
}

void SkeletonGraphic::Update() { UpdateBy(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void SkeletonGraphic::DrawWidget(RenderContext& context, const UIDrawState& state) {
  if (!instance_) return;
  const Color c = DrawColor(state.alpha);
  if (c.a <= 0.f) return;
  const glm::vec2 size = frame_.size(), box = state.box.size();
  if (size.x <= 0.f || size.y <= 0.f || box.x <= 0.f || box.y <= 0.f) return;
  // The smaller ratio keeps proportions: a 2 by 4 frame in a 100 by 100 box gets 25.
  const float s = std::min(box.x / size.x, box.y / size.y) * fill;
  const glm::vec2 boxCentre = (state.box.min + state.box.max) * 0.5f;
  const glm::vec2 frameCentre = (frame_.min + frame_.max) * 0.5f;
  // Widget pixels are y-down; the skeleton is y-up.
  glm::mat3 m(1.f);
  m[0][0] = s;
  m[1][1] = -s;
  m[2][0] = boxCentre.x - s * frameCentre.x;
  // The plus sign makes up for the flipped y axis, so the frame's centre lands on the box's
  // centre.
  m[2][1] = boxCentre.y + s * frameCentre.y;
  const glm::mat3 saved = context.model();
  context.SetModel(saved * m);
  instance_->skeleton.Draw(context, c);
  context.SetModel(saved);
}

}  // namespace zuno
