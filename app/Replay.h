#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/Input.h"

namespace zuno::app {

// A call a built-in player makes instead of a pointer's press: a button pressed by id, or an
// action of the developer page run by its name (as its button in the panel runs it).
struct ReplayCall {
  enum class Kind { Press, Action };
  Kind kind = Kind::Press;
  std::string id;
  bool operator==(const ReplayCall&) const = default;
};

// What a player did in one frame: how long it lasted, the pointer and its button, the keys
// pressed and released, the text typed, and the calls made by id, in their order (the built-in
// players press buttons that way, not through the pointer).
struct ReplayFrame {
  float dt = 0.f;
  glm::vec2 pointer{0.f, 0.f};
  bool held = false, down = false, up = false;
  std::vector<KeyCode> keysDown, keysUp;
  std::string text;
  std::vector<ReplayCall> calls;
  float wheel = 0.f;  // lines the mouse wheel turned
  // Set in the frames that change them: a controller stick's aim (Input::aimStick), and what
  // the player used last (a controller's buttons are fed back as keys).
  std::optional<float> stick;
  std::optional<InputKind> kind;
  int repeat = 1;  // this many identical frames in a row: most frames change nothing
  bool Quiet() const {
    return !down && !up && keysDown.empty() && keysUp.empty() && text.empty() && calls.empty() && wheel == 0.f &&
           !stick && !kind;
  }
};

// A recorded run: enough to play it again headless to the same end state. The store the run
// started on is kept beside the file (FILE.store), since a run resumes what it finds there.
struct Replay {
  // What a recording of a real run can hold; Read refuses a file past any of these.
  // Frames: as many as the longest run the program plays (about 92 hours at 60 frames a second).
  static constexpr uint64_t kMaxFrames = 20'000'000;
  // The file: a long session where every frame changes, in a frame's usual line or two.
  static constexpr size_t kMaxFileBytes = size_t{256} << 20;
  // A frame lasts at most as long as the window's clock lets one last.
  static constexpr float kLongestFrame = kLongestWallFrame;
  // The pointer, in pixels of the picture: far outside it only while a drag leaves the window.
  static constexpr float kMaxPointer = 1e6f;
  // Keys pressed or released and calls made in one frame, each.
  static constexpr size_t kMaxItemsPerFrame = 64;
  static constexpr size_t kMaxTextPerFrame = 1024;  // bytes typed in one frame
  static constexpr float kMaxWheel = 1000.f;        // lines the wheel turns in one frame
  static constexpr float kMaxStick = 1.f;           // a stick's deflection, either way
  static constexpr size_t kMaxButtonId = 256;       // bytes of a button's id or an action's name
  static constexpr size_t kMaxVersionLength = 64;

  std::string version;
  uint64_t seed = 1;
  int width = 540, height = 1170;
  // How the run was started beyond its store: a challenge straight away, the age gate's date,
  // interstitial adverts turned on before the game began. A recording made before the last
  // of these existed has no line for it and started with them as its store had them.
  int challenge = 0;
  bool unlockAll = false;
  std::optional<std::array<int, 3>> birthDate;
  bool interstitials = false;
  std::vector<ReplayFrame> frames;

  static std::filesystem::path StoreFolder(const std::filesystem::path& file);
  bool Write(const std::filesystem::path& file, std::string* why) const;
  // Nothing on a file that is not a replay or holds more than one can; `why` says what is
  // wrong with it, in words that follow the file's name.
  static std::optional<Replay> Read(const std::filesystem::path& file, std::string* why);
};

// Copies the save folder as a run finds it, beside the replay file to come.
bool SnapshotStore(const std::filesystem::path& saveDir, const std::filesystem::path& replayFile, std::string* why);
// A fresh folder holding the store a replay started on.
std::optional<std::filesystem::path> RestoreStore(const std::filesystem::path& replayFile, std::string* why);

// Presses a button by id, as a built-in player does, and writes the press into the recording.
bool PressButtonRecorded(std::string_view id);
// Runs the developer page's action of that name, as its button in the panel does, and writes it
// into the recording; false (and nothing run) for a name the page does not have. A run without
// the panel may run them too: the page's actions keep no state of their own.
bool RunActionRecorded(std::string_view name);
bool IsRecordableAction(std::string_view name);

// Records the input of every frame: call Capture once the frame's input is fed.
class ReplayRecorder {
 public:
  ReplayRecorder(uint64_t seed, int width, int height);
  static ReplayRecorder* Current();
  ~ReplayRecorder();
  void NoteCall(ReplayCall::Kind kind, std::string_view id) { pending_.push_back({kind, std::string(id)}); }
  void SetStart(int challenge, bool unlockAll, std::optional<std::array<int, 3>> birthDate, bool interstitials) {
    replay_.challenge = challenge;
    replay_.unlockAll = unlockAll;
    replay_.birthDate = birthDate;
    replay_.interstitials = interstitials;
  }
  void Capture(float dt);
  const Replay& replay() const { return replay_; }

 private:
  Replay replay_;
  std::vector<ReplayCall> pending_;
  float stick_ = 0.f;  // as the last frame left them
  InputKind kind_ = InputKind::Pointer;
};

// Feeds the recorded input frame by frame, with the recorded frame lengths.
class ReplayPlayer final : public FrameClock {
 public:
  explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
  float NextFrame() override;
  // The input of the frame NextFrame announced; call before the engine's frame.
  void BeforeFrame();
  long FrameCount() const;

 private:
  const Replay& replay_;
  size_t next_ = 0;
  int repeated_ = 0;  // frames of replay_.frames[next_] already played
};

// A clock that tells the recorder how long each frame was.
class RecordingClock final : public FrameClock {
 public:
  explicit RecordingClock(FrameClock& inner) : inner_(inner) {}
  float NextFrame() override { return last_ = inner_.NextFrame(); }
  float last() const { return last_; }

 private:
  FrameClock& inner_;
  float last_ = 0.f;
};

}  // namespace zuno::app
