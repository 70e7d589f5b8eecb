#pragma once
#include <array>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Ease.h"

namespace zuno {

// Setup pose of one bone. Bones are stored parents first.
struct BoneData {
  std::string name;
  int parent = -1;
  glm::vec2 position{0.f, 0.f};
  float rotation = 0.f;  // degrees, counter-clockwise
  glm::vec2 scale{1.f, 1.f};
};

// A slot holds at most one attachment on a bone; slots draw in their order. `attachment` is
// the key the setup pose shows (-1: none); skins turn keys into attachments.
struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::White();
  int attachment = -1;
};

// What a slot draws: vector shapes or a sprite of the rich-text atlas, placed on its bone.
struct Attachment {
  std::string name;
  glm::vec2 offset{0.f, 0.f};
  float rotation = 0.f;
  glm::vec2 scale{1.f, 1.f};
  std::vector<Shape> shapes;
  int atlasSprite = -1;  // >= 0: drawn from SpriteAtlas::main() instead of shapes
  glm::vec2 spriteSize{1.f, 1.f};
  glm::mat3 matrix{1.f};  // offset, rotation and scale, made at load
};
using AttachmentPtr = std::shared_ptr<const Attachment>;

// Named attachments per slot and key. Adding a skin copies its entries over ours, so a base
// skin plus accessory skins makes one combined look.
class Skin {
 public:
  explicit Skin(std::string name = {}) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  void SetAttachment(int slot, int key, AttachmentPtr attachment);
  const Attachment* GetAttachment(int slot, int key) const;
  void AddSkin(const Skin& other);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int slot, key;
    AttachmentPtr attachment;
  };
  std::string name_;
  std::vector<Entry> entries_;
};
using SkinPtr = std::shared_ptr<const Skin>;

// How a key moves on to the next one.
struct Curve {
  enum class Kind : uint8_t { Linear, Stepped, Eased, Bezier };
  Kind kind = Kind::Linear;
  Ease ease = Ease::Linear;
  std::array<float, 4> bezier{0.f, 0.f, 1.f, 1.f};  // control points (x1, y1, x2, y2) in 0..1
  float Apply(float t) const;
};

struct Keyframe {
  float time = 0.f;
  std::array<float, 4> value{0.f, 0.f, 0.f, 0.f};  // angle / x, y / r, g, b, a
  int attachment = -1;                             // attachment timelines: the key, -1 for none
  Curve curve;
};

// One property of one bone or slot over time. Bone values are relative to the setup pose:
// rotations and moves add to it, scales multiply it; slot colours replace the setup colour.
struct Timeline {
  enum class Type : uint8_t { Rotate, Translate, Scale, Color, Attachment };
  Type type = Type::Rotate;
  int target = 0;              // bone or slot index
  std::vector<Keyframe> keys;  // ascending time

  // The value at `time` (clamped to the first and last keys).
  std::array<float, 4> Evaluate(float time) const;
  int AttachmentAt(float time) const;
  // Identifies the property, to tell which properties two animations share.
  uint32_t PropertyId() const { return (static_cast<uint32_t>(type) << 24) | static_cast<uint32_t>(target); }
};

struct Animation {
  std::string name;
  float duration = 0.f;
  std::vector<Timeline> timelines;
  std::vector<uint32_t> properties;  // sorted PropertyIds
  bool HasProperty(uint32_t id) const;
};

// Everything read from one skeleton file; shared, never changed after loading.
class SkeletonData {
 public:
  // nullptr, with an error in the log, when the file is missing, is not JSON or is malformed.
  // References to unknown bones, slots or attachments are logged and skipped.
  // A character of a few hundred bones and keys is well under this.
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;
  static std::shared_ptr<const SkeletonData> LoadFile(const std::string& path);
  static std::shared_ptr<const SkeletonData> LoadJson(std::string_view json, std::string_view source = "skeleton");

  const std::string& name() const { return name_; }
  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<Animation>& animations() const { return animations_; }
  const std::vector<SkinPtr>& skins() const { return skins_; }

  int FindBone(std::string_view name) const;  // -1 when unknown
  int FindSlot(std::string_view name) const;
  int FindKey(std::string_view name) const;
  const std::string& KeyName(int key) const;
  SkinPtr FindSkin(std::string_view name) const;
  const Animation* FindAnimation(std::string_view name) const;
  // Looked up when the worn skin has no attachment for a slot's key; may be null.
  const Skin* baseSkin() const { return baseSkin_.get(); }
  // The mix time from one animation to another: from the file's table, else its default.
  float MixDuration(const Animation* from, const Animation* to) const;
  // The box the skeleton is drawn in, in its own units (y up): for fitting it into views.
  Rect2 frame() const { return frame_; }
  bool hasFrame() const { return hasFrame_; }

 private:
  friend class SkeletonDataReader;
  std::string name_;
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<std::string> keys_;
  std::vector<SkinPtr> skins_;
  SkinPtr baseSkin_;
  std::vector<Animation> animations_;
  struct Mix {
    const Animation* from;
    const Animation* to;
    float duration;
  };
  std::vector<Mix> mixes_;
  float defaultMix_ = 0.f;
  Rect2 frame_;
  bool hasFrame_ = false;
};
using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace zuno
