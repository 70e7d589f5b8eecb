#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/core/TypeName.h"
#include "game/core/Wiring.h"

namespace zuno {

// Plain registration: the object sets the class-wide Instance to itself when it wakes,
// replacing any earlier one. The reference is cleared when that object is destroyed, so it
// never dangles.
template <typename T>
class PlainInstance {
 public:
  static inline T* Instance = nullptr;
  // The instance the scene must have: a missing one is reported as a wiring fault.
  static T* Required() { return Instance ? Instance : Wiring::Need<T>(nullptr, TypeName<T>()); }

 protected:
  void RegisterInstance(T* self) { Instance = self; }
  void UnregisterInstance(T* self) {
    if (Instance == self) Instance = nullptr;
  }
};

// Guarded registration: if another instance is registered, the newcomer destroys its own
// object and does nothing else; otherwise it registers (and, if asked, survives scene loads).
template <typename T>
class GuardedInstance {
 public:
  static inline T* Instance = nullptr;
  // The instance the scene must have: a missing one is reported as a wiring fault.
  static T* Required() { return Instance ? Instance : Wiring::Need<T>(nullptr, TypeName<T>()); }

 protected:
  // Returns false when this object was a duplicate and is being destroyed.
  bool RegisterGuarded(T* self, GameObject& object, bool surviveSceneLoads, const std::string& duplicateLog = {}) {
    if (Instance && Instance != self) {
      if (!duplicateLog.empty()) Log::Info(duplicateLog);
      GameObject::Destroy(&object);
      return false;
    }
    Instance = self;
    if (surviveSceneLoads) GameObject::DontDestroyOnLoad(&object);
    return true;
  }
  void UnregisterInstance(T* self) {
    if (Instance == self) Instance = nullptr;
  }
};

}  // namespace zuno
