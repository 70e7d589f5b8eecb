#pragma once

namespace zuno {

class Runtime;

// Game time. The main loop advances it; everything in the game reads it here.
// `deltaTime` and `time` are game time (scaled by `timeScale`); the unscaled pair is real frame time.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double time() { return time_; }
  static double unscaledTime() { return unscaledTime_; }
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
  // Number of the current frame (counted when it begins); between frames, the last one.
  static long frameCount() { return frameCount_; }
  // True while fixed steps run: deltaTime() then reports the fixed step.
  static bool inFixedStep() { return inFixedStep_; }

  // Main loop only.
  static void BeginFrame(float unscaledDelta);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void EndFrame();

 private:
  friend class Runtime;  // a fresh clock for each runtime
  static void Reset();

  static inline float deltaTime_ = 0.f;
  static inline float frameDelta_ = 0.f;
  static inline float unscaledDeltaTime_ = 0.f;
  static inline double time_ = 0.0;
  static inline double unscaledTime_ = 0.0;
  static inline float timeScale_ = 1.f;
  static inline long frameCount_ = 0;
  static inline bool inFixedStep_ = false;
};

}  // namespace zuno
