/*
 * Loads skeleton descriptions from JSON, answers lookups on them and evaluates their timelines.
 * LoadFile reads the text and passes it to LoadJson, whose reader fills the data section by
 * section; names become indices or pointers on the way, so a section must come after those it
 * refers to. During playback a timeline finds the keys around a time and lets the earlier key's
 * curve shape the passage between them. A load that fails logs the reason and returns null, never
 * half-filled data.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"

namespace zuno {

using Json = nlohmann::json;

// ---- Skin -------------------------------------------------------------------------------

void Skin::SetAttachment(int slot, int key, AttachmentPtr attachment) {
  // A slot and key pair has one entry at most: setting it again replaces the attachment, so
  // GetAttachment can stop at the first match.
  for (Entry& e : entries_)
    if (e.slot == slot && e.key == key) {
      e.attachment = std::move(attachment);
      return;
    }
  entries_.push_back({slot, key, std::move(attachment)});
}

// The skin keeps ownership; null means this skin has nothing for the pair.
const Attachment* Skin::GetAttachment(int slot, int key) const {
  for (const Entry& e : entries_)
    if (e.slot == slot && e.key == key) return e.attachment.get();
  return nullptr;
}

// Where both skins fill the same slot and key, the other's attachment wins. The attachments
// themselves are shared, not duplicated.
void Skin::AddSkin(const Skin& other) {
  for (const Entry& e : other.entries_) SetAttachment(e.slot, e.key, e.attachment);
}

// ---- Curves and timelines ---------------------------------------------------------------

namespace {

// A cubic bezier from (0, 0) to (1, 1): find the parameter whose x is t, return its y.
float BezierY(const std::array<float, 4>& c, float t) {
  // One coordinate of the curve at s. The end points are 0 and 1, so the first term of the cubic
  // drops out and the last is just s cubed.
  auto coord = [](float p1, float p2, float s) {
    const float u = 1.f - s;
    return 3.f * u * u * s * p1 + 3.f * u * s * s * p2 + s * s * s;
  };
  float lo = 0.f, hi = 1.f, s = t;
  // Bisection: 24 halvings narrow s to about 6e-8, close to float precision. It needs x to rise
  // with s, which holds while both x controls (c[0] and c[2]) lie in 0..1. The y controls may
  // leave that range to overshoot.
  for (int i = 0; i < 24; ++i) {
    s = 0.5f * (lo + hi);
    if (coord(c[0], c[2], s) < t)
      lo = s;
    else
      hi = s;
  }
  return coord(c[1], c[3], s);
}

}  // namespace

// Maps progress between two keys, 0 to 1, to the share of the next key's value. Stepped gives 0,
// holding the earlier key until the next one's time is reached.
float Curve::Apply(float t) const {
  switch (kind) {
    case Kind::Linear: return t;
    case Kind::Stepped: return 0.f;
    case Kind::Eased: return EaseValue(ease, t);
    case Kind::Bezier: return BezierY(bezier, t);
  }
  return t;
}

// Outside the keyed range the nearest end key holds. Between keys at 1 s (value 10) and 3 s (value
// 30), time 1.5 is progress 0.25, so a linear curve gives 15. The last key's curve is never used.
std::array<float, 4> Timeline::Evaluate(float time) const {
  if (keys.empty()) return {0.f, 0.f, 0.f, 0.f};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The first key strictly later than `time`. The two checks above guarantee that it exists and
  // has a key before it, so both dereferences below are valid.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  const float t = span > 0.f ? a.curve.Apply((time - a.time) / span) : 1.f;
  std::array<float, 4> v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
  return v;
}

int Timeline::AttachmentAt(float time) const {
  // Before its first key a timeline already shows that key's attachment; -1 stands for none.
  if (keys.empty() || time < keys.front().time) return keys.empty() ? -1 : keys.front().attachment;
  // A key takes effect exactly at its time. Past the last key this is end(), and the step back
  // lands on the last one.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  return (next - 1)->attachment;
}

// Relies on the ids being sorted, which ReadAnimations does once an animation's timelines are
// complete.
bool Animation::HasProperty(uint32_t id) const { return std::binary_search(properties.begin(), properties.end(), id); }

// ---- Lookups ----------------------------------------------------------------------------

int SkeletonData::FindBone(std::string_view name) const {
  // The reader also calls this while bones_ is still filling, when -1 means "not read so far".
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindKey(std::string_view name) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& SkeletonData::KeyName(int key) const {
  // Gives an unknown key, -1 included, an empty name that outlives the call, as the result is a
  // reference.
  static const std::string none;
  return key >= 0 && key < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(key)] : none;
}

SkinPtr SkeletonData::FindSkin(std::string_view name) const {
  for (const SkinPtr& s : skins_)
    if (s->name() == name) return s;
  return nullptr;
}

// Points into the data's own list, so it must not be used after the data is gone.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
  for (const Animation& a : animations_)
    if (a.name == name) return &a;
  return nullptr;
}

// Compares addresses, so both animations must come from this data. A pair counts in one direction
// only: a mix from A to B says nothing of B to A. The empty animation (null) is in no pair the
// reader stores and gets the default.
float SkeletonData::MixDuration(const Animation* from, const Animation* to) const {
  for (const Mix& m : mixes_)
    if (m.from == from && m.to == to) return m.duration;
  return defaultMix_;
}

// ---- Reading ----------------------------------------------------------------------------

// Builds SkeletonData from parsed JSON. Structural faults (a bone whose parent is unknown,
// wrong value types) fail the whole load; a reference to an unknown slot, bone, key or
// attachment inside skins and animations is logged and that item is left out.
class SkeletonDataReader {
 public:
  // Keeps a reference and a view, not copies: the data and the source name must outlive the
  // reader.
  SkeletonDataReader(SkeletonData& d, std::string_view source) : d_(d), source_(source) {}

  bool Read(const Json& root) {
    if (!root.is_object()) return Fail("the top level is not an object");
    d_.name_ = root.value("name", std::string(source_));
    // The order matters: slots look up bones, skins look up slots and the attachment library,
    // animations look up bones and slots, and mixes look up animations.
    if (!ReadBones(root)) return false;
    if (!ReadSlots(root)) return false;
    ReadLibrary(root);
    ReadSkins(root);
    ReadAnimations(root);
    ReadMixes(root);
    if (auto it = root.find("frame"); it != root.end()) {
      const float x = it->value("x", 0.f), y = it->value("y", 0.f);
      // Stored as two corners: x = -1 with width 2 spans -1 to 1.
      d_.frame_ = {{x, y}, {x + it->value("width", 1.f), y + it->value("height", 1.f)}};
      d_.hasFrame_ = true;
    }
    return true;
  }

 private:
  // Returns false so that a caller can log and give up in one statement.
  bool Fail(const std::string& what) {
    Log::Error("Skeleton " + std::string(source_) + ": " + what);
    return false;
  }
  // Logs as an error too, but the load goes on.
  void Warn(const std::string& what) { Log::Error("Skeleton " + std::string(source_) + ": " + what); }

  // Gives each distinct name one number, adding it on first use. Slots, skins and attachment
  // timelines all go through here, so equal names meet as equal integers.
  int Key(const std::string& name) {
    if (int k = d_.FindKey(name); k >= 0) return k;
    d_.keys_.push_back(name);
    return static_cast<int>(d_.keys_.size()) - 1;
  }

  // A single number fills both axes: 2 becomes (2, 2). A list of any length but two gives the
  // fallback, while a non-number inside a pair throws and fails the load.
  static glm::vec2 Vec2(const Json& j, glm::vec2 fallback) {
    if (j.is_array() && j.size() == 2) return {j[0].get<float>(), j[1].get<float>()};
    if (j.is_number()) return {j.get<float>(), j.get<float>()};
    return fallback;
  }
  static glm::vec2 Vec2(const Json& obj, const char* field, glm::vec2 fallback) {
    auto it = obj.find(field);
    return it == obj.end() ? fallback : Vec2(*it, fallback);
  }
  // A value that is not a string is passed over silently; a string that does not parse is logged.
  // Either way the caller picks its own default.
  std::optional<Color> ColorOf(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    auto c = Color::FromHex(j.get<std::string>());
    if (!c) Warn("bad colour '" + j.get<std::string>() + "'");
    return c;
  }

  bool ReadBones(const Json& root) {
    auto it = root.find("bones");
    if (it == root.end() || !it->is_array() || it->empty()) return Fail("no bones");
    for (const Json& b : *it) {
      BoneData bone;
      // at() throws when the name is missing, which LoadJson turns into a failed load.
      bone.name = b.at("name").get<std::string>();
      // Lookups stop at the first match, so a second bone of the same name could never be reached.
      if (d_.FindBone(bone.name) >= 0) return Fail("bone '" + bone.name + "' appears twice");
      if (auto p = b.find("parent"); p != b.end() && !p->is_null()) {
        // Searches only the bones read so far. A parent's index is thus always lower than its
        // child's, which also rules out cycles and a bone being its own parent.
        bone.parent = d_.FindBone(p->get<std::string>());
        if (bone.parent < 0)
          return Fail("unknown bone '" + p->get<std::string>() + "' as parent of '" + bone.name +
                      "' (parents come first)");
      }
      bone.position = {b.value("x", 0.f), b.value("y", 0.f)};
      bone.rotation = b.value("rotation", 0.f);
      bone.scale = Vec2(b, "scale", {1.f, 1.f});
      d_.bones_.push_back(std::move(bone));
    }
    return true;
  }

  bool ReadSlots(const Json& root) {
    auto it = root.find("slots");
    // Slots are optional, unlike bones.
    if (it == root.end()) return true;
    if (!it->is_array()) return Fail("slots is not a list");
    for (const Json& s : *it) {
      SlotData slot;
      slot.name = s.at("name").get<std::string>();
      const std::string bone = s.at("bone").get<std::string>();
      slot.bone = d_.FindBone(bone);
      if (slot.bone < 0) return Fail("unknown bone '" + bone + "' for slot '" + slot.name + "'");
      // A bad colour leaves the slot its default.
      if (auto c = s.find("color"); c != s.end())
        if (auto col = ColorOf(*c)) slot.color = *col;
      if (auto a = s.find("attachment"); a != s.end() && a->is_string()) slot.attachment = Key(a->get<std::string>());
      d_.slots_.push_back(std::move(slot));
    }
    return true;
  }

  // An empty result drops this shape alone; the attachment keeps its others.
  std::optional<Shape> ReadShape(const Json& j) {
    const std::string type = j.value("type", std::string("circle"));
    const Color color = j.contains("color") ? ColorOf(j["color"]).value_or(Color::White()) : Color::White();
    const glm::vec2 center = Vec2(j, "center", {0.f, 0.f});
    const float outline = j.value("outline", 0.f);
    std::vector<glm::vec2> points;
    if (auto p = j.find("points"); p != j.end() && p->is_array())
      for (const Json& q : *p) points.push_back(Vec2(q, {0.f, 0.f}));
    Shape s;
    if (type == "circle") {
      s = Shape::Circle(center, j.value("radius", 0.5f), color);
      // Set after the factory call, which replaces the whole shape. Triangles and lines take no
      // outline.
      s.thickness = outline;
    } else if (type == "ellipse") {
      s = Shape::Ellipse(center, Vec2(j, "radii", {0.5f, 0.5f}), color);
      s.thickness = outline;
    } else if (type == "rect") {
      s = Shape::Rect(center, Vec2(j, "size", {1.f, 1.f}), color);
      s.thickness = outline;
    } else if (type == "roundedRect") {
      s = Shape::RoundedRect(center, Vec2(j, "size", {1.f, 1.f}), j.value("radius", 0.1f), color);
      s.thickness = outline;
    } else if (type == "polygon") {
      if (points.size() < 3) return Warn("a polygon needs three points"), std::nullopt;
      s = Shape::Polygon(points, color);
      s.thickness = outline;
    } else if (type == "triangle") {
      if (points.size() != 3) return Warn("a triangle needs three points"), std::nullopt;
      s = Shape::Triangle(points[0], points[1], points[2], color);
    } else if (type == "line") {
      if (points.size() != 2) return Warn("a line needs two points"), std::nullopt;
      s = Shape::Line(points[0], points[1], j.value("width", 0.05f), color);
    } else {
      Warn("unknown shape type '" + type + "'");
      return std::nullopt;
    }
    return s;
  }

  AttachmentPtr ReadAttachment(const std::string& name, const Json& j) {
    auto a = std::make_shared<Attachment>();
    a->name = name;
    a->offset = {j.value("x", 0.f), j.value("y", 0.f)};
    a->rotation = j.value("rotation", 0.f);
    a->scale = Vec2(j, "scale", {1.f, 1.f});
    if (auto s = j.find("sprite"); s != j.end()) {
      // The size is read only along with a sprite. An attachment may have a sprite and shapes
      // together.
      a->atlasSprite = s->get<int>();
      a->spriteSize = Vec2(j, "size", {1.f, 1.f});
    }
    if (auto shapes = j.find("shapes"); shapes != j.end() && shapes->is_array())
      for (const Json& sj : *shapes)
        if (auto shape = ReadShape(sj)) a->shapes.push_back(std::move(*shape));
    const float r = glm::radians(a->rotation), c = std::cos(r), s = std::sin(r);
    // glm takes columns: the x axis, the y axis, then the offset. A point is scaled, then rotated,
    // then moved: with scale (2, 1), rotation 90 and offset (5, 0), the point (1, 0) goes to (2,
    // 0), then (0, 2), then (5, 2).
    a->matrix = glm::mat3(c * a->scale.x, s * a->scale.x, 0.f, -s * a->scale.y, c * a->scale.y, 0.f, a->offset.x,
                          a->offset.y, 1.f);
    return a;
  }

  void ReadLibrary(const Json& root) {
    auto it = root.find("attachments");
    if (it == root.end() || !it->is_object()) return;
    for (auto& [name, j] : it->items()) library_.emplace_back(name, ReadAttachment(name, j));
  }

  // An object is an attachment defined on the spot and named after its place; a string refers to
  // the library, and skins naming the same entry share one attachment. Null tells ReadSkins to
  // leave the item out.
  AttachmentPtr Resolve(const Json& ref, const std::string& where) {
    if (ref.is_object()) return ReadAttachment(where, ref);
    if (!ref.is_string()) return Warn("attachment of " + where + " is neither a name nor a definition"), nullptr;
    const std::string name = ref.get<std::string>();
    for (const auto& [n, a] : library_)
      if (n == name) return a;
    Warn("unknown attachment '" + name + "' in " + where);
    return nullptr;
  }

  void ReadSkins(const Json& root) {
    auto it = root.find("skins");
    if (it == root.end() || !it->is_object()) return;
    for (auto& [skinName, sj] : it->items()) {
      auto skin = std::make_shared<Skin>(skinName);
      for (auto& [slotName, keys] : sj.items()) {
        // Skins are stored by slot index, so an entry for an unknown slot has nowhere to go.
        const int slot = d_.FindSlot(slotName);
        if (slot < 0) {
          Warn("unknown slot '" + slotName + "' in skin '" + skinName + "'");
          continue;
        }
        for (auto& [keyName, ref] : keys.items())
          if (AttachmentPtr a = Resolve(ref, "skin '" + skinName + "', slot '" + slotName + "'"))
            skin->SetAttachment(slot, Key(keyName), std::move(a));
      }
      d_.skins_.push_back(std::move(skin));
    }
    const std::string base = root.value("baseSkin", std::string());
    if (!base.empty()) {
      // Looked up only after all skins are read, so its place among them does not matter. An
      // unknown name leaves the data without a base skin, and the load still succeeds.
      d_.baseSkin_ = d_.FindSkin(base);
      if (!d_.baseSkin_) Warn("unknown base skin '" + base + "'");
    }
  }

  // Reads how a key leads to the next one. A missing curve, or one of another type or length,
  // gives the linear default without a message; only an unknown name is logged.
  Curve ReadCurve(const Json& key) {
    Curve c;
    auto it = key.find("curve");
    if (it == key.end()) return c;
    if (it->is_array() && it->size() == 4) {
      c.kind = Curve::Kind::Bezier;
      // Stored as x1, y1, x2, y2, the order BezierY expects.
      for (size_t i = 0; i < 4; ++i) c.bezier[i] = (*it)[i].get<float>();
      return c;
    }
    if (!it->is_string()) return c;
    const std::string name = it->get<std::string>();
    if (name == "linear") return c;
    if (name == "stepped") {
      c.kind = Curve::Kind::Stepped;
      return c;
    }
    // The position in this table is cast to Ease, so the order must match that enum. "linear" is
    // handled above but must keep its place, or each later name would shift by one.
    static const char* const kEases[] = {
        "linear",    "inSine",     "outSine",    "inOutSine",    "inQuad",     "outQuad",   "inOutQuad",  "inCubic",
        "outCubic",  "inOutCubic", "inQuart",    "outQuart",     "inOutQuart", "inQuint",   "outQuint",   "inOutQuint",
        "inExpo",    "outExpo",    "inOutExpo",  "inCirc",       "outCirc",    "inOutCirc", "inBack",     "outBack",
        "inOutBack", "inElastic",  "outElastic", "inOutElastic", "inBounce",   "outBounce", "inOutBounce"};
    for (size_t i = 0; i < std::size(kEases); ++i)
      if (name == kEases[i]) {
        c.kind = Curve::Kind::Eased;
        c.ease = static_cast<Ease>(i);
        return c;
      }
    Warn("unknown curve '" + name + "', using linear");
    return c;
  }

  // False means that the timeline has no keys and must not be kept.
  bool ReadKeys(const Json& list, Timeline& t, const std::string& where) {
    if (!list.is_array()) return Warn(where + " is not a list of keys"), false;
    for (const Json& k : list) {
      Keyframe key;
      key.time = k.value("time", 0.f);
      key.curve = ReadCurve(k);
      switch (t.type) {
        // Values left out are neutral when added to or multiplied with the setup pose: 0 for
        // rotation and translation, 1 for scale.
        case Timeline::Type::Rotate: key.value[0] = k.value("angle", 0.f); break;
        case Timeline::Type::Translate: key.value = {k.value("x", 0.f), k.value("y", 0.f), 0.f, 0.f}; break;
        case Timeline::Type::Scale: key.value = {k.value("x", 1.f), k.value("y", 1.f), 0.f, 0.f}; break;
        case Timeline::Type::Color: {
          const Color c = k.contains("color") ? ColorOf(k["color"]).value_or(Color::White()) : Color::White();
          key.value = {c.r, c.g, c.b, c.a};
          break;
        }
        case Timeline::Type::Attachment: {
          key.curve.kind = Curve::Kind::Stepped;
          auto n = k.find("name");
          // A key with no name, or a null one, gets -1 and so empties the slot.
          key.attachment = n != k.end() && n->is_string() ? Key(n->get<std::string>()) : -1;
          break;
        }
      }
      t.keys.push_back(key);
    }
    // Evaluate and AttachmentAt search by halves and need keys in time order. Being stable, the
    // sort keeps the file's order among keys at the same time.
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return !t.keys.empty();
  }

  void ReadAnimations(const Json& root) {
    auto it = root.find("animations");
    if (it == root.end() || !it->is_object()) return;
    // Nothing points into this list while it fills; ReadMixes takes the first addresses once it is
    // complete.
    d_.animations_.reserve(it->size());
    for (auto& [animName, aj] : it->items()) {
      Animation anim;
      anim.name = animName;
      auto add = [&](Timeline::Type type, int target, const Json& keys, const std::string& where) {
        Timeline t;
        t.type = type;
        t.target = target;
        // Only timelines with at least one key get in, which the back() below depends on.
        if (ReadKeys(keys, t, where)) anim.timelines.push_back(std::move(t));
      };
      if (auto bones = aj.find("bones"); bones != aj.end())
        for (auto& [boneName, bj] : bones->items()) {
          const int bone = d_.FindBone(boneName);
          if (bone < 0) {
            Warn("unknown bone '" + boneName + "' in animation '" + animName + "'");
            continue;
          }
          const std::string where = "animation '" + animName + "', bone '" + boneName + "'";
          for (auto& [prop, keys] : bj.items()) {
            if (prop == "rotate")
              add(Timeline::Type::Rotate, bone, keys, where);
            else if (prop == "translate")
              add(Timeline::Type::Translate, bone, keys, where);
            else if (prop == "scale")
              add(Timeline::Type::Scale, bone, keys, where);
            else
              Warn("unknown timeline '" + prop + "' in " + where);
          }
        }
      if (auto slots = aj.find("slots"); slots != aj.end())
        for (auto& [slotName, sj] : slots->items()) {
          const int slot = d_.FindSlot(slotName);
          if (slot < 0) {
            Warn("unknown slot '" + slotName + "' in animation '" + animName + "'");
            continue;
          }
          const std::string where = "animation '" + animName + "', slot '" + slotName + "'";
          for (auto& [prop, keys] : sj.items()) {
            if (prop == "color")
              add(Timeline::Type::Color, slot, keys, where);
            else if (prop == "attachment")
              add(Timeline::Type::Attachment, slot, keys, where);
            else
              Warn("unknown timeline '" + prop + "' in " + where);
          }
        }
      float end = 0.f;
      for (const Timeline& t : anim.timelines) {
        // Timelines ending at 0.8 and 1.2 give 1.2 s. An explicit duration overrides it: with 2,
        // the last pose holds for 0.8 s more before a loop wraps.
        end = std::max(end, t.keys.back().time);
        anim.properties.push_back(t.PropertyId());
      }
      anim.duration = aj.value("duration", end);
      // HasProperty does a binary search on these.
      std::sort(anim.properties.begin(), anim.properties.end());
      d_.animations_.push_back(std::move(anim));
    }
  }

  void ReadMixes(const Json& root) {
    d_.defaultMix_ = root.value("defaultMix", 0.f);
    auto it = root.find("mixes");
    if (it == root.end() || !it->is_array()) return;
    for (const Json& m : *it) {
      // A mix without both names throws and fails the load, whereas one naming an unknown
      // animation is only skipped.
      const std::string from = m.at("from").get<std::string>(), to = m.at("to").get<std::string>();
      const Animation* a = d_.FindAnimation(from);
      const Animation* b = d_.FindAnimation(to);
      if (!a || !b) {
        // When both names are unknown, only `from` is reported.
        Warn("unknown animation '" + (a ? to : from) + "' in mixes");
        continue;
      }
      d_.mixes_.push_back({a, b, m.value("duration", 0.f)});
    }
  }

  SkeletonData& d_;
  std::string_view source_;
  // Needed only while loading. Attachments used by a skin live on through its shared pointer; the
  // rest go with the reader.
  std::vector<std::pair<std::string, AttachmentPtr>> library_;
};

std::shared_ptr<const SkeletonData> SkeletonData::LoadJson(std::string_view json, std::string_view source) {
  // With exceptions off, broken syntax comes back as a discarded value. Reading a value of the
  // wrong type still throws, hence the try below.
  const Json root = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    Log::Error("Skeleton " + std::string(source) + ": not valid JSON");
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  try {
    // Returning null here or in the catch also drops the partly filled data.
    if (!SkeletonDataReader(*data, source).Read(root)) return nullptr;
  } catch (const Json::exception& e) {
    Log::Error("Skeleton " + std::string(source) + ": malformed (" + e.what() + ")");
    return nullptr;
  }
  return data;
}

// The path doubles as the source: it appears in log messages and names the skeleton when the JSON
// gives no name.
std::shared_ptr<const SkeletonData> SkeletonData::LoadFile(const std::string& path) {
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(path, kMaxFileBytes, &why);
  if (!text) {
    Log::Error("Skeleton file cannot be read: " + why);
    return nullptr;
  }
  return LoadJson(*text, path);
}

}  // namespace zuno
