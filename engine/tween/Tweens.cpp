/*
 * Builds new tween records in the current engine's store and hands back handles to them. The tween
 * factories go through Make, which gets a record from Create, links it to a game object if there
 * is one and lets a lambda fill in the end value and the pointers or callbacks of its Kind; a
 * sequence starts empty by its own path. No start value is set here, since `started` marks its
 * later capture. Without a current engine the factories return inert handles and Kill returns 0.
 */
#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"

namespace zuno {

using namespace tweening;

namespace {

// A new tween on the current engine (an inert handle without one), filled in by `init`.
template <typename Init>
Tween Make(Kind kind, float duration, const GameObject* target, Init&& init) {
  TweenManager::Impl* m = CurrentTweens();
  if (!m) return {};
  const uint32_t index = m->Create(kind, duration);
  Record& r = m->records[index];
  m->SetTarget(r, target);
  init(r);
  // The handle pairs the index with the generation because records are reused: once record 5 has
  // gone from generation 2 to 3, Impl::Get(5, 2) returns null instead of the newer tween.
  return Tween(TweenRef(index, r.generation));
}

// Links the tween to the transform's own object, since the record keeps a bare Transform pointer
// and KillTarget goes by the linked object.
Tween MakeTransform(Kind kind, Transform& transform, const glm::vec4& to, float duration) {
  return Make(kind, duration, &transform.gameObject(), [&](Record& r) {
    r.transform = &transform;
    r.to = to;
  });
}

Tween MakePunch(Kind kind, Transform& transform, const glm::vec3& punch, float duration, int vibrato,
                float elasticity) {
  return Make(kind, duration, &transform.gameObject(), [&](Record& r) {
    r.transform = &transform;
    r.to = glm::vec4(punch, 0.f);
    // Out-of-range input is clamped, not refused: a vibrato of -3 becomes 0 and an elasticity of
    // 1.5 becomes 1.
    r.vibrato = std::max(0, vibrato);
    r.elasticity = std::clamp(elasticity, 0.f, 1.f);
  });
}

}  // namespace

namespace Tweens {

Tween Move(Transform& transform, const glm::vec3& to, float duration) {
  return MakeTransform(Kind::Move, transform, glm::vec4(to, 0.f), duration);
}
Tween MoveLocal(Transform& transform, const glm::vec3& to, float duration) {
  return MakeTransform(Kind::MoveLocal, transform, glm::vec4(to, 0.f), duration);
}
Tween MoveX(Transform& transform, float x, float duration) {
  return MakeTransform(Kind::MoveX, transform, glm::vec4(x, 0.f, 0.f, 0.f), duration);
}
// The value goes in the slot of its own axis. MoveY to 5 stores (0, 5, 0, 0), the same vector as a
// Move to (0, 5, 0), so only the Kind tells the two apart.
Tween MoveY(Transform& transform, float y, float duration) {
  return MakeTransform(Kind::MoveY, transform, glm::vec4(0.f, y, 0.f, 0.f), duration);
}
Tween MoveLocalX(Transform& transform, float x, float duration) {
  return MakeTransform(Kind::MoveLocalX, transform, glm::vec4(x, 0.f, 0.f, 0.f), duration);
}
Tween MoveLocalY(Transform& transform, float y, float duration) {
  return MakeTransform(Kind::MoveLocalY, transform, glm::vec4(0.f, y, 0.f, 0.f), duration);
}
Tween Scale(Transform& transform, const glm::vec3& to, float duration) {
  return MakeTransform(Kind::Scale, transform, glm::vec4(to, 0.f), duration);
}
Tween Scale(Transform& transform, float uniform, float duration) {
  return Scale(transform, glm::vec3(uniform), duration);
}
Tween ScaleX(Transform& transform, float x, float duration) {
  return MakeTransform(Kind::ScaleX, transform, glm::vec4(x, 0.f, 0.f, 0.f), duration);
}
Tween ScaleY(Transform& transform, float y, float duration) {
  return MakeTransform(Kind::ScaleY, transform, glm::vec4(0.f, y, 0.f, 0.f), duration);
}
Tween RotateZ(Transform& transform, float degrees, float duration) {
  return MakeTransform(Kind::RotateZ, transform, glm::vec4(degrees, 0.f, 0.f, 0.f), duration);
}

Tween Fade(Renderer& renderer, float alpha, float duration) {
  return Make(Kind::Fade, duration, &renderer.gameObject(), [&](Record& r) {
    r.renderer = &renderer;
    // Alpha goes in x here, whereas Color below keeps it in w.
    r.to.x = alpha;
  });
}

Tween Color(Renderer& renderer, const zuno::Color& to, float duration) {
  return Make(Kind::Tint, duration, &renderer.gameObject(), [&](Record& r) {
    r.renderer = &renderer;
    r.to = {to.r, to.g, to.b, to.a};
  });
}

Tween PunchScale(Transform& transform, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  return MakePunch(Kind::PunchScale, transform, punch, duration, vibrato, elasticity);
}

Tween PunchPosition(Transform& transform, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
  return MakePunch(Kind::PunchPosition, transform, punch, duration, vibrato, elasticity);
}

// No object is linked here, so whatever the getter and setter refer to must stay valid for as long
// as the tween can call them.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  return Make(Kind::Float, duration, nullptr, [&](Record& r) {
    r.getFloat = std::move(getter);
    r.setFloat = std::move(setter);
    r.to.x = to;
  });
}

Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int to, float duration) {
  return Make(Kind::Int, duration, nullptr, [&](Record& r) {
    r.getInt = std::move(getter);
    r.setInt = std::move(setter);
    // Held as a float, which is exact for whole numbers up to 16777216 either side of zero.
    r.to.x = static_cast<float>(to);
  });
}

Tween Text(std::function<std::string()> getter, std::function<void(const std::string&)> setter, std::string to,
           float duration, bool richText) {
  return Make(Kind::Text, duration, nullptr, [&](Record& r) {
    r.getText = std::move(getter);
    r.setText = std::move(setter);
    r.textTo = std::move(to);
    r.richText = richText;
  });
}

zuno::Sequence Sequence() {
  TweenManager::Impl* m = CurrentTweens();
  if (!m) return {};
  // The length passed is 0 because LoopLength reads seqDuration for a sequence, not `duration`.
  const uint32_t index = m->Create(Kind::Sequence, 0.f);
  return zuno::Sequence(TweenRef(index, m->records[index].generation));
}

int Kill(const GameObject& target, bool complete) {
  Engine* e = Engine::Current();
  return e ? e->tweens().Kill(&target, complete) : 0;
}

}  // namespace Tweens
}  // namespace zuno
