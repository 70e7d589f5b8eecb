#pragma once
#include <utility>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/core/RingQueue.h"

namespace zuno {

// One pool design for every object that comes and goes many times a turn. Parked objects are
// inactive and wait in a first-in first-out queue; the pool grows one object at a time from its
// template and never destroys what it made.
template <typename T>
class GenericObjectPool : public Component {
 public:
  static inline GenericObjectPool<T>* Instance = nullptr;

  // The template copied when the pool grows: builds an inactive object carrying a T.
  const ObjectTemplate& Prefab() const { return objectTemplate_; }
  void SetPrefab(ObjectTemplate t) { objectTemplate_ = std::move(t); }

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  // The oldest parked object, still inactive; the caller places and activates it.
  T* Get() {
    if (objects_.empty()) AddObject();
    if (objects_.empty()) return nullptr;  // no template: nothing to hand out
    return objects_.pop_front();
  }

  // Deactivates the object and parks it, unless it is parked already.
  void ReturnToPool(T* objectToReturn) {
    if (!objectToReturn) return;
    objectToReturn->gameObject().SetActive(false);
    if (!objects_.contains(objectToReturn)) objects_.push_back(objectToReturn);
  }

  void AddObject() {
    if (!objectTemplate_) return;
    GameObject& made = objectTemplate_(gameObject().scene());
    made.SetActive(false);
    if (T* t = made.GetComponent<T>()) {
      ++created_;
      // Every object made may come back at once (a board cleared at a run's end): the queue has
      // room for all of them from the start, so returning never takes memory.
      objects_.reserve(created_);
      objects_.push_back(t);
    }
  }

  // Makes objects until `count` exist, so that play up to that many at once takes none from
  // the heap; with no template it makes nothing.
  void Prepare(size_t count) {
    while (created_ < count) {
      const size_t before = created_;
      AddObject();
      if (created_ == before) return;
    }
  }

  size_t ParkedCount() const { return objects_.size(); }
  size_t CreatedCount() const { return created_; }

 private:
  ObjectTemplate objectTemplate_;
  RingQueue<T*> objects_;
  size_t created_ = 0;
};

}  // namespace zuno
