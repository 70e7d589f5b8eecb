#pragma once
#include <memory>

#include "engine/Routine.h"
#include "engine/Scene.h"

namespace zuno {

class PhysicsWorld;
class TweenManager;

// The running engine: scenes, routines, physics and tweens, and the order of a frame:
//  1. input has been fed by the caller
//  2. fixed steps of 0.02 s of game time: Start of new components, FixedUpdate, physics step,
//     contact and trigger events
//  3. Start, Update, routines waiting for the next frame or for seconds, tweens, LateUpdate
//  4. the caller draws
//  5. EndFrame: routines waiting for the end of the frame, destroyed objects go, input clears
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return *routines_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenManager& tweens() { return *tweens_; }

  void Frame(float unscaledDelta);
  void EndFrame();
  // Frame + EndFrame, for callers that draw nothing.
  void Tick(float unscaledDelta) {
    Frame(unscaledDelta);
    EndFrame();
  }
  // Sends OnApplicationQuit to every awake component and marks the application as quitting.
  void ApplicationQuit();

  int maxFixedStepsPerFrame = 10;
  int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }
  long fixedStepCount() const { return fixedStepCount_; }

 private:
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<SceneManager> scenes_;
  double accumulator_ = 0.0;
  int fixedStepsLastFrame_ = 0;
  long fixedStepCount_ = 0;
  bool quitSent_ = false;
};

}  // namespace zuno
