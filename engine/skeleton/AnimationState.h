#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace zuno {

class Skeleton;

// One animation on a track. An entry without an animation is the empty animation: it poses
// nothing, so mixing into it fades the track back to the setup pose.
struct TrackEntry {
  const Animation* animation = nullptr;
  bool loop = false;
  float delay = 0.f;      // queued entries: seconds after the previous entry's end
  float startAt = 0.f;    // queued entries: the previous entry's track time at which this starts
  float trackTime = 0.f;  // seconds played
  float timeScale = 1.f;
  float mixDuration = 0.f;  // time to blend in from the entry it replaced
  float mixTime = 0.f;
  float alpha = 1.f;  // weight of the whole track entry
  float sampleRate = 0.f;  // poses a second, for an animation that need not move every frame; 0: every frame

  float duration() const { return animation ? animation->duration : 0.f; }
  // Time within the animation (wrapped when looping).
  float AnimationTime() const;
  // Played through at least once (a looping entry: one full pass).
  bool IsComplete() const { return trackTime >= duration(); }
  std::string_view name() const;
};

// Numbered tracks of animations applied to a skeleton each frame, later tracks over earlier
// ones. Set replaces a track's entry (blending from the old one over the mix time); Add queues
// after the last queued entry. The state's timeScale speeds up or slows every track.
class AnimationState {
 public:
  explicit AnimationState(SkeletonDataPtr data);
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  float timeScale = 1.f;

  // An animation that may pose the skeleton only this many times a second (an idle loop: the
  // picture then changes at that pace, and a window at rest draws only then). Entries set from
  // now on take it.
  void SetSampleRate(std::string_view animation, float perSecond);

  // Null (with an error in the log) when the animation is unknown; the track is left as it was.
  TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
  TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
  // The empty animation, set at once or queued, blending out over `mixDuration`.
  TrackEntry* SetEmptyAnimation(int track, float mixDuration);
  TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
  void ClearTrack(int track);
  void ClearTracks();

  // The entry playing on a track, or null (no such track, or nothing set).
  TrackEntry* GetCurrent(int track) const;
  size_t QueuedCount(int track) const;
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  void Update(float deltaTime);
  // Poses the skeleton: setup pose, then every track. Does not update world transforms.
  void Apply(Skeleton& skeleton) const;

 private:
  struct Track {
    TrackEntry* current = nullptr;
    TrackEntry* from = nullptr;  // blending out while current blends in
    std::deque<TrackEntry*> queue;
  };
  TrackEntry* NewEntry(const Animation* animation, bool loop);
  std::vector<std::pair<std::string, float>> sampleRates_;
  void Free(TrackEntry* entry);
  Track* EnsureTrack(int track);
  TrackEntry* Queue(int track, const Animation* animation, bool loop, float delay, float mix, bool mixGiven);
  TrackEntry* Set(int track, const Animation* animation, bool loop, float mix, bool mixGiven);
  static void PlaceAfter(TrackEntry& next, const TrackEntry& previous);
  static void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha, const Animation* over);

  SkeletonDataPtr data_;
  std::vector<Track> tracks_;
  std::vector<std::unique_ptr<TrackEntry>> owned_;
  std::vector<TrackEntry*> free_;
};

}  // namespace zuno
