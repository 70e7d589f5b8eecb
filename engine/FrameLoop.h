#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zuno {

class Engine;
class RenderSystem;
class Window;

// How long the coming frame is, in real seconds.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual float NextFrame() = 0;
  // True when frames follow the wall clock (a window), false for fixed steps.
  virtual bool RealTime() const { return false; }
};

// Every frame the same length: headless runs and tests, where the same command plays the same game.
class FixedClock final : public FrameClock {
 public:
  explicit FixedClock(float seconds) : seconds_(seconds) {}
  float NextFrame() override { return seconds_; }

 private:
  float seconds_;
};

// The time since the last frame, capped so that a stall does not become one huge step.
// The longest frame the window's clock gives: a longer pause (a dragged window, a debugger)
// plays on as one frame of this length.
inline constexpr float kLongestWallFrame = 0.1f;

class WallClock final : public FrameClock {
 public:
  WallClock();
  float NextFrame() override;
  bool RealTime() const override { return true; }

 private:
  uint64_t last_;
};

// Takes each frame out of the process: events in before it, the picture out after it.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Before the frame; false when the player has asked to leave.
  virtual bool BeginFrame() { return true; }
  virtual void Present(Engine&) {}
};

// Headless: nothing to show.
using NoPresenter = FramePresenter;

// The window: its events before the frame, the drawn scene after it. Closing it leaves.
//
// A picture is drawn only when it differs from the one on screen (or the window was uncovered):
// while frames keep changing it, each is drawn and shown at the display's pace; once one
// changes nothing, the loop rests, sleeping until input comes or the next look is due, and
// looks at each frame without drawing it until something on screen moves again (a blinking
// light moves it at its own pace). Minimised or hidden, nothing is drawn and the game moves on
// a few times a second.
class WindowPresenter final : public FramePresenter {
 public:
  explicit WindowPresenter(Window& window);
  ~WindowPresenter() override;
  bool BeginFrame() override;
  void Present(Engine& engine) override;
  // Where overlays over the picture are added (the developer panel).
  RenderSystem& renderer() { return *renderer_; }

  // How long a resting loop sleeps at most before it looks at the next frame, visible or not.
  static constexpr int kRestLookMs = 40;
  static constexpr int kHiddenLookMs = 100;
  long drawnFrames() const { return drawn_; }
  long restingFrames() const { return rested_; }

 private:
  Window& window_;
  std::unique_ptr<RenderSystem> renderer_;
  std::optional<uint64_t> shown_;  // the digest of the picture on screen
  bool resting_ = false;           // the last frame changed nothing on screen
  long drawn_ = 0, rested_ = 0;
};

// The one frame loop. Per frame: the presenter's events, `before` (input of a built-in player),
// the engine's frame, `after` (work on the finished frame), the presenter's picture, the end of
// the frame; then `done` decides. Also stops when the application asks to quit. Returns the
// frames run.
struct FrameHooks {
  std::function<void()> before;
  std::function<void()> after;
  std::function<bool(long frames)> done;
};
long RunFrameLoop(Engine& engine, FrameClock& clock, FramePresenter& presenter, const FrameHooks& hooks);

}  // namespace zuno
