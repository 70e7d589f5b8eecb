#pragma once
#include <mutex>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/core/TypeName.h"

namespace zuno {

// A single instance that is found or created on demand, and that reports nothing once the
// application has begun to quit or the instance was destroyed.
template <typename T>
class Singleton : public Component {
 public:
  static T* Instance() {
    if (m_ShuttingDown) {
      Log::Warning("[Singleton] Instance '" + TypeName<T>() + "' already destroyed. Returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Instance) {
      Engine* engine = Engine::Current();
      if (!engine || !engine->scenes().active()) return nullptr;
      m_Instance = engine->scenes().FindObjectOfType<T>();
      if (!m_Instance) {
        GameObject& o = engine->scenes().active()->CreateObject(TypeName<T>() + " (Singleton)");
        m_Instance = &o.AddComponent<T>();
        GameObject::DontDestroyOnLoad(&o);
      }
    }
    return m_Instance;
  }

  // A new run of the program (or a test) starts with no instance and not shutting down.
  static void ResetSingleton() {
    m_Instance = nullptr;
    m_ShuttingDown = false;
  }

  void OnApplicationQuit() override { m_ShuttingDown = true; }
  // Only the instance's own end shuts the class down; a duplicate going away does not.
  void OnDestroy() override {
    if (m_Instance != static_cast<T*>(this)) return;
    m_ShuttingDown = true;
    m_Instance = nullptr;
  }

 private:
  static inline T* m_Instance = nullptr;
  static inline std::mutex m_Lock;
  static inline bool m_ShuttingDown = false;
};

}  // namespace zuno
