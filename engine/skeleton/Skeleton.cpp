/*
 * Holds the pose of one skeleton instance, turns local bone values into world matrices, and draws
 * or measures what its slots show. A change to a bone's local values or to the skeleton's scale
 * reaches Draw and Bounds only after UpdateWorldTransform has run. Slot colours and attachments
 * need no such step, as they are read on the spot.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <limits>

#include "engine/Log.h"
#include "engine/render/RenderContext.h"

namespace zuno {
namespace {

// glm takes the matrix by columns. Points are scaled, then rotated, then moved: with 90 degrees,
// scale (2, 1) and p (5, 0), the point (1, 0) lands on (5, 2).
glm::mat3 LocalMatrix(glm::vec2 p, float degrees, glm::vec2 s) {
  const float r = glm::radians(degrees), c = std::cos(r), n = std::sin(r);
  return glm::mat3(c * s.x, n * s.x, 0.f, -n * s.y, c * s.y, 0.f, p.x, p.y, 1.f);
}

glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]};
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Local box of one shape (outlines and line widths included).
Rect2 ShapeBox(const Shape& s) {
  Rect2 r;
  if (s.kind == Shape::Kind::Triangle || s.kind == Shape::Kind::Polygon || s.kind == Shape::Kind::Line) {
    // Returns before points[0] is read, with a box of no size at the centre.
    if (s.points.empty()) return {s.center, s.center};
    r = {s.points[0], s.points[0]};
    for (glm::vec2 p : s.points) r = {glm::min(r.min, p), glm::max(r.max, p)};
  } else {
    const glm::vec2 h = glm::abs(s.size) * 0.5f;
    r = {s.center - h, s.center + h};
  }
  const float pad = s.thickness * 0.5f;
  return {r.min - pad, r.max + pad};
}

}  // namespace

Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
  // Bones and slots match the data index for index. Name lookups, parent links and skin lookups
  // rely on this, so the vectors must not be resized or reordered through their accessors.
  bones_.resize(data_->bones().size());
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones()[i];
  slots_.resize(data_->slots().size());
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots()[i];
  SetToSetupPose();
  UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
  const int i = data_->FindBone(name);
  return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
  const int i = data_->FindSlot(name);
  return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool Skeleton::SetSkin(std::string_view name) {
  skin_ = data_->FindSkin(name);
  if (!skin_) Log::Error("Skeleton " + data_->name() + ": unknown skin '" + std::string(name) + "'");
  return skin_ != nullptr;
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
  for (Bone& b : bones_) {
    b.position = b.data->position;
    b.rotation = b.data->rotation;
    b.scale = b.data->scale;
  }
}

void Skeleton::SetSlotsToSetupPose() {
  for (Slot& s : slots_) {
    s.color = s.data->color;
    s.attachment = s.data->attachment;
  }
}

void Skeleton::UpdateWorldTransform() {
  const glm::mat3 root = LocalMatrix({0.f, 0.f}, 0.f, scale);
  // One pass is enough only if each parent stands before its children, because a child reads the
  // parent matrix computed earlier in this loop. Bones without a parent take the skeleton's scale,
  // and so pass a flip on to their children.
  for (Bone& b : bones_) {
    const glm::mat3 local = LocalMatrix(b.position, b.rotation, b.scale);
    b.world = (b.data->parent < 0 ? root : bones_[static_cast<size_t>(b.data->parent)].world) * local;
  }
}

const Attachment* Skeleton::AttachmentOf(const Slot& slot) const {
  if (slot.attachment < 0) return nullptr;
  // The index comes from the slot's address, so the argument must be an element of slots_; a copy
  // of a slot would give a meaningless index.
  const int index = static_cast<int>(&slot - slots_.data());
  if (skin_)
    if (const Attachment* a = skin_->GetAttachment(index, slot.attachment)) return a;
  if (const Skin* base = data_->baseSkin()) return base->GetAttachment(index, slot.attachment);
  return nullptr;
}

void Skeleton::Draw(RenderContext& context, const Color& tint) const {
  const glm::mat3 origin = context.model();
  const Color all = Times(tint, color);
  if (all.a <= 0.f) return;
  // The sign of the view's determinant tells the two cases apart: axis scales of (100, 100) give
  // 10000, taken as y-down, while (100, -100) give -10000.
  const glm::mat3& view = context.view();
  // Sprites are y-up in their unit square, as bones are: undo the renderer's turn for y-down views.
  const bool viewYDown = view[0][0] * view[1][1] - view[1][0] * view[0][1] > 0.f;
  for (const Slot& slot : slots_) {
    const Attachment* a = AttachmentOf(slot);
    if (!a) continue;
    const Color c = Times(all, slot.color);
    if (c.a <= 0.f) continue;
    // Read from right to left: attachment to bone, bone to skeleton, skeleton to the model the
    // caller had set.
    context.SetModel(origin * bones_[static_cast<size_t>(slot.data->bone)].world * a->matrix);
    if (a->atlasSprite >= 0) {
      if (const Sprite* s = SpriteAtlas::main().Get(a->atlasSprite))
        context.DrawSprite(*s, {0.f, 0.f}, a->spriteSize, c, false, viewYDown);
      continue;
    }
    for (const Shape& shape : a->shapes) context.DrawShape(shape, c);
  }
  // Puts the caller's model back, so that what is drawn next does not land on the last slot's
  // bone.
  context.SetModel(origin);
}

Rect2 Skeleton::Bounds() const {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first point replaces both corners. If nothing is added it stays that
  // way, which the test at the end detects.
  Rect2 box{{kInf, kInf}, {-kInf, -kInf}};
  auto add = [&](const glm::mat3& m, const Rect2& r) {
    // All four corners are needed, since under rotation any of them can become the outermost.
    const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (glm::vec2 c : corners) {
      const glm::vec2 p = Apply(m, c);
      box = {glm::min(box.min, p), glm::max(box.max, p)};
    }
  };
  for (const Slot& slot : slots_) {
    const Attachment* a = AttachmentOf(slot);
    if (!a) continue;
    const glm::mat3 m = bones_[static_cast<size_t>(slot.data->bone)].world * a->matrix;
    if (a->atlasSprite >= 0) add(m, {-a->spriteSize * 0.5f, a->spriteSize * 0.5f});
    for (const Shape& s : a->shapes) add(m, ShapeBox(s));
  }
  if (box.min.x > box.max.x) return {};
  return box;
}

}  // namespace zuno
