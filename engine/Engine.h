#pragma once
#include <memory>
#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"

namespace zuno {

class Camera;
class PhysicsWorld;
class TweenManager;
class UIView;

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

  // What components of one kind find each other by, for as long as the engine runs: the cameras
  // in the order they were made, the views in mid-animation and the snapshot that advances them.
  struct Registries {
    std::vector<Camera*> cameras;
    std::vector<UIView*> animating;
    std::vector<UIView*> advancing;
    bool advancingInUse = false;
  };
  Registries& registries() { return registries_; }

  // State of one type that lives as long as the engine, made on first use: what a class keeps for
  // its single instance (found again by a new engine afresh, so nobody resets it by hand).
  template <class T>
  T& Local() {
    for (const auto& local : locals_)
      if (local.key == &LocalKey<T>::key) return *static_cast<T*>(local.value.get());
    locals_.push_back({&LocalKey<T>::key, std::shared_ptr<void>(std::make_shared<T>())});
    return *static_cast<T*>(locals_.back().value.get());
  }

  int maxFixedStepsPerFrame = 10;
  int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }
  long fixedStepCount() const { return fixedStepCount_; }

 private:
  template <class T>
  struct LocalKey {
    static constexpr char key = 0;  // its address names T
  };
  struct LocalSlot {
    const void* key;
    std::shared_ptr<void> value;
  };

  Registries registries_;
  std::vector<LocalSlot> locals_;  // outlive the scenes: their objects' teardown reads them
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
