#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "engine/Color.h"
#include "engine/tween/Ease.h"

namespace zuno {

class GameObject;
class Transform;
class Renderer;

enum class LoopType {
  Restart,  // each loop starts again from the start values
  Yoyo,     // every other loop plays backwards
};

// A value handle on a tween or a sequence held by the engine's tween manager. Copies refer to the
// same tween. Handles carry a generation: once the tween is killed (or finished and auto-killed)
// every operation is a no-op and IsActive() is false, even if its record has been reused.
// A tween inside a sequence is driven only by the sequence: its controls (Pause, Play, Restart,
// Complete, Kill) do nothing.
class TweenRef {
 public:
  TweenRef() = default;

  // Alive: playing, paused, or finished and kept by SetAutoKill(false).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Seconds played since the start delay ended, loops included.
  float Elapsed() const;
  // One loop; a sequence's length is that of its content.
  float Duration() const;
  int CompletedLoops() const;

  // Stops the tween. Without `complete` every value stays where it is and no callback runs;
  // with it the tween first jumps to its end and calls OnComplete.
  void Kill(bool complete = false) const;
  // Jumps to the end (firing the callbacks it passes); killed afterwards unless auto-kill is off.
  // An endless tween finishes its current loop.
  void Complete() const;

  bool operator==(const TweenRef&) const = default;

  // Made by the tween manager; a forged or stale pair simply matches nothing.
  TweenRef(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

 protected:
  friend class Sequence;

  void DoSetEase(Ease ease) const;
  void DoSetDelay(float seconds) const;
  void DoSetLoops(int loops, LoopType type) const;
  void DoSetUpdate(bool unscaled) const;
  void DoSetAutoKill(bool autoKill) const;
  void DoSetRelative(bool relative) const;
  void DoSetTarget(const GameObject* target) const;
  void DoOnStart(std::function<void()> fn) const;
  void DoOnUpdate(std::function<void()> fn) const;
  void DoOnStepComplete(std::function<void()> fn) const;
  void DoOnComplete(std::function<void()> fn) const;
  void DoPause() const;
  void DoPlay() const;
  void DoRestart() const;

  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: no tween
};

// Fluent options shared by tweens and sequences; each returns the handle for chaining.
template <class Self>
class TweenOptions : public TweenRef {
 public:
  TweenOptions() = default;
  explicit TweenOptions(const TweenRef& ref) : TweenRef(ref) {}

  Self SetEase(Ease ease) const {
    DoSetEase(ease);
    return self();
  }
  // Start delay before the first loop (start values are captured when it ends).
  Self SetDelay(float seconds) const {
    DoSetDelay(seconds);
    return self();
  }
  // -1 loops forever. Ignored for a tween already inside a sequence.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
    DoSetLoops(loops, type);
    return self();
  }
  // True: runs on unscaled time, unaffected by Time::timeScale (UI). Inside a sequence the
  // sequence's clock counts.
  Self SetUpdate(bool unscaled) const {
    DoSetUpdate(unscaled);
    return self();
  }
  // False keeps a finished tween alive (paused at its end) so it can be restarted.
  Self SetAutoKill(bool autoKill) const {
    DoSetAutoKill(autoKill);
    return self();
  }
  // The end value is an offset from the start value captured when the tween starts.
  Self SetRelative(bool relative = true) const {
    DoSetRelative(relative);
    return self();
  }
  // Links a generic tween or a sequence to an object: destroying the object kills it without
  // callbacks. Transform and renderer tweens are always linked to the object they animate.
  Self SetTarget(const GameObject* target) const {
    DoSetTarget(target);
    return self();
  }
  Self OnStart(std::function<void()> fn) const {
    DoOnStart(std::move(fn));
    return self();
  }
  Self OnUpdate(std::function<void()> fn) const {
    DoOnUpdate(std::move(fn));
    return self();
  }
  Self OnStepComplete(std::function<void()> fn) const {
    DoOnStepComplete(std::move(fn));
    return self();
  }
  Self OnComplete(std::function<void()> fn) const {
    DoOnComplete(std::move(fn));
    return self();
  }

  Self Pause() const {
    DoPause();
    return self();
  }
  Self Play() const {
    DoPlay();
    return self();
  }
  // From the beginning, delay included, replaying the start values recorded when it first started.
  Self Restart() const {
    DoRestart();
    return self();
  }

 private:
  Self self() const { return Self(static_cast<const TweenRef&>(*this)); }
};

class Tween final : public TweenOptions<Tween> {
 public:
  Tween() = default;
  Tween(const TweenRef& ref) : TweenOptions<Tween>(ref) {}  // NOLINT: a sequence is a tween too
};

// A timeline of tweens, intervals and callbacks. Content can be added until the sequence starts;
// a tween put in it must not have started and belongs to it from then on.
class Sequence final : public TweenOptions<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(const TweenRef& ref) : TweenOptions<Sequence>(ref) {}

  // At the end of the timeline (the tween's own delay is added).
  Sequence Append(const TweenRef& tween) const;
  // At the start time of the previously added tween, interval or callback.
  Sequence Join(const TweenRef& tween) const;
  Sequence Insert(float atTime, const TweenRef& tween) const;
  // At the start, shifting everything else later.
  Sequence Prepend(const TweenRef& tween) const;
  Sequence AppendInterval(float seconds) const;
  Sequence PrependInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float atTime, std::function<void()> fn) const;
};

// Creating tweens from game code, on the current engine's tween manager. Every tween starts playing
// in the frame it is made (after its delay) on game time, eased out-quad, and kills itself when done.
// Transform and renderer tweens are linked to their object.
namespace Tweens {

Tween Move(Transform& transform, const glm::vec3& to, float duration);       // world position
Tween MoveLocal(Transform& transform, const glm::vec3& to, float duration);  // local position
Tween MoveX(Transform& transform, float x, float duration);                  // world x only
Tween MoveY(Transform& transform, float y, float duration);
Tween MoveLocalX(Transform& transform, float x, float duration);
Tween MoveLocalY(Transform& transform, float y, float duration);
Tween Scale(Transform& transform, const glm::vec3& to, float duration);  // local scale
Tween Scale(Transform& transform, float uniform, float duration);
Tween ScaleX(Transform& transform, float x, float duration);
Tween ScaleY(Transform& transform, float y, float duration);
// Local rotation about z to `degrees`, counting whole turns (0 -> 720 spins twice).
Tween RotateZ(Transform& transform, float degrees, float duration);
Tween Fade(Renderer& renderer, float alpha, float duration);
Tween Color(Renderer& renderer, const zuno::Color& to, float duration);
// An oscillation around the start value that dies out and returns to it: `punch` is the largest
// offset, `vibrato` the number of swings, `elasticity` (0..1) how far it swings back past the start.
Tween PunchScale(Transform& transform, const glm::vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);
Tween PunchPosition(Transform& transform, const glm::vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.f);
// Any float or int value through a getter (read when the tween starts) and a setter.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int to, float duration);
// Types `to` over the current text, character by character; with `richText` tags appear whole.
Tween Text(std::function<std::string()> getter, std::function<void(const std::string&)> setter, std::string to,
           float duration, bool richText = true);
zuno::Sequence Sequence();
// Kills the tweens linked to the object (and any sequence holding one); returns how many.
int Kill(const GameObject& target, bool complete = false);

}  // namespace Tweens
}  // namespace zuno
