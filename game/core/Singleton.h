#pragma once
#include <mutex>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/core/TypeName.h"

namespace zuno {

// A single instance that is found or created on demand, and that reports nothing once the
// application has begun to quit or the instance was destroyed. What the class keeps for it (the
// instance, the lock of the find-or-create step, whether it is shutting down) lives as long as
// the engine: a new engine, a new run of the program or a test, starts without an instance.
template <typename T>
class Singleton : public Component {
 public:
  static T* Instance() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    ClassState& state = engine->Local<ClassState>();
    if (state.m_ShuttingDown) {
      Log::Warning("[Singleton] Instance '" + TypeName<T>() + "' already destroyed. Returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(state.m_Lock);
    if (!state.m_Instance) {
      if (!engine->scenes().active()) return nullptr;
      state.m_Instance = engine->scenes().FindObjectOfType<T>();
      if (!state.m_Instance) {
        GameObject& o = engine->scenes().active()->CreateObject(TypeName<T>() + " (Singleton)");
        state.m_Instance = &o.AddComponent<T>();
        GameObject::DontDestroyOnLoad(&o);
      }
    }
    return state.m_Instance;
  }

  void OnApplicationQuit() override {
    if (ClassState* state = State()) state->m_ShuttingDown = true;
  }
  // Only the instance's own end shuts the class down; a duplicate going away does not.
  void OnDestroy() override {
    ClassState* state = State();
    if (!state || state->m_Instance != static_cast<T*>(this)) return;
    state->m_ShuttingDown = true;
    state->m_Instance = nullptr;
  }

 private:
  struct ClassState {
    T* m_Instance = nullptr;
    std::mutex m_Lock;
    bool m_ShuttingDown = false;
  };
  static ClassState* State() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Local<ClassState>() : nullptr;
  }
};

}  // namespace zuno
