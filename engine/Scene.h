#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace zuno {

// Owns its objects for its lifetime and runs their per-frame hooks.
class Scene {
 public:
  Scene(int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }

  // A new active object (as the editor's "create empty"), optionally under a parent.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // A new inactive object: what object templates build on.
  GameObject& CreateInactiveObject(std::string name, GameObject* parent = nullptr);

  GameObject* Find(std::string_view name) const;  // first active object with the name
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  void RunStarts();
  void FixedUpdate();
  void Update();
  void LateUpdate();
  void ApplicationQuit();
  void FlushDestroyed();
  // Destroys every object (OnDisable/OnDestroy run). The scene is empty afterwards.
  void Unload();

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  void QueueStart(Component* c);
  void Register(Component* c);
  void Unregister(Component* c);
  std::unique_ptr<GameObject> Release(GameObject* object);
  void Adopt(std::unique_ptr<GameObject> object);
  template <typename Fn>
  static void ForEachRunning(const std::vector<Component*>& list, Fn fn);

  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  // The components whose class overrides each hook, in the order they were added.
  std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
  std::vector<Component*> pendingStart_;
  bool hasDestroyed_ = false;
  bool unloading_ = false;
};

// Progress of an asynchronous scene switch.
struct SceneLoadOperation {
  float progress = 0.f;  // 0..1
  bool isDone = false;
};

// The two scenes of the program and the persistent scene that holds objects marked to survive.
class SceneManager {
 public:
  using SceneBuilder = std::function<void(Scene&)>;
  SceneManager();
  ~SceneManager();

  void Register(int buildIndex, std::string name, SceneBuilder builder);
  // Replaces the active scene at once.
  void LoadScene(int buildIndex);
  // Replaces the active scene over the next frames; the operation reports progress.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
  void Tick();  // advances an asynchronous switch (the engine calls it each frame)

  Scene* active() const { return active_.get(); }
  Scene& persistent() { return *persistent_; }
  template <typename Fn>
  void ForEachScene(Fn fn) {
    if (active_) fn(*active_);
    fn(*persistent_);
  }
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    if (active_)
      if (T* t = active_->FindObjectOfType<T>(includeInactive)) return t;
    return persistent_->FindObjectOfType<T>(includeInactive);
  }
  void MoveToPersistent(GameObject* root);
  void UnloadAll();

 private:
  struct Entry {
    int buildIndex;
    std::string name;
    SceneBuilder builder;
  };
  const Entry* FindEntry(int buildIndex) const;
  std::vector<Entry> entries_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  struct Pending {
    int buildIndex;
    int stage;
    std::shared_ptr<SceneLoadOperation> op;
  };
  std::vector<Pending> pending_;
};

}  // namespace zuno
