/*
 * Drives the life of objects and their components: waking, enabling, disabling and destroying them
 * as the active state changes. SetActive and parent changes both end in UpdateActiveInHierarchy,
 * which calls Activate or Deactivate, and these pass the change down to the children.
 * Per-component flags record which hooks have run, so that OnEnable and OnDisable stay paired.
 * Hooks may change the state they are called from, which is why the flags are set before each call
 * and read again after it.
 */
#include "engine/GameObject.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/tween/TweenManager.h"

namespace zuno {

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the wish is stored; Activate reads enabled_ later and calls
  // OnEnable then.
  if (!gameObject_->activeInHierarchy()) return;
  if (enabled) {
    if (!enableCalled_) {
      enableCalled_ = true;
      OnEnable();
    }
    // Start is queued, not called here, and started_ keeps a later enable from queueing it again.
    if (!started_) gameObject_->scene().QueueStart(this);
  } else if (enableCalled_) {
    Disabled();
  }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  RoutineScheduler* s = RoutineScheduler::Current();
  if (!s) return {};
  if (!gameObject_->activeInHierarchy()) {
    Log::Warning("Coroutine couldn't be started because the game object '" + gameObject_->name() + "' is inactive!");
    return {};
  }
  return s->Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle& handle) {
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->Stop(handle);
  // Cleared even without a scheduler, so the caller never keeps a stale handle.
  handle = {};
}

void Component::StopAllCoroutines() {
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(this);
}

namespace {
uint64_t g_nextSerial = 1;
}

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), serial_(g_nextSerial++), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Tweens hold references to transforms and renderers: none may outlive the object.
  if (Engine* e = Engine::Current()) e->tweens().KillTarget(this);
}

GameObject* GameObject::parent() const { return transform_.parent() ? &transform_.parent()->gameObject() : nullptr; }

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  scene_->Register(c);
  if (activeInHierarchy_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have deactivated the object, or disabled and enabled the component, which already
    // ran OnEnable through SetEnabled; checking all three flags prevents a wrong or second call.
    if (c->enabled_ && activeInHierarchy_ && !c->enableCalled_) {
      c->enableCalled_ = true;
      c->OnEnable();
    }
    if (activeInHierarchy_) scene_->QueueStart(c);
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void GameObject::OnParentChanged(bool wasActiveInHierarchy) {
  (void)wasActiveInHierarchy;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  const GameObject* p = parent();
  // An object with activeSelf_ true under an inactive parent comes out false. If the result is
  // unchanged the walk stops here, since children depend on this object only through
  // activeInHierarchy_.
  const bool now = activeSelf_ && (!p || p->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  if (now)
    Activate();
  else
    Deactivate();
}

void GameObject::Activate() {
  activeInHierarchy_ = true;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!activeInHierarchy_) return;  // a hook deactivated us again
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && activeInHierarchy_ && !c->enableCalled_) {
      c->enableCalled_ = true;
      c->OnEnable();
    }
    if (!c->started_) scene_->QueueStart(c);
  }
  const auto& kids = transform_.children();
  for (size_t i = 0; i < kids.size(); ++i) {
    if (!activeInHierarchy_) return;
    // Each child decides for itself: one switched off by its own activeSelf_ stays inactive, and
    // so does everything below it.
    kids[i]->gameObject().UpdateActiveInHierarchy();
  }
}

void GameObject::Deactivate() {
  // Set before the hooks run, so a StartCoroutine from OnDisable is refused with a warning instead
  // of leaving a routine on an inactive object.
  activeInHierarchy_ = false;
  RoutineScheduler* s = RoutineScheduler::Current();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (s) s->StopAll(c);
    if (c->enableCalled_) {
      c->Disabled();
    }
  }
  const auto& kids = transform_.children();
  for (size_t i = 0; i < kids.size(); ++i) kids[i]->gameObject().UpdateActiveInHierarchy();
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    Transform* t = cur->transform_.Find(part);
    if (!t) return nullptr;
    cur = &t->gameObject();
    // For "a/b" the first pass looks up "a" and leaves "b"; the second finds no slash, looks up
    // "b" and stops. An empty path returns this object itself.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  // Must come before destroyed_ is set, because SetActive ignores destroyed objects and OnDisable
  // would not run here.
  object->SetActive(false);
  object->destroyed_ = true;
  object->scene_->hasDestroyed_ = true;
  for (Transform* child : object->transform_.children()) Destroy(&child->gameObject());
}

void GameObject::DestroyNow() {
  for (auto& c : components_) {
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(c.get());
    if (c->enableCalled_) {
      c->Disabled();
    }
  }
  // A second pass, so that all the object's components have been disabled before the first
  // OnDestroy. Components that never woke hear nothing.
  for (auto& c : components_)
    if (c->awoken_) c->OnDestroy();
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (Engine* e = Engine::Current()) e->scenes().MoveToPersistent(object);
}

}  // namespace zuno
