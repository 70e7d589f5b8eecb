#pragma once
#include <cstddef>
#include <memory>

#include "engine/tween/Tween.h"

namespace zuno {

class GameObject;

// Owns every tween and sequence of the engine and advances them once per frame (after Update and the
// frame routines). Records are pooled: steady play reuses them instead of allocating.
// Killed tweens keep their record (and callbacks) until the next Update, so a callback may kill or
// start tweens, itself included, at any time.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // `dt` is game time (already scaled); unscaled tweens take `unscaledDt`.
  void Update(float dt, float unscaledDt);
  // Kills (without completing) every tween linked to the object, and any sequence holding one;
  // called when it is destroyed.
  void KillTarget(const GameObject* target);
  int Kill(const GameObject* target, bool complete);
  void KillAll();

  // Live top-level tweens and sequences (paused and kept-finished ones included).
  size_t ActiveCount() const;
  // Records made so far, live or free: stays flat while tweens come and go.
  size_t PoolSize() const;

  // The record store, opaque outside the tween sources.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zuno
