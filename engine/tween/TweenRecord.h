#pragma once
// The tween records and the manager's store of them: shared by the tween sources only (the
// manager and its playback, the handles, the factories).
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace zuno {

class GameObject;
class Renderer;
class Transform;

namespace tweening {

constexpr uint32_t kNone = 0xffffffffu;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

enum class Kind : uint8_t {
  Move,
  MoveLocal,
  MoveX,
  MoveY,
  MoveLocalX,
  MoveLocalY,
  Scale,
  ScaleX,
  ScaleY,
  RotateZ,
  Fade,
  Tint,
  PunchScale,
  PunchPosition,
  Float,
  Int,
  Text,
  Sequence,
};

// Timeline room a sequence starts with; most of the game's sequences hold fewer steps.
constexpr size_t kSequenceRoom = 8;

// One item of a sequence's timeline: a child tween, or a callback when `index` is kNone.
struct Entry {
  double at = 0.0;
  uint32_t index = kNone;
  uint32_t generation = 0;
  std::function<void()> callback;
};

struct Record {
  uint32_t generation = 0;
  uint32_t epoch = 0;  // bumped by every control (restart, complete, kill) to stop a drive in flight
  bool alive = false;
  Kind kind = Kind::Float;

  const GameObject* target = nullptr;
  Transform* transform = nullptr;
  Renderer* renderer = nullptr;
  uint32_t parent = kNone;

  float duration = 0.f;  // one loop (sequences: seqDuration)
  float delay = 0.f;
  float delayElapsed = 0.f;
  double time = 0.0;       // top-level playhead after the delay
  double position = -1.0;  // last playhead applied (clamped); -1 before the first
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  int loop = 0;
  int completedLoops = 0;
  Ease ease = kDefaultEase;
  bool unscaled = false;
  bool autoKill = true;
  bool playing = true;
  bool started = false;  // start values captured
  bool relative = false;
  bool completeFired = false;

  glm::vec4 from{0.f};
  glm::vec4 to{0.f};
  int vibrato = 10;
  float elasticity = 1.f;
  bool richText = true;

  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<int()> getInt;
  std::function<void(int)> setInt;
  std::function<std::string()> getText;
  std::function<void(const std::string&)> setText;
  std::string textFrom, textTo, textBuf;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete;

  std::vector<Entry> entries;
  double seqDuration = 0.0;
  double lastInsertAt = 0.0;
  double cursor = -1.0;  // sequence time reached; -1 = at the start with its callbacks still due
};

inline double LoopLength(const Record& r) { return r.kind == Kind::Sequence ? r.seqDuration : r.duration; }

// Whole length, loops included; a zero-length tween is a single instant whatever its loops.
inline double FullLength(const Record& r) {
  const double d = LoopLength(r);
  if (d <= 0.0) return 0.0;
  if (r.loops < 0) return kInfinite;
  return d * r.loops;
}

}  // namespace tweening

struct TweenManager::Impl {
  using Kind = tweening::Kind;
  using Entry = tweening::Entry;
  using Record = tweening::Record;
  static constexpr uint32_t kNone = tweening::kNone;

  std::deque<Record> records;  // a deque: references stay valid while callbacks create tweens
  std::vector<uint32_t> active;
  std::vector<uint32_t> freeList;
  // Free records whose timeline buffer has room: a new sequence takes one of these first, so
  // sequences stop allocating once as many have been alive at once as play needs.
  std::vector<uint32_t> freeSequences;
  std::vector<uint32_t> pending;  // killed, recycled at the next Update
  size_t targeted = 0;

  // Who is being driven, and in which state: anything a callback changes about it stops the drive.
  struct Guard {
    uint32_t index;
    uint32_t generation;
    uint32_t epoch;
  };

  Record* Get(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= records.size()) return nullptr;
    Record& r = records[index];
    return r.alive && r.generation == generation ? &r : nullptr;
  }
  Record* GetTop(uint32_t index, uint32_t generation) {
    Record* r = Get(index, generation);
    return r && r->parent == kNone ? r : nullptr;
  }
  bool Ok(const Guard& g) {
    const Record* r = Get(g.index, g.generation);
    return r && r->epoch == g.epoch;
  }
  Guard GuardOf(uint32_t index) { return {index, records[index].generation, records[index].epoch}; }
  uint32_t Root(uint32_t index) {
    while (records[index].parent != kNone) index = records[index].parent;
    return index;
  }

  uint32_t Create(Kind kind, float duration);

  // Every record can be active, killed in one frame and parked at once: the index lists grow
  // with the records, so that a frame that ends many tweens (a game over) takes no memory.
  void KeepRoomForAll();

  void SetTarget(Record& r, const GameObject* target);

  // Back to a blank record, keeping the generation (bumped when reused) and the timeline's buffer.
  static void Recycle(Record& r);

  void Compact();

  void KillRecord(uint32_t index);

  // ---- values ----

  void Capture(Record& r);

  void Apply(Record& r, float progress);

  // ---- driving ----

  // Puts the tween at its own playhead `t` (seconds after its start, loops included), firing the
  // callbacks it passes. Stops as soon as `g` (the outermost tween being driven) is disturbed.
  void Goto(uint32_t index, double t, const Guard& g);

  bool StepCompletes(Record& r, int completed, const Guard& g);

  void Finish(Record& r, bool done);

  void GotoTween(uint32_t index, double t, const Guard& g);

  double MapLoop(const Record& s, int loop, double local);

  // Moves a sequence's timeline from its cursor to `to`: forwards in time order, firing the
  // callbacks in (cursor, to]; backwards in reverse order (so overlapping tweens restore the
  // earliest start values last), firing none.
  void MoveCursor(uint32_t index, double to, const Guard& g);

  void GotoSequence(uint32_t index, double t, const Guard& g);

  // ---- controls (top-level tweens) ----

  void Rewind(uint32_t index);

  void CompleteRecord(uint32_t index, bool kill);

  void Update(float dt, float unscaledDt);

  // ---- sequences ----

  bool StartedUpward(uint32_t index);
  bool IsAncestor(uint32_t maybeAncestor, uint32_t index);
  void InsertEntry(Record& s, Entry entry);
  void GrowAncestors(uint32_t index);
  Record* EditableSequence(uint32_t index, uint32_t generation);

  enum class Place { Append, Join, Insert, Prepend };

  void Nest(uint32_t seqIndex, uint32_t seqGeneration, uint32_t index, uint32_t generation, Place place, double atTime);

  void AddInterval(uint32_t seqIndex, uint32_t seqGeneration, double seconds, bool prepend);

  void AddCallback(uint32_t seqIndex, uint32_t seqGeneration, double at, std::function<void()> fn);
};

// The current engine's store, or null without one.
TweenManager::Impl* CurrentTweens();

}  // namespace zuno
