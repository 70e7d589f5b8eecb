#pragma once
#include <string>

namespace zuno::app {

// What a played run moves through: a headless run where none of it changes for a long time
// is stuck, waiting for something that will not come.
struct Progress {
  std::string state;  // the game state
  std::string view;   // the UI flow's current view
  std::string popup;  // the popup on top, or empty
  int turnsEnded = 0;
  bool turnInProgress = false;

  bool operator==(const Progress&) const = default;
};

// The progress of the running game scene.
Progress CurrentProgress();
// The same, written into `into`'s own buffers: read every frame, it takes no memory.
void ReadProgress(Progress& into);

// Trips when the progress has not changed for `limitSeconds` of simulated time.
class Watchdog {
 public:
  static constexpr int kExitCode = 3;
  static constexpr double kDefaultLimitSeconds = 300.0;

  explicit Watchdog(double limitSeconds = kDefaultLimitSeconds) : limit_(limitSeconds) {}
  // False once the run counts as stuck (and from then on).
  bool Observe(const Progress& now, double simulatedSeconds);
  // Observes the running game scene's progress, read into a kept buffer.
  bool ObserveCurrent(double simulatedSeconds) {
    ReadProgress(reading_);
    return Observe(reading_, simulatedSeconds);
  }
  // The log line of a stuck run: what it was waiting in.
  std::string Describe() const;

 private:
  double limit_;
  Progress last_, reading_;
  double since_ = 0.0;
  double now_ = 0.0;
  bool seen_ = false;
};

}  // namespace zuno::app
