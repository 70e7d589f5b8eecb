/*
 * Plays keyframe animations on numbered tracks and mixes them into a skeleton's pose. Setting or
 * queueing puts entries on a track, Update advances their clocks and promotes queued ones, and
 * Apply rebuilds the pose from the setup pose, lower tracks first. Entries are owned by the state
 * until it is destroyed and recycled through a free list, so a pointer handed out earlier may
 * later describe another animation.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace zuno {

// A 1.5 s loop at track time 4 gives 1.0; without looping it holds at 1.5.
float TrackEntry::AnimationTime() const {
  const float d = duration();
  if (d <= 0.f) return 0.f;
  float t = loop ? std::fmod(trackTime, d) : std::min(trackTime, d);
  // Rounds down to a whole sample: at 10 poses a second, 0.37 becomes 0.3, so the pose stays the
  // same until 0.4.
  if (sampleRate > 0.f) t = std::floor(t * sampleRate) / sampleRate;
  return t;
}

// Holds one rate per name, the latest given. NewEntry copies it, so entries already playing or
// queued keep theirs.
void AnimationState::SetSampleRate(std::string_view animation, float perSecond) {
  for (auto& [name, rate] : sampleRates_)
    if (name == animation) {
      rate = perSecond;
      return;
    }
  sampleRates_.emplace_back(animation, perSecond);
}

std::string_view TrackEntry::name() const { return animation ? std::string_view(animation->name) : std::string_view(); }

AnimationState::AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}
AnimationState::~AnimationState() = default;

// Resetting a recycled entry matters: callers may have changed its alpha or timeScale during its
// last use.
TrackEntry* AnimationState::NewEntry(const Animation* animation, bool loop) {
  TrackEntry* e;
  if (!free_.empty()) {
    e = free_.back();
    free_.pop_back();
  } else {
    // Each entry has its own allocation, so its address holds while owned_ grows.
    owned_.push_back(std::make_unique<TrackEntry>());
    e = owned_.back().get();
  }
  *e = TrackEntry{};
  e->animation = animation;
  e->loop = loop;
  for (const auto& [name, rate] : sampleRates_)
    if (animation && name == animation->name) e->sampleRate = rate;
  return e;
}

// Takes null, so callers need not check. The track must drop its own pointer too: an entry freed
// twice would be handed out twice.
void AnimationState::Free(TrackEntry* entry) {
  if (entry) free_.push_back(entry);
}

AnimationState::Track* AnimationState::EnsureTrack(int track) {
  if (track < 0) {
    Log::Error("Animation state: track " + std::to_string(track) + " does not exist");
    return nullptr;
  }
  // Lower tracks that were missing are created empty; Update and Apply skip them.
  if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
  return &tracks_[static_cast<size_t>(track)];
}

// Sets the moment, on the previous entry's clock, when `next` takes over. A loop finishes the pass
// it is in: 2 s long at track time 3, it ends at 4, and a delay of -0.5 gives 3.5. A loop not yet
// started counts as one pass.
void AnimationState::PlaceAfter(TrackEntry& next, const TrackEntry& previous) {
  const float d = previous.duration();
  float end = d;
  if (previous.loop && d > 0.f) end = std::max(1.f, std::ceil(previous.trackTime / d)) * d;
  next.startAt = std::max(0.f, end + next.delay);
}

TrackEntry* AnimationState::Set(int track, const Animation* animation, bool loop, float mix, bool mixGiven) {
  Track* t = EnsureTrack(track);
  if (!t) return nullptr;
  for (TrackEntry* q : t->queue) Free(q);
  t->queue.clear();
  // Taken before the current entry is freed; otherwise it could be the same object, wiped before
  // its animation is read for the mix.
  TrackEntry* e = NewEntry(animation, loop);
  if (t->current) {
    e->mixDuration = mixGiven ? mix : data_->MixDuration(t->current->animation, animation);
    // At most two entries mix. Setting C while B still blends in over A drops A at once and blends
    // from B.
    Free(t->from);
    t->from = nullptr;
    if (e->mixDuration > 0.f)
      t->from = t->current;
    else
      Free(t->current);
  }
  t->current = e;
  return e;
}

TrackEntry* AnimationState::Queue(int track, const Animation* animation, bool loop, float delay, float mix,
                                  bool mixGiven) {
  Track* t = EnsureTrack(track);
  if (!t) return nullptr;
  if (!t->current) {
    // Nothing plays: the entry starts after its delay, as if queued after an empty one.
    TrackEntry* e = Set(track, animation, loop, mix, mixGiven);
    // A negative clock counts the delay down; ApplyEntry poses nothing until it reaches zero.
    e->trackTime = -std::max(0.f, delay);
    return e;
  }
  const TrackEntry* last = t->queue.empty() ? t->current : t->queue.back();
  TrackEntry* e = NewEntry(animation, loop);
  e->delay = delay;
  e->mixDuration = mixGiven ? mix : data_->MixDuration(last->animation, animation);
  // Only the head of the queue gets a start time here. Later entries are placed by Update once the
  // one before them plays, as a loop's end depends on its clock.
  if (t->queue.empty()) PlaceAfter(*e, *t->current);
  t->queue.push_back(e);
  return e;
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  const Animation* a = data_->FindAnimation(name);
  if (!a) {
    Log::Error("Skeleton " + data_->name() + ": unknown animation '" + std::string(name) + "'");
    return nullptr;
  }
  return Set(track, a, loop, 0.f, false);
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  const Animation* a = data_->FindAnimation(name);
  if (!a) {
    Log::Error("Skeleton " + data_->name() + ": unknown animation '" + std::string(name) + "'");
    return nullptr;
  }
  return Queue(track, a, loop, delay, 0.f, false);
}

// The mix time is passed as given, so even 0 is obeyed and the data's mix table is not asked.
TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  return Set(track, nullptr, false, mixDuration, true);
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  return Queue(track, nullptr, false, delay, mixDuration, true);
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Track& t = tracks_[static_cast<size_t>(track)];
  Free(t.current);
  Free(t.from);
  for (TrackEntry* q : t.queue) Free(q);
  // Forgets the freed pointers but keeps the track's slot, so other tracks keep their numbers.
  t = Track{};
}

void AnimationState::ClearTracks() {
  for (int i = 0; i < trackCount(); ++i) ClearTrack(i);
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].current;
}

size_t AnimationState::QueuedCount(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return 0;
  return tracks_[static_cast<size_t>(track)].queue.size();
}

void AnimationState::Update(float deltaTime) {
  const float d = deltaTime * timeScale;
  for (Track& t : tracks_) {
    TrackEntry* cur = t.current;
    if (!cur) continue;
    cur->trackTime += d * cur->timeScale;
    // The mix runs on the state's time alone: an entry slowed by its own timeScale still blends in
    // at the usual pace.
    cur->mixTime += d;
    if (t.from) {
      t.from->trackTime += d * t.from->timeScale;
      if (cur->mixTime >= cur->mixDuration) {
        Free(t.from);
        t.from = nullptr;
      }
    }
    // A loop, as one long step may pass several short entries.
    while (!t.queue.empty() && cur->trackTime >= t.queue.front()->startAt) {
      TrackEntry* next = t.queue.front();
      t.queue.pop_front();
      // The time past the start is carried over: an entry due at 1.0 and reached at 1.2 begins at
      // 0.2, or at 0.4 with a timeScale of 2.
      const float overflow = cur->trackTime - next->startAt;
      Free(t.from);
      t.from = nullptr;
      if (next->mixDuration > 0.f)
        t.from = cur;
      else
        Free(cur);
      next->trackTime = overflow * next->timeScale;
      next->mixTime = overflow;
      if (t.from && next->mixTime >= next->mixDuration) {
        Free(t.from);
        t.from = nullptr;
      }
      t.current = cur = next;
      if (!t.queue.empty()) PlaceAfter(*t.queue.front(), *cur);
    }
  }
}

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// What an entry blends out under when the empty animation replaced it: it shares nothing.
const Animation kNoAnimation{};

}  // namespace

// Blends one entry's timelines into the skeleton with weight `alpha`. While an entry blends
// out under `over`, properties both animate keep the old pose at full weight (the new entry
// blends from it); the others fade back to what lies beneath.
void AnimationState::ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha, const Animation* over) {
  if (!entry.animation || entry.trackTime < 0.f) return;
  const float time = entry.AnimationTime();
  const bool blendingOut = over != nullptr;
  auto& bones = skeleton.bones();
  auto& slots = skeleton.slots();
  for (const Timeline& tl : entry.animation->timelines) {
    float w = alpha;
    // With a setup rotation of 0, an old offset of 10, a new one of 30 and a mix of 0.5, the old
    // is written in full and the new brings it to 20. Fading the old as well would give 17.5, a
    // dip towards the setup pose.
    if (blendingOut && over->HasProperty(tl.PropertyId())) w = 1.f;
    if (w <= 0.f) continue;
    const size_t i = static_cast<size_t>(tl.target);
    switch (tl.type) {
      case Timeline::Type::Rotate: {
        Bone& b = bones[i];
        // Keys are offsets from the setup pose: rotation and position add to it, scale multiplies
        // it. Blending starts from the present value, so lower tracks show through a weight below
        // 1.
        b.rotation = Lerp(b.rotation, b.data->rotation + tl.Evaluate(time)[0], w);
        break;
      }
      case Timeline::Type::Translate: {
        Bone& b = bones[i];
        const auto v = tl.Evaluate(time);
        b.position.x = Lerp(b.position.x, b.data->position.x + v[0], w);
        b.position.y = Lerp(b.position.y, b.data->position.y + v[1], w);
        break;
      }
      case Timeline::Type::Scale: {
        Bone& b = bones[i];
        const auto v = tl.Evaluate(time);
        b.scale.x = Lerp(b.scale.x, b.data->scale.x * v[0], w);
        b.scale.y = Lerp(b.scale.y, b.data->scale.y * v[1], w);
        break;
      }
      case Timeline::Type::Color: {
        Slot& s = slots[i];
        const auto v = tl.Evaluate(time);
        // Unlike bone values, colours are absolute and replace the setup colour.
        s.color = {Lerp(s.color.r, v[0], w), Lerp(s.color.g, v[1], w), Lerp(s.color.b, v[2], w),
                   Lerp(s.color.a, v[3], w)};
        break;
      }
      case Timeline::Type::Attachment:
        // Keys switch, they do not blend: the stronger side of a mix wins.
        if (w >= 0.5f || !blendingOut) slots[i].attachment = tl.AttachmentAt(time);
        break;
    }
  }
}

void AnimationState::Apply(Skeleton& skeleton) const {
  // Without the reset, each call would blend onto the last frame's result.
  skeleton.SetToSetupPose();
  for (const Track& t : tracks_) {
    const TrackEntry* cur = t.current;
    if (!cur) continue;
    float mix = 1.f;
    if (t.from) {
      // 0.1 s into a 0.4 s mix gives 0.25, leaving the old entry 0.75 of its alpha.
      mix = cur->mixDuration > 0.f ? std::clamp(cur->mixTime / cur->mixDuration, 0.f, 1.f) : 1.f;
      // An empty entry blending in poses nothing, so the old one simply fades.
      ApplyEntry(*t.from, skeleton, t.from->alpha * (1.f - mix), cur->animation ? cur->animation : &kNoAnimation);
    }
    ApplyEntry(*cur, skeleton, cur->alpha * mix, nullptr);
  }
}

}  // namespace zuno
