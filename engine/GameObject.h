#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Notification.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

namespace zuno {

class GameObject;
class Scene;
class Collider2D;
class Rigidbody2D;

// What a component hears when its body starts touching another body.
struct Collision2D {
  GameObject* gameObject = nullptr;     // the other object
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // our own collider in the contact
  Rigidbody2D* rigidbody = nullptr;     // the other body, if it has a Rigidbody2D
  glm::vec2 point{0.f};                 // where the two touch, in world space
  glm::vec2 normal{0.f};                // the other collider's surface normal there, pointing at us
};

// Behaviour attached to a GameObject. The engine calls the hooks:
//  Awake       once, the first time the object is active in the hierarchy
//  OnEnable    each time the object becomes active (and the component is enabled)
//  Start       once, before the first FixedUpdate/Update after it was enabled
//  FixedUpdate each physics step; Update / LateUpdate each frame
//  OnDisable   when the object leaves the active hierarchy or the component is disabled
//  OnDestroy   when the object is destroyed (after OnDisable)
//  OnApplicationQuit when the program quits
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <typename T>
  T* GetComponent() const;

  // Routines: owned by this component, stopped when its object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);  // clears the handle
  void StopAllCoroutines();

  // Keeps a subscription until this component is next disabled (or destroyed): subscribe in
  // OnEnable or Start and there is nothing to undo by hand.
  void WhileEnabled(Subscription subscription) { whileEnabled_.push_back(std::move(subscription)); }
  // Room for that many, made with a pooled object so that its first enable in play, maybe long
  // after it was made, takes no memory.
  void ReserveWhileEnabled(size_t count) { whileEnabled_.reserve(count); }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  int routineCount_ = 0;
  // Which of the per-frame hooks its class overrides (AddComponent finds out): the scene calls
  // only those.
  uint8_t hooks_ = 0;
  std::vector<Subscription> whileEnabled_;
  void Disabled() {
    enableCalled_ = false;
    OnDisable();
    whileEnabled_.clear();
  }
};

// The per-frame hooks a component class overrides, as bits: a class that declares none of them
// is never called for them.
namespace hooks {
constexpr uint8_t kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4;
template <typename T>
constexpr uint8_t Overridden() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
  return m;
}
}  // namespace hooks

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Physics layer, 0..31 (see Physics2D's collision matrix).
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    owned->hooks_ = hooks::Overridden<T>();
    Attach(std::move(owned));
    return ref;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }

  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Unique for the process's lifetime (an address may be reused): what caches of an object's
  // components check, with the component count, before trusting what they hold.
  uint64_t serial() const { return serial_; }

  // Child lookup by name along a path "a/b/c".
  GameObject* FindChild(std::string_view path) const;

  // Marks the object (and its children) for destruction at the end of the frame.
  static void Destroy(GameObject* object);
  // Keeps a root object alive across scene loads.
  static void DontDestroyOnLoad(GameObject* object);

 private:
  friend class Transform;
  friend class Scene;
  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged(bool wasActiveInHierarchy);
  void UpdateActiveInHierarchy();
  void Activate();
  void Deactivate();
  void DestroyNow();

  Scene* scene_;
  uint64_t serial_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

// An object template: a factory that builds an inactive object (with its children) in a scene.
using ObjectTemplate = std::function<GameObject&(Scene&)>;

}  // namespace zuno
