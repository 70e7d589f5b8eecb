/*
 * Runs coroutines across frames, with their memory drawn from a pool. Start runs a routine up to
 * its first wait, where the awaiter notes on the task what it waits for. ResumeFrameWaits and
 * ResumeEndOfFrame later resume the tasks whose wait is over. A routine awaiting another shares
 * its task with it, and the task's current handle names the one to resume. Finish destroys the
 * coroutine, and Compact returns the task to the free list. The awaiters find the scheduler's pass
 * number through the global g_current.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace zuno {
namespace detail {

enum class WaitKind { None, Seconds, Realtime, EndOfFrame, NextFrame };

// A reusable slot for one routine at a time. root is the outermost coroutine, the one Finish
// destroys; current is the one to resume, which differs from root while root awaits a child.
struct RoutineTask {
  uint32_t slot = 0;
  uint32_t generation = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> current;
  WaitKind wait = WaitKind::None;
  double wakeTime = 0.0;
  long suspendFrame = 0;
  uint64_t suspendPass = 0;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
  bool dead = true;
  // Slot plus one keeps the id nonzero even for slot 0. Slot 2 in generation 3 has 3 in both
  // halves.
  uint64_t id() const { return (static_cast<uint64_t>(generation) << 32) | (slot + 1); }
};

namespace {
constexpr std::size_t kFramesPerSize = 256;
constexpr std::size_t kRoutineRoom = 256;  // routines alive at once before the lists grow
// Frames are made in slabs of up to this many bytes (at most 32 frames), so that a volley with
// one ball more than any before takes memory once in many turns, not once a turn.
constexpr std::size_t kSlabBytes = 4096;
constexpr std::size_t kSlabFrames = 32;

// Frames by size class, kept for reuse; a frame lives in a slab and is never freed alone.
struct FramePool {
  static constexpr std::size_t kQuantum = 64;
  std::vector<std::vector<void*>> buckets;
  std::vector<void*> slabs;
  ~FramePool() {
    for (void* slab : slabs) ::operator delete(slab);
  }
};
FramePool& Pool() {
  static FramePool pool;
  return pool;
}
}  // namespace

void* AllocateFrame(std::size_t size) {
  // Rounds up to steps of 64 bytes: 100 bytes fall in bucket 2, whose frames are 128 bytes.
  const std::size_t bucket = (size + FramePool::kQuantum - 1) / FramePool::kQuantum;
  auto& pool = Pool();
  if (bucket >= pool.buckets.size()) pool.buckets.resize(bucket + 1);
  auto& frames = pool.buckets[bucket];
  if (frames.empty()) {
    const std::size_t bytes = std::max<std::size_t>(bucket, 1) * FramePool::kQuantum;
    // Frames of 1024 bytes come 4 to a slab; one larger than 4096 bytes gets a slab of its own.
    const std::size_t n = std::clamp<std::size_t>(kSlabBytes / bytes, 1, kSlabFrames);
    if (frames.capacity() == 0) frames.reserve(kFramesPerSize);
    // Room is made first, so the push_back below cannot throw and leak the new slab.
    pool.slabs.reserve(pool.slabs.size() + 1);
    auto* slab = static_cast<char*>(::operator new(n* bytes));
    pool.slabs.push_back(slab);
    // Frame 0 is returned directly; the others go in from the back, so the lowest address is
    // handed out next.
    for (std::size_t i = n; i-- > 1;) frames.push_back(slab + i * bytes);
    return slab;
  }
  void* p = frames.back();
  frames.pop_back();
  return p;
}

void FreeFrame(void* p, std::size_t size) noexcept {
  const std::size_t bucket = (size + FramePool::kQuantum - 1) / FramePool::kQuantum;
  // The frame was allocated in this class, so its list exists.
  try {
    Pool().buckets[bucket].push_back(p);
  } catch (...) {
    // Out of memory for the list: the frame stays unused in its slab until the pool goes.
  }
}

}  // namespace detail

using detail::RoutineTask;
using detail::WaitKind;

namespace {
RoutineScheduler* g_current = nullptr;
}

#ifdef ZUNO_ROUTINE_HANDOVER_BY_CALL
void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.task) p.task->current = p.continuation;
    // Ended later than its start: the awaiter goes on from here. Nothing of this frame is
    // touched after that call, as the awaiter destroys it.
    if (!p.starting) p.continuation.resume();
    return;
  }
  if (p.task) p.task->done = true;
}

// Starts the child by a nested resume. While starting is set, a child that ends must not resume
// the awaiter, because this call is still on the stack; returning false lets the awaiter go on
// instead.
bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& child = handle_.promise();
  child.task = awaiting.promise().task;
  child.continuation = awaiting;
  if (child.task) child.task->current = handle_;
  child.starting = true;
  handle_.resume();
  // Ended at once: the awaiter goes on without suspending.
  if (handle_.done()) return false;
  child.starting = false;
  return true;
}
#else
// Returning the awaiter's handle instead of calling resume keeps a chain of ending children from
// deepening the stack. A root has no continuation: it marks the task done and control falls back
// to ResumeTask.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.task) p.task->current = p.continuation;
    return p.continuation;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

// The child takes over the awaiter's task, so a wait taken deep in a chain is noted on the one
// task the scheduler knows.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& child = handle_.promise();
  child.task = awaiting.promise().task;
  child.continuation = awaiting;
  if (child.task) child.task->current = handle_;
  return handle_;
}
#endif

// h may be a child of the root; storing it as current makes the next resume go straight into the
// coroutine that waits.
static void MarkWait(RoutineTask* t, std::coroutine_handle<> h, WaitKind kind, uint64_t pass) {
  if (!t) return;
  t->current = h;
  t->wait = kind;
  t->suspendFrame = Time::frameCount();
  t->suspendPass = pass;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineTask* t = h.promise().task;
  MarkWait(t, h, WaitKind::Seconds, g_current ? g_current->phase_ : 0);
  // At time 10.0 with 0.5 seconds, the routine becomes due in the first later frame whose time has
  // reached 10.5.
  if (t) t->wakeTime = Time::time() + seconds;
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineTask* t = h.promise().task;
  MarkWait(t, h, WaitKind::Realtime, g_current ? g_current->phase_ : 0);
  if (t) t->wakeTime = Time::unscaledTime() + seconds;
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  MarkWait(h.promise().task, h, WaitKind::EndOfFrame, g_current ? g_current->phase_ : 0);
}

void WaitForNextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  MarkWait(h.promise().task, h, WaitKind::NextFrame, g_current ? g_current->phase_ : 0);
}

namespace {
std::map<float, std::unique_ptr<WaitForSeconds>>& SecondsCache() {
  static std::map<float, std::unique_ptr<WaitForSeconds>> cache;
  return cache;
}
}  // namespace

// Keeps one object per distinct length and never drops it, so references stay valid and repeated
// lengths allocate nothing.
const WaitForSeconds& Yielders::Seconds(float seconds) {
  auto& cache = SecondsCache();
  auto it = cache.find(seconds);
  if (it == cache.end()) it = cache.emplace(seconds, std::make_unique<WaitForSeconds>(WaitForSeconds{seconds})).first;
  return *it->second;
}

const WaitForEndOfFrame& Yielders::EndOfFrame() {
  static const WaitForEndOfFrame wait{};
  return wait;
}

const WaitForNextFrame& Yielders::NextFrame() {
  static const WaitForNextFrame wait{};
  return wait;
}

RoutineScheduler::RoutineScheduler() {
  g_current = this;
  // Tasks made ready for that many routines at once (every ball of a volley runs one), taken
  // from the back of the free list in the order they were made.
  slots_.reserve(detail::kRoutineRoom);
  tasks_.reserve(detail::kRoutineRoom);
  free_.reserve(detail::kRoutineRoom);
  for (size_t i = 0; i < detail::kRoutineRoom; ++i) {
    auto* t = new RoutineTask();
    t->slot = static_cast<uint32_t>(i);
    slots_.push_back(t);
  }
  free_.assign(slots_.rbegin(), slots_.rend());
}

RoutineScheduler::~RoutineScheduler() {
  for (RoutineTask* t : tasks_)
    if (!t->dead && t->root) t->root.destroy();
  for (auto* t : slots_) delete t;
  if (g_current == this) g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  RoutineTask* t;
  if (!free_.empty()) {
    t = free_.back();
    free_.pop_back();
  } else {
    t = new RoutineTask();
    t->slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(t);
  }
  // Makes handles to the slot's previous routine fail in Lookup.
  ++t->generation;
  t->owner = owner;
  t->root = routine.release();
  t->root.promise().task = t;
  t->current = t->root;
  t->wait = WaitKind::None;
  t->running = t->stopRequested = t->done = false;
  t->dead = false;
  tasks_.push_back(t);
  if (owner) ++owner->routineCount_;
  // Built before the resume, in which the routine may already end; IsRunning then reports false
  // for it.
  const RoutineHandle handle{t->id()};
  ResumeTask(t);
  return handle;
}

// running makes a stop from inside the routine wait until it suspends. depth_ counts nested
// resumes, as when a routine starts another, and holds off Compact until the outermost returns.
void RoutineScheduler::ResumeTask(RoutineTask* t) {
  t->running = true;
  t->wait = WaitKind::None;
  ++depth_;
  t->current.resume();
  --depth_;
  t->running = false;
  if (t->done || t->stopRequested) Finish(t);
}

void RoutineScheduler::Finish(RoutineTask* t) {
  if (t->dead) return;
  // A coroutine may not be destroyed while it executes, so a routine that stops itself is only
  // marked here and ResumeTask finishes it.
  if (t->running) {
    t->stopRequested = true;
    return;
  }
  // Marked dead and detached before the destroy below, since destructors of the coroutine's locals
  // may call back into the scheduler and must find this task already ended.
  t->dead = true;
  if (t->owner) --t->owner->routineCount_;
  t->owner = nullptr;
  auto root = std::exchange(t->root, {});
  t->current = {};
  if (root) root.destroy();
  if (depth_ == 0 && !inPass_) Compact();
}

// Slides live tasks down in place, so they keep the order they were started in.
void RoutineScheduler::Compact() {
  size_t out = 0;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i];
    if (t->dead) {
      free_.push_back(t);
    } else {
      tasks_[out++] = t;
    }
  }
  tasks_.resize(out);
}

// Undoes id(): halves of 3 and 3 give slot 2, generation 3. A handle whose routine has ended finds
// a dead task or a newer generation and yields null, so Stop ignores it.
static RoutineTask* Lookup(const std::vector<RoutineTask*>& slots, RoutineHandle h) {
  if (!h) return nullptr;
  const uint32_t slot = static_cast<uint32_t>(h.id & 0xffffffffu) - 1;
  const uint32_t gen = static_cast<uint32_t>(h.id >> 32);
  if (slot >= slots.size()) return nullptr;
  RoutineTask* t = slots[slot];
  if (t->dead || t->generation != gen) return nullptr;
  return t;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (RoutineTask* t = Lookup(slots_, handle)) Finish(t);
}

void RoutineScheduler::StopAll(const Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (!tasks_[i]->dead && tasks_[i]->owner == owner) Finish(tasks_[i]);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const { return Lookup(slots_, handle) != nullptr; }

size_t RoutineScheduler::RunningCount() const {
  // Ended tasks can linger in the list until Compact, so its size would count too many.
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](RoutineTask* t) { return !t->dead; }));
}

template <typename Pred>
void RoutineScheduler::ResumeWhere(Pred pred) {
  ++phase_;
  // Only the outermost pass compacts; a nested one would shift entries under the outer loop's
  // index.
  const bool outer = !inPass_;
  inPass_ = true;
  // Routines started during the pass land beyond count; Start has already run them to their first
  // wait.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask* t = tasks_[i];
    if (t->dead || t->running || t->suspendPass == phase_) continue;
    if (pred(t)) ResumeTask(t);
  }
  if (outer) {
    inPass_ = false;
    if (depth_ == 0) Compact();
  }
}

void RoutineScheduler::ResumeFrameWaits() {
  const long frame = Time::frameCount();
  const double now = Time::time();
  const double realNow = Time::unscaledTime();
  ResumeWhere([&](RoutineTask* t) {
    if (t->suspendFrame >= frame) return false;  // waits taken this frame resume next frame at the earliest
    switch (t->wait) {
      case WaitKind::NextFrame: return true;
      case WaitKind::Seconds: return now >= t->wakeTime;
      case WaitKind::Realtime: return realNow >= t->wakeTime;
      // End-of-frame waits are left to ResumeEndOfFrame.
      default: return false;
    }
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  // With no frame check, a wait taken earlier in the same frame ends here; one taken during this
  // pass is held back by its suspendPass.
  ResumeWhere([](RoutineTask* t) { return t->wait == WaitKind::EndOfFrame; });
}

}  // namespace zuno
