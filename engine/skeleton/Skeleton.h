#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace zuno {

class RenderContext;

// The pose of one bone: local values, and its matrix to skeleton space after
// UpdateWorldTransform.
struct Bone {
  const BoneData* data = nullptr;
  glm::vec2 position{0.f, 0.f};
  float rotation = 0.f;
  glm::vec2 scale{1.f, 1.f};
  glm::mat3 world{1.f};
};

struct Slot {
  const SlotData* data = nullptr;
  Color color = Color::White();
  int attachment = -1;  // key, resolved through the skin when drawn
};

// One posable, drawable instance of skeleton data, with the skin it wears.
class Skeleton {
 public:
  explicit Skeleton(SkeletonDataPtr data);

  const SkeletonData& data() const { return *data_; }
  const SkeletonDataPtr& dataPtr() const { return data_; }
  std::vector<Bone>& bones() { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  Bone* FindBone(std::string_view name);
  Slot* FindSlot(std::string_view name);

  // A skin of the data by name; an unknown name logs an error and wears none (only the base
  // skin's attachments show). False when unknown.
  bool SetSkin(std::string_view name);
  void SetSkin(SkinPtr skin) { skin_ = std::move(skin); }
  const SkinPtr& skin() const { return skin_; }

  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  void UpdateWorldTransform();

  // The attachment a slot shows with the worn skin (falling back on the base skin), or null.
  const Attachment* AttachmentOf(const Slot& slot) const;

  // Flip and size of the whole skeleton, and a tint over every slot.
  glm::vec2 scale{1.f, 1.f};
  Color color = Color::White();

  // Draws every slot in order with the context's model as the skeleton's origin.
  void Draw(RenderContext& context, const Color& tint = Color::White()) const;
  // Box of what is drawn now (after UpdateWorldTransform), in skeleton units.
  Rect2 Bounds() const;

 private:
  SkeletonDataPtr data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  SkinPtr skin_;
};

}  // namespace zuno
