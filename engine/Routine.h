#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's standard library keeps the coroutine types in their earlier namespace.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

// The browser build hands over between routines by calls instead of tail calls: the page's
// suspension of the frame loop cannot carry tail calls.
#if defined(__EMSCRIPTEN__)
#define ZUNO_ROUTINE_HANDOVER_BY_CALL 1
#endif

namespace zuno {

class Component;
class RoutineScheduler;

namespace detail {
struct RoutineTask;
// Routine frames come from size-bucketed free lists, so starting a routine in steady
// play does not touch the heap.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* p, std::size_t size) noexcept;
}  // namespace detail

// A routine owned by a component: a C++20 coroutine that can wait game seconds, the end of the
// frame or the next frame, and can await another routine (which runs at once, inline).
//   Routine Blink() { while (true) { co_await Yielders::Seconds(1.f); ... } }
//   StartCoroutine(Blink());
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
#ifdef ZUNO_ROUTINE_HANDOVER_BY_CALL
    bool starting = false;  // inside its awaiter's first call: it ends by returning to it
#endif

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
#ifdef ZUNO_ROUTINE_HANDOVER_BY_CALL
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
#else
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
#endif
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // nothing throws across a game operation

    static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::FreeFrame(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the awaiting one's task; the awaiter resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
#ifdef ZUNO_ROUTINE_HANDOVER_BY_CALL
  bool await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
#else
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
#endif
  void await_resume() const noexcept {}

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies one started routine. A default handle refers to none.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Wait objects. Awaiting one suspends the current routine.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitForNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

// Shared wait objects: one per distinct duration, created on first use and kept.
class Yielders {
 public:
  static const WaitForSeconds& Seconds(float seconds);
  static const WaitForEndOfFrame& EndOfFrame();
  static const WaitForNextFrame& NextFrame();
};

// Runs every started routine. The engine resumes timed and next-frame waits after Update and
// end-of-frame waits after drawing.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  static RoutineScheduler* Current();

  // Runs the routine at once up to its first wait. Returns a handle even if it already ended.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount() const;

  void ResumeFrameWaits();  // next-frame and timed waits (game and real time)
  void ResumeEndOfFrame();  // end-of-frame waits

 private:
  friend struct WaitForSeconds;
  friend struct WaitForSecondsRealtime;
  friend struct WaitForEndOfFrame;
  friend struct WaitForNextFrame;
  friend struct Routine::promise_type;
  friend class Routine;
  void ResumeTask(detail::RoutineTask* task);
  void Finish(detail::RoutineTask* task);
  void Compact();
  template <typename Pred>
  void ResumeWhere(Pred pred);

  std::vector<detail::RoutineTask*> slots_;  // every task record ever made, by slot
  std::vector<detail::RoutineTask*> tasks_;  // live tasks in start order
  std::vector<detail::RoutineTask*> free_;
  uint64_t phase_ = 0;  // bumps at each resume pass, so a wait taken in a pass waits for the next
  int depth_ = 0;
  bool inPass_ = false;
};

}  // namespace zuno
