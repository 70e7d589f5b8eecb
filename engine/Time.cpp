/*
 * Advances the static clock: a new frame stores raw and scaled deltas, a fixed step swaps
 * deltaTime_ for the fixed length, and ending that step restores it from frameDelta_, the saved
 * scaled delta.
 */
#include "engine/Time.h"

namespace zuno {

void Time::BeginFrame(float unscaledDelta) {
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  frameDelta_ = unscaledDelta * timeScale_;
  deltaTime_ = frameDelta_;
  time_ += frameDelta_;
}

void Time::BeginFixedStep() {
  inFixedStep_ = true;
  deltaTime_ = kFixedDeltaTime;
}

void Time::EndFixedStep() {
  inFixedStep_ = false;
  deltaTime_ = frameDelta_;
}

void Time::EndFrame() {}

void Time::Reset() {
  deltaTime_ = frameDelta_ = unscaledDeltaTime_ = 0.f;
  time_ = unscaledTime_ = 0.0;
  timeScale_ = 1.f;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace zuno
