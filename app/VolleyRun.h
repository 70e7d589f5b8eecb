#pragma once
#include <chrono>
#include <string>

namespace zuno::app {

// The developer's volley (zuno --volley N): once play has begun, the board is replaced by a fixed
// one (six rows of seven bricks that never break), the launch ball gets N balls and fires them,
// one a frame, through the same pointer input a player uses, and the floor keeps them in the
// air, so the whole volley flies for as long as the run lasts. From the shot on, every five
// seconds, the run says how many frames it drew per second of wall time (in a window or a page
// what the player sees, headless how fast the game computes); at the end, the same over the time
// the whole volley was in the air.
class VolleyRun {
 public:
  explicit VolleyRun(int balls) : balls_(balls) {}
  // Feeds this frame's input; call before the engine's frame.
  void BeforeFrame();
  // The frame rate over the whole time the volley was in the air, as one log line.
  void LogSummary() const;

  // The angle the volley leaves at: steep enough to reach the bricks' sides and the top wall.
  static constexpr float kAimDegrees = 71.f;
  static constexpr int kRows = 6, kColumns = 7;

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { WaitingForPlay, Pressed, Launching, Flying };
  bool ReadyToShoot() const;
  void BuildBoard() const;
  void Measure(Clock::time_point now);
  std::string Line(const char* what, long frames, Clock::duration span, Clock::duration longest) const;

  int balls_;
  Phase phase_ = Phase::WaitingForPlay;
  // Windows of five seconds from the shot; the whole, from the frame the last ball left.
  Clock::time_point lastFrame_{}, windowStart_{}, flyingSince_{};
  Clock::duration windowLongest_{}, longest_{};
  long windowFrames_ = 0, frames_ = 0;
};

}  // namespace zuno::app
