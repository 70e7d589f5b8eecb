/*
 * Owns the objects of a scene, runs their components' hooks and switches between scenes.
 * Components are listed by the hooks they override, so a frame pass visits just those that need
 * it. Destruction is deferred: objects are marked, and FlushDestroyed later runs their hooks,
 * clears the lists that point at them and frees them. SceneManager fills a new active scene
 * through its registered builder, at once or after a few Ticks, and moves object trees to the
 * persistent scene with Release and Adopt.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"

namespace zuno {

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() { Unload(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  // The object lives on the heap, so the reference outlasts any growth of objects_.
  GameObject& o = *objects_.back();
  if (parent) {
    o.transform().SetParent(&parent->transform(), false);
  }
  return o;
}

GameObject& Scene::CreateInactiveObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  // Set directly and before parenting, so components the caller adds later meet an object that is
  // already inactive.
  o.activeSelf_ = false;
  o.activeInHierarchy_ = false;
  if (parent) o.transform().SetParent(&parent->transform(), false);
  return o;
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

// The two flags keep a component in the queue at most once and out of it after its Start.
void Scene::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStart_.push_back(c);
}

void Scene::RunStarts() {
  // Starts may enable more components; they start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    // FlushDestroyed and Release blank entries instead of erasing them, so the indexes of this
    // loop stay right.
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it becomes active
    // Set before the call, so a Start that disables and enables its own component cannot queue it
    // again.
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void Scene::Register(Component* c) {
  behaviours_.push_back(c);
  if (c->hooks_ & hooks::kFixedUpdate) fixedUpdates_.push_back(c);
  if (c->hooks_ & hooks::kUpdate) updates_.push_back(c);
  if (c->hooks_ & hooks::kLateUpdate) lateUpdates_.push_back(c);
}

void Scene::Unregister(Component* c) {
  for (auto* list : {&behaviours_, &fixedUpdates_, &updates_, &lateUpdates_}) std::erase(*list, c);
}

// Components added during the pass wait for the next one.
template <typename Fn>
void Scene::ForEachRunning(const std::vector<Component*>& list, Fn fn) {
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // The started_ test keeps the frame hooks from running before Start.
    if (c && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy()) fn(c);
  }
}

void Scene::FixedUpdate() {
  ForEachRunning(fixedUpdates_, [](Component* c) { c->FixedUpdate(); });
}
void Scene::Update() {
  ForEachRunning(updates_, [](Component* c) { c->Update(); });
}
void Scene::LateUpdate() {
  ForEachRunning(lateUpdates_, [](Component* c) { c->LateUpdate(); });
}

// Needs only awoken_, so disabled components and those not yet started are told as well.
void Scene::ApplicationQuit() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i)
    if (behaviours_[i] && behaviours_[i]->awoken_) behaviours_[i]->OnApplicationQuit();
}

void Scene::FlushDestroyed() {
  if (!hasDestroyed_) return;
  // Cleared before the hooks, so a hook that sets it again gets another flush.
  hasDestroyed_ = false;
  // Hooks of the dying objects run first, while every object still exists.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->destroyed_) objects_[i]->DestroyNow();
  for (auto& o : objects_) {
    if (!o->destroyed_) continue;
    // A living parent must drop its pointer to the dying child; links between two dying objects go
    // with them.
    Transform* p = o->transform_.parent();
    if (p && !p->gameObject().destroyed_) p->DetachChild(&o->transform_);
  }
  // Reads the component and its object, so the lists must be purged before objects_ frees both.
  auto dying = [](Component* c) { return c && c->gameObject_->destroyed_; };
  for (auto* list : {&behaviours_, &fixedUpdates_, &updates_, &lateUpdates_}) std::erase_if(*list, dying);
  for (auto& c : pendingStart_)
    if (dying(c)) c = nullptr;
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::Unload() {
  // A hook run by the unload may call Unload again; the guard makes that call return.
  if (unloading_) return;
  unloading_ = true;
  for (auto& o : objects_)
    if (!o->parent()) GameObject::Destroy(o.get());
  // Forced on, since FlushDestroyed returns early without it.
  hasDestroyed_ = true;
  FlushDestroyed();
  // Objects that hooks created during the flush go here.
  objects_.clear();
  for (auto* list : {&behaviours_, &fixedUpdates_, &updates_, &lateUpdates_}) list->clear();
  pendingStart_.clear();
  unloading_ = false;
}

// Hands the object over without destroying it, so pointers to it and its components stay valid.
// Returns null if this scene does not own it.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->get() != object) continue;
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    for (auto& c : owned->components_) {
      Unregister(c.get());
      std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), static_cast<Component*>(nullptr));
    }
    return owned;
  }
  return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  for (auto& c : object->components_) {
    Register(c.get());
    // The flag refers to the old scene's queue, where Release blanked the entry; left set, it
    // would make QueueStart return and Start would never run.
    c->startQueued_ = false;
    if (!c->started_ && c->isActiveAndEnabled()) QueueStart(c.get());
  }
  objects_.push_back(std::move(object));
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::UnloadAll() {
  pending_.clear();
  if (active_) active_->Unload();
  active_.reset();
  // Emptied but kept, because persistent() and ForEachScene dereference it without a test.
  if (persistent_) persistent_->Unload();
}

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
  entries_.push_back({buildIndex, std::move(name), std::move(builder)});
}

// With a duplicate build index, the entry registered first wins.
const SceneManager::Entry* SceneManager::FindEntry(int buildIndex) const {
  for (const auto& e : entries_)
    if (e.buildIndex == buildIndex) return &e;
  return nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
  // Looked up before anything is unloaded, so an unknown index leaves the active scene in place.
  const Entry* entry = FindEntry(buildIndex);
  if (!entry) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  if (active_) active_->Unload();
  active_ = std::make_unique<Scene>(entry->buildIndex, entry->name);
  // Runs once active_ is set, so the builder can already reach the new scene through active().
  entry->builder(*active_);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (!FindEntry(buildIndex)) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    // Reported as done at once, so code that polls isDone does not wait forever.
    op->isDone = true;
    op->progress = 1.f;
    return op;
  }
  pending_.push_back({buildIndex, 0, op});
  return op;
}

void SceneManager::Tick() {
  if (pending_.empty()) return;
  Pending& p = pending_.front();
  // A few frames of visible progress, then the switch itself.
  ++p.stage;
  constexpr int kStages = 4;
  // Ticks 1, 2 and 3 report 0.3, 0.6 and 0.9; the fourth loads the scene. Later requests wait
  // until the front one is finished.
  if (p.stage < kStages) {
    p.op->progress = 0.9f * static_cast<float>(p.stage) / static_cast<float>(kStages - 1);
    return;
  }
  // Copied because p dies with the erase. The entry is removed before loading, since a builder may
  // request another load and change pending_.
  auto op = p.op;
  const int index = p.buildIndex;
  pending_.erase(pending_.begin());
  LoadScene(index);
  op->progress = 1.f;
  op->isDone = true;
}

void SceneManager::MoveToPersistent(GameObject* root) {
  if (!root) return;
  if (root->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  Scene& from = root->scene();
  if (&from == persistent_.get()) return;
  // The whole tree is gathered by index, as the list grows while it is walked, with parents ahead
  // of their children. Moving changes the owner but not the addresses, so the transform links
  // hold.
  std::vector<GameObject*> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* c : tree[i]->transform().children()) tree.push_back(&c->gameObject());
  for (GameObject* o : tree)
    if (auto owned = from.Release(o)) persistent_->Adopt(std::move(owned));
}

}  // namespace zuno
