/*
 * Advances tweens and sequences kept in a pool of reusable records. Update moves the clock of each
 * playing top-level record and passes it to Goto, which splits the time into a loop and a place
 * within it, then writes an eased value or moves a sequence's cursor, which calls Goto on the
 * children. User callbacks may kill, restart or complete the tween being driven, so a Guard taken
 * beforehand is tested after them and the work stops once it fails. Killing only marks and queues
 * a record; Compact recycles it at the start or end of Update. A sequence can be extended only
 * until it starts.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenRecord.h"

namespace zuno {

using namespace tweening;

namespace {

// Frame times are floats: a playhead this close to the end counts as there, so a 0.5 s tween
// ends after exactly 30 frames of 1/60 s.
constexpr double kEndSlack = 1e-5;

// Shared by every manager so that a handle from an earlier engine never matches a later one's record.
uint32_t g_generation = 0;
// Zero is skipped when the counter wraps, so no record is ever given generation 0.
uint32_t NextGeneration() {
  if (++g_generation == 0) ++g_generation;
  return g_generation;
}

int EffectiveLoops(const Record& r) { return LoopLength(r) <= 0.0 || r.loops < 1 ? 1 : r.loops; }

// The very end belongs to the last loop at full length, not to a new loop at 0, or the final value
// would be the start value. With d = 0.5 and 3 loops, c = 0.7 gives loop 1 and local 0.2, while c
// = 1.5 gives loop 2 and local 0.5.
void SplitLoop(const Record& r, double c, double full, int& loop, double& local) {
  const double d = LoopLength(r);
  if (d <= 0.0) {
    loop = 0;
    local = 0.0;
    return;
  }
  if (c >= full) {
    loop = EffectiveLoops(r) - 1;
    local = d;
    return;
  }
  loop = static_cast<int>(std::floor((c + kEndSlack) / d));  // float frame times: see kEndSlack
  // The slack can round the loop up a moment early: c = 0.499995 with d = 0.5 gives loop 1, and
  // the slightly negative remainder is raised to 0.
  local = std::max(0.0, c - loop * d);
}

bool Backwards(const Record& r, int loop) { return r.loopType == LoopType::Yoyo && (loop & 1) != 0; }

// A swing around zero that dies out linearly and is exactly zero at both ends.
float PunchWave(float t, int vibrato, float elasticity) {
  if (t <= 0.f || t >= 1.f) return 0.f;
  // Vibrato counts full swings: 2 gives four half swings, so at t = 0.125 the sine peaks at 1 and
  // the result is 0.875. A vibrato of 0 still leaves one half swing.
  const float halfSwings = static_cast<float>(std::max(1, 2 * vibrato));
  float s = std::sin(std::numbers::pi_v<float> * halfSwings * t);
  // Elasticity scales just the swings to the opposite side; 0 removes them and 1 leaves them at
  // full size.
  if (s < 0.f) s *= std::clamp(elasticity, 0.f, 1.f);
  return s * (1.f - t);
}

// Byte offset after `count` visible characters (UTF-8; rich-text tags count as none). With
// `takeTags`, tags right after the last character are included.
size_t TextOffset(const std::string& s, size_t count, bool rich, bool takeTags) {
  // With a 3-byte tag, two letters and a 4-byte closing tag, a count of 2 gives offset 5, or 9
  // with `takeTags`. A '<' that has no '>' after it counts as an ordinary character.
  size_t i = 0;
  size_t seen = 0;
  while (i < s.size()) {
    if (rich && s[i] == '<') {
      const size_t close = s.find('>', i);
      if (close != std::string::npos) {
        if (seen == count && !takeTags) break;
        i = close + 1;
        continue;
      }
    }
    if (seen == count) break;
    // Steps over the lead byte and then its continuation bytes (binary 10xxxxxx), so a character
    // is never cut in half.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0u) == 0x80u) ++i;
    ++seen;
  }
  return i;
}

// Must count characters by the same rules as TextOffset, because Apply turns a share of this
// length into the count it passes there.
size_t VisibleLength(const std::string& s, bool rich) {
  size_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (rich && s[i] == '<') {
      const size_t close = s.find('>', i);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0u) == 0x80u) ++i;
    ++n;
  }
  return n;
}

}  // namespace

// Sequences first take records that already own an entries buffer, and other kinds first take
// those without one, which leaves the buffers to the sequences. The pool grows only when both free
// lists are empty.
uint32_t TweenManager::Impl::Create(Kind kind, float duration) {
  uint32_t index;
  std::vector<uint32_t>& first = kind == Kind::Sequence ? freeSequences : freeList;
  std::vector<uint32_t>& second = kind == Kind::Sequence ? freeList : freeSequences;
  if (!first.empty()) {
    index = first.back();
    first.pop_back();
  } else if (!second.empty()) {
    index = second.back();
    second.pop_back();
  } else {
    index = static_cast<uint32_t>(records.size());
    records.emplace_back();
    KeepRoomForAll();
  }
  Record& r = records[index];
  // The new generation is what makes handles to the record's previous use stop matching.
  r.generation = NextGeneration();
  r.alive = true;
  r.kind = kind;
  r.duration = std::max(0.f, duration);
  // PunchWave already shapes the motion; a linear ease keeps its swings evenly spaced unless the
  // caller sets another.
  if (kind == Kind::PunchScale || kind == Kind::PunchPosition) r.ease = Ease::Linear;
  if (kind == Kind::Sequence && r.entries.capacity() < kSequenceRoom) r.entries.reserve(kSequenceRoom);
  active.push_back(index);
  return index;
}

// Every record can be active, killed in one frame and parked at once: the index lists grow
// with the records, so that a frame that ends many tweens (a game over) takes no memory.
void TweenManager::Impl::KeepRoomForAll() {
  // The four lists are reserved together, so the capacity of `pending` stands for all of them. The
  // first record reserves room for 64, and the 65th for 130.
  const size_t n = records.size();
  if (n <= pending.capacity()) return;
  const size_t room = std::max<size_t>(64, 2 * n);
  active.reserve(room);
  pending.reserve(room);
  freeList.reserve(room);
  freeSequences.reserve(room);
}

// `targeted` counts live records that have a target, which lets Kill return early. Call this for
// live records only, as KillRecord has already taken a dead one out of the count.
void TweenManager::Impl::SetTarget(Record& r, const GameObject* target) {
  if (r.target) --targeted;
  r.target = target;
  if (r.target) ++targeted;
}

// Back to a blank record, keeping the generation (bumped when reused) and the timeline's buffer.
void TweenManager::Impl::Recycle(Record& r) {
  // Blanking the record destroys its callbacks, one of which may have killed the tween and still
  // be running. That is why KillRecord leaves this work to Compact.
  const uint32_t generation = r.generation;
  const uint32_t epoch = r.epoch;
  std::vector<Entry> entries = std::move(r.entries);
  entries.clear();
  r = Record{};
  r.generation = generation;
  r.epoch = epoch;
  r.entries = std::move(entries);
}

// Must not run inside a tween callback: it destroys the callbacks of killed records and shifts
// `active`, which Update is walking by position. Nested records leave `active` too, since their
// sequence drives them.
void TweenManager::Impl::Compact() {
  for (uint32_t index : pending) {
    Recycle(records[index]);
    (records[index].entries.capacity() > 0 ? freeSequences : freeList).push_back(index);
  }
  pending.clear();
  std::erase_if(active, [this](uint32_t i) { return !records[i].alive || records[i].parent != kNone; });
}

void TweenManager::Impl::KillRecord(uint32_t index) {
  Record& r = records[index];
  // A second kill must do nothing: an index queued twice would land on the free lists twice and be
  // handed to two tweens.
  if (!r.alive) return;
  r.alive = false;
  // Invalidates the guards held by any drive of this tween further up the stack.
  ++r.epoch;
  if (r.target) --targeted;
  if (r.kind == Kind::Sequence)
    for (const Entry& e : r.entries)
      if (e.index != kNone && Get(e.index, e.generation)) KillRecord(e.index);
  pending.push_back(index);
}

// Runs once, at the first start rather than at creation, so the tween sets out from wherever the
// object is by then. A second run would add the start value to a relative target again.
void TweenManager::Impl::Capture(Record& r) {
  glm::vec4& f = r.from;
  switch (r.kind) {
    case Kind::Move: f = glm::vec4(r.transform->position(), 0.f); break;
    case Kind::MoveLocal: f = glm::vec4(r.transform->localPosition(), 0.f); break;
    case Kind::MoveX: f.x = r.transform->position().x; break;
    case Kind::MoveY: f.y = r.transform->position().y; break;
    case Kind::MoveLocalX: f.x = r.transform->localPosition().x; break;
    case Kind::MoveLocalY: f.y = r.transform->localPosition().y; break;
    case Kind::Scale: f = glm::vec4(r.transform->localScale(), 0.f); break;
    case Kind::ScaleX: f.x = r.transform->localScale().x; break;
    case Kind::ScaleY: f.y = r.transform->localScale().y; break;
    case Kind::RotateZ: f.x = r.transform->localEulerZ(); break;
    case Kind::Fade: f.x = r.renderer->color().a; break;
    case Kind::Tint: {
      const Color& c = r.renderer->color();
      f = {c.r, c.g, c.b, c.a};
      break;
    }
    case Kind::PunchScale: f = glm::vec4(r.transform->localScale(), 0.f); break;
    case Kind::PunchPosition: f = glm::vec4(r.transform->localPosition(), 0.f); break;
    case Kind::Float: f.x = r.getFloat ? r.getFloat() : 0.f; break;
    case Kind::Int: f.x = r.getInt ? static_cast<float>(r.getInt()) : 0.f; break;
    case Kind::Text: r.textFrom = r.getText ? r.getText() : std::string(); break;
    case Kind::Sequence: break;
  }
  const bool offsetKind = r.kind == Kind::PunchScale || r.kind == Kind::PunchPosition || r.kind == Kind::Text;
  // A relative MoveX of 2 that starts at x = 3 ends at 5. Punches are left out because their `to`
  // is already an offset from the start.
  if (r.relative && !offsetKind) r.to += f;
}

void TweenManager::Impl::Apply(Record& r, float progress) {
  const float e = EaseValue(r.ease, progress);
  auto lerp = [e](float a, float b) { return e >= 1.f ? b : (e <= 0.f ? a : a + (b - a) * e); };
  auto lerp3 = [&](const glm::vec4& a, const glm::vec4& b) {
    return glm::vec3(lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z));
  };
  Transform* t = r.transform;
  switch (r.kind) {
    case Kind::Move: t->SetPosition(lerp3(r.from, r.to)); break;
    case Kind::MoveLocal: t->SetLocalPosition(lerp3(r.from, r.to)); break;
    // The single-axis kinds read the current vector again and replace one component, so separate X
    // and Y tweens can run on the same object.
    case Kind::MoveX: {
      glm::vec3 p = t->position();
      p.x = lerp(r.from.x, r.to.x);
      t->SetPosition(p);
      break;
    }
    case Kind::MoveY: {
      glm::vec3 p = t->position();
      p.y = lerp(r.from.y, r.to.y);
      t->SetPosition(p);
      break;
    }
    case Kind::MoveLocalX: {
      glm::vec3 p = t->localPosition();
      p.x = lerp(r.from.x, r.to.x);
      t->SetLocalPosition(p);
      break;
    }
    case Kind::MoveLocalY: {
      glm::vec3 p = t->localPosition();
      p.y = lerp(r.from.y, r.to.y);
      t->SetLocalPosition(p);
      break;
    }
    case Kind::Scale: t->SetLocalScale(lerp3(r.from, r.to)); break;
    case Kind::ScaleX: {
      glm::vec3 s = t->localScale();
      s.x = lerp(r.from.x, r.to.x);
      t->SetLocalScale(s);
      break;
    }
    case Kind::ScaleY: {
      glm::vec3 s = t->localScale();
      s.y = lerp(r.from.y, r.to.y);
      t->SetLocalScale(s);
      break;
    }
    case Kind::RotateZ: t->SetLocalRotationZ(lerp(r.from.x, r.to.x)); break;
    case Kind::Fade: r.renderer->SetAlpha(lerp(r.from.x, r.to.x)); break;
    case Kind::Tint:
      r.renderer->SetColor(
          Color(lerp(r.from.x, r.to.x), lerp(r.from.y, r.to.y), lerp(r.from.z, r.to.z), lerp(r.from.w, r.to.w)));
      break;
    // The wave is zero at both ends, so a punch leaves the object exactly at its captured value.
    case Kind::PunchScale:
      t->SetLocalScale(glm::vec3(r.from) + glm::vec3(r.to) * PunchWave(e, r.vibrato, r.elasticity));
      break;
    case Kind::PunchPosition:
      t->SetLocalPosition(glm::vec3(r.from) + glm::vec3(r.to) * PunchWave(e, r.vibrato, r.elasticity));
      break;
    case Kind::Float:
      if (r.setFloat) r.setFloat(lerp(r.from.x, r.to.x));
      break;
    case Kind::Int:
      // Rounds to the nearest whole number: from 0 to 10 at e = 0.26 gives 2.6, so 3 is set.
      if (r.setInt) r.setInt(static_cast<int>(std::lround(lerp(r.from.x, r.to.x))));
      break;
    case Kind::Text: {
      if (!r.setText) break;
      if (e >= 1.f) {
        r.setText(r.textTo);
        break;
      }
      // The new text replaces the old from the left. Going from "World!" to "Hello" at e = 0.5,
      // 2.5 characters round to 3, and the result is "Hel" followed by "ld!".
      const size_t shown =
          static_cast<size_t>(std::lround(static_cast<double>(VisibleLength(r.textTo, r.richText)) * std::max(0.f, e)));
      r.textBuf.assign(r.textTo, 0, TextOffset(r.textTo, shown, r.richText, true));
      // Tags at the cut stay with the old text's remainder, so the part still showing keeps the
      // tags directly before it.
      r.textBuf.append(r.textFrom, std::min(r.textFrom.size(), TextOffset(r.textFrom, shown, r.richText, false)));
      r.setText(r.textBuf);
      break;
    }
    case Kind::Sequence: break;
  }
}

// Puts the tween at its own playhead `t` (seconds after its start, loops included), firing the
// callbacks it passes. Stops as soon as `g` (the outermost tween being driven) is disturbed.
void TweenManager::Impl::Goto(uint32_t index, double t, const Guard& g) {
  if (records[index].kind == Kind::Sequence)
    GotoSequence(index, t, g);
  else
    GotoTween(index, t, g);
}

bool TweenManager::Impl::StepCompletes(Record& r, int completed, const Guard& g) {
  // When a sequence moves a child backwards the count drops, so loops passed again later are
  // reported again.
  if (completed < r.completedLoops) r.completedLoops = completed;
  while (r.completedLoops < completed) {
    // Counted before the callback runs, so a callback that drives the tween again does not report
    // the same loop twice. A jump over three loops calls it three times.
    ++r.completedLoops;
    if (r.onStepComplete) {
      r.onStepComplete();
      if (!Ok(g)) return false;
    }
  }
  return true;
}

// Not being done clears the flag again, so a child that its sequence replays completes once per
// pass. The flag is set before the callback, which therefore already sees the tween as complete.
// Callers must test their guard afterwards.
void TweenManager::Impl::Finish(Record& r, bool done) {
  if (!done) {
    r.completeFired = false;
    return;
  }
  if (r.completeFired) return;
  r.completeFired = true;
  if (r.onComplete) r.onComplete();
}

void TweenManager::Impl::GotoTween(uint32_t index, double t, const Guard& g) {
  // This reference is held across callbacks that may create tweens, so `records` must not move its
  // elements when it grows.
  Record& r = records[index];
  // A child whose place in the timeline has not come yet must not capture or write anything. One
  // that has started is clamped to 0 instead, which restores its start value.
  if (t < 0.0 && !r.started) return;
  const double full = FullLength(r);
  const double c = t >= full - kEndSlack ? full : std::clamp(t, 0.0, full);
  // Children already resting at their end or start are skipped here, without writing the value or
  // calling onUpdate again.
  if (r.started && c == r.position) return;
  if (!r.started) {
    r.started = true;
    // Captured before onStart, so what that callback does to the object does not change the start
    // value.
    Capture(r);
    if (r.onStart) {
      r.onStart();
      if (!Ok(g)) return;
    }
  }
  int loop;
  double local;
  SplitLoop(r, c, full, loop, local);
  // A tween without duration goes straight to its end value. In a backward yoyo loop progress is
  // mirrored: local 0.2 of 0.5 s gives 0.4, then 0.6.
  float p = r.duration > 0.f ? static_cast<float>(local / r.duration) : 1.f;
  if (Backwards(r, loop)) p = 1.f - p;
  r.position = c;
  r.loop = loop;
  Apply(r, p);
  if (r.onUpdate) {
    r.onUpdate();
    if (!Ok(g)) return;
  }
  const bool done = c >= full;
  // At the end `loop` is still the index of the last loop, 2 of 3, so the full count is passed
  // instead.
  if (!StepCompletes(r, done ? EffectiveLoops(r) : loop, g)) return;
  Finish(r, done);
}

// Converts time within a loop to a place on the timeline. In a backward loop of a 2 s sequence,
// 0.5 s in is at 1.5.
double TweenManager::Impl::MapLoop(const Record& s, int loop, double local) {
  return Backwards(s, loop) ? s.seqDuration - local : local;
}

// Moves a sequence's timeline from its cursor to `to`: forwards in time order, firing the
// callbacks in (cursor, to]; backwards in reverse order (so overlapping tweens restore the
// earliest start values last), firing none.
void TweenManager::Impl::MoveCursor(uint32_t index, double to, const Guard& g) {
  Record& s = records[index];
  const double from = s.cursor;
  if (to >= from) {
    // `entries` stays fixed during this walk, callbacks included, because EditableSequence refuses
    // a sequence that has started.
    for (size_t i = 0; i < s.entries.size(); ++i) {
      const Entry& e = s.entries[i];
      if (e.index == kNone) {
        // The cursor's own time is excluded, so a callback at 0 is due only when the cursor is
        // below 0. That is what setting it to -1 achieves.
        if (from < e.at && e.at <= to) {
          s.cursor = e.at;  // a callback that drives the sequence again starts past itself
          if (e.callback) {
            e.callback();
            if (!Ok(g)) return;
          }
        }
      } else if (Get(e.index, e.generation)) {
        // Children get time relative to their own start: with the entry at 1.0 and the cursor
        // going to 1.5, the child is put at 0.5. The value is negative for entries still ahead.
        Goto(e.index, to - e.at, g);
        if (!Ok(g)) return;
      }
    }
  } else {
    for (size_t i = s.entries.size(); i-- > 0;) {
      const Entry& e = s.entries[i];
      if (e.index == kNone || !Get(e.index, e.generation)) continue;
      Goto(e.index, to - e.at, g);
      if (!Ok(g)) return;
    }
  }
  s.cursor = to;
}

void TweenManager::Impl::GotoSequence(uint32_t index, double t, const Guard& g) {
  Record& s = records[index];
  if (t < 0.0 && !s.started) return;
  const double full = FullLength(s);
  const double c = t >= full - kEndSlack ? full : std::clamp(t, 0.0, full);
  if (s.started && c == s.position) return;
  if (!s.started) {
    s.started = true;
    if (s.onStart) {
      s.onStart();
      if (!Ok(g)) return;
    }
  }
  // Must be worked out before `position` is overwritten on the next line.
  const bool backwards = c < s.position;
  s.position = c;
  int loop;
  double local;
  SplitLoop(s, c, full, loop, local);
  if (s.seqDuration > 0.0) {
    // A long frame may pass several loops; playing each to its end keeps their callbacks and step
    // counts from being lost.
    while (s.loop < loop) {  // finish each loop passed, then start the next from the beginning
      const int l = s.loop;
      MoveCursor(index, MapLoop(s, l, s.seqDuration), g);
      if (!Ok(g)) return;
      if (!StepCompletes(s, l + 1, g)) return;
      // Restart first runs the children back to their start values, then makes callbacks at 0 due
      // again. Yoyo needs neither, as its next loop travels back from here.
      if (s.loopType == LoopType::Restart) {
        MoveCursor(index, 0.0, g);
        if (!Ok(g)) return;
        s.cursor = -1.0;
      }
      s.loop = l + 1;
    }
    if (loop < s.loop) s.loop = loop;
  }
  MoveCursor(index, MapLoop(s, loop, local), g);
  if (!Ok(g)) return;
  if (backwards && c <= 0.0) s.cursor = -1.0;  // back at the start: its callbacks are due again
  if (s.onUpdate) {
    s.onUpdate();
    if (!Ok(g)) return;
  }
  const bool done = c >= full;
  if (!StepCompletes(s, done ? EffectiveLoops(s) : loop, g)) return;
  Finish(s, done);
}

void TweenManager::Impl::Rewind(uint32_t index) {
  Record& r = records[index];
  // Bumped before the guard is taken: drives already under way stop, while this one's guard
  // matches the new epoch.
  ++r.epoch;
  const Guard g = GuardOf(index);
  // `started` stays set, so a restarted tween reuses its captured start values and does not call
  // onStart again. The delay, however, is counted afresh.
  if (r.started) {
    if (r.kind == Kind::Sequence) {
      if (r.cursor > 0.0) MoveCursor(index, 0.0, g);
      if (!Ok(g)) return;
      r.cursor = -1.0;
    } else if (r.position != 0.0) {
      Apply(r, 0.f);
    }
    r.position = 0.0;
  }
  r.loop = 0;
  r.completedLoops = 0;
  r.completeFired = false;
  r.time = 0.0;
  r.delayElapsed = 0.f;
  r.playing = true;
}

void TweenManager::Impl::CompleteRecord(uint32_t index, bool kill) {
  Record& r = records[index];
  ++r.epoch;
  const Guard g = GuardOf(index);
  const double full = FullLength(r);
  r.delayElapsed = r.delay;
  // If the tween already rests at its end, Goto returns at once and onComplete is not called a
  // second time.
  if (std::isfinite(full)) {
    r.time = full;
    Goto(index, full, g);
  } else {
    // Endless: finish the loop under way.
    if (!r.started) Goto(index, 0.0, g);
    if (!Ok(g)) return;
    // An endless yoyo in a backward loop finishes at its start value, since that is where the loop
    // leads.
    if (r.kind == Kind::Sequence)
      MoveCursor(index, MapLoop(r, r.loop, r.seqDuration), g);
    else
      Apply(r, Backwards(r, r.loop) ? 0.f : 1.f);
    if (!Ok(g)) return;
    Finish(r, true);
  }
  // onComplete may have restarted the tween; killing or pausing it now would undo that.
  if (!Ok(g)) return;
  if (kill || r.autoKill)
    KillRecord(index);
  else
    r.playing = false;
}

void TweenManager::Impl::Update(float dt, float unscaledDt) {
  Compact();
  const size_t count = active.size();  // tweens made by callbacks start next frame
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = active[i];
    Record& r = records[index];
    if (!r.alive || r.parent != kNone || !r.playing || r.completeFired) continue;
    float step = r.unscaled ? unscaledDt : dt;
    // Written this way round, the test rejects NaN as well as zero and negative steps.
    if (!(step > 0.f)) continue;
    if (r.delayElapsed < r.delay) {
      r.delayElapsed += step;
      if (r.delayElapsed < r.delay) continue;
      // Only the time beyond the delay counts: with a delay of 0.5, 0.49 elapsed and a step of
      // 0.02, the tween advances by 0.01.
      step = r.delayElapsed - r.delay;
      r.delayElapsed = r.delay;
    }
    const double full = FullLength(r);
    r.time += step;
    if (r.time >= full - kEndSlack) r.time = full;
    const Guard g = GuardOf(index);
    Goto(index, r.time, g);
    // A failed guard means that a callback has killed, restarted or completed the tween, so its
    // new state is left alone.
    if (!Ok(g) || !r.completeFired) continue;
    if (r.autoKill)
      KillRecord(index);
    else
      r.playing = false;
  }
  Compact();
}

// Ancestors matter too: a running outer sequence is already driving this one by its present
// length. Time and delay are tested because a tween waiting out its delay has not set `started`.
bool TweenManager::Impl::StartedUpward(uint32_t index) {
  for (uint32_t i = index; i != kNone; i = records[i].parent)
    if (records[i].started || records[i].time > 0.0 || records[i].delayElapsed > 0.f) return true;
  return false;
}

// An index counts as its own ancestor, so a sequence cannot be nested in itself. A cycle would
// make the walks along `parent` endless.
bool TweenManager::Impl::IsAncestor(uint32_t maybeAncestor, uint32_t index) {
  for (uint32_t i = index; i != kNone; i = records[i].parent)
    if (i == maybeAncestor) return true;
  return false;
}

void TweenManager::Impl::InsertEntry(Record& s, Entry entry) {
  // Keeps the time order MoveCursor relies on; upper_bound puts an entry after others at the same
  // time, so ties run in the order they were added.
  auto it = std::upper_bound(s.entries.begin(), s.entries.end(), entry.at,
                             [](double at, const Entry& e) { return at < e.at; });
  s.entries.insert(it, std::move(entry));
}

// Passes a longer child up to the root. A child at 1 that grows from 2 s to 4 s takes its parent
// from 3 s to 5 s; entries after it are not moved and may overlap it.
void TweenManager::Impl::GrowAncestors(uint32_t index) {
  for (uint32_t child = index; records[child].parent != kNone; child = records[child].parent) {
    Record& p = records[records[child].parent];
    for (const Entry& e : p.entries)
      if (e.index == child) p.seqDuration = std::max(p.seqDuration, e.at + FullLength(records[child]));
  }
}

Record* TweenManager::Impl::EditableSequence(uint32_t index, uint32_t generation) {
  Record* s = Get(index, generation);
  if (!s || s->kind != Kind::Sequence) return nullptr;
  if (StartedUpward(index)) {
    Log::Warning("Tween sequence already started: nothing can be added to it");
    return nullptr;
  }
  return s;
}

void TweenManager::Impl::Nest(uint32_t seqIndex, uint32_t seqGeneration, uint32_t index, uint32_t generation,
                              Place place, double atTime) {
  Record* s = EditableSequence(seqIndex, seqGeneration);
  Record* c = Get(index, generation);
  if (!s || !c) return;
  if (c->parent != kNone || IsAncestor(index, seqIndex) || c->started || c->time > 0.0 || c->delayElapsed > 0.f) {
    Log::Warning("Tween not added to the sequence: it has started or belongs to a sequence already");
    return;
  }
  // An infinite length would make the whole sequence infinite, so this comes before FullLength is
  // read.
  if (c->loops < 0) {
    Log::Warning("An endless tween inside a sequence plays once");
    c->loops = 1;
  }
  const double length = FullLength(*c);
  double at = 0.0;
  switch (place) {
    case Place::Append: at = s->seqDuration; break;
    case Place::Join: at = s->lastInsertAt; break;
    case Place::Insert: at = std::max(0.0, atTime); break;
    case Place::Prepend: {
      // With a length of 1 and a delay of 0.5, entries at 0 and 2 move to 1.5 and 3.5, and the new
      // tween starts at 0.5. Equal shifts keep the order sorted.
      const double shift = length + c->delay;
      for (Entry& e : s->entries) e.at += shift;
      s->seqDuration += shift;
      break;
    }
  }
  c->parent = seqIndex;
  s->lastInsertAt = at;
  // The delay becomes part of the entry's start time, as Update no longer counts it for a nested
  // tween. `lastInsertAt` leaves it out, so a joined tween does not inherit it.
  const double start = at + c->delay;
  c->delay = 0.f;
  InsertEntry(*s, Entry{start, index, generation, {}});
  s->seqDuration = std::max(s->seqDuration, start + length);
  GrowAncestors(seqIndex);
}

void TweenManager::Impl::AddInterval(uint32_t seqIndex, uint32_t seqGeneration, double seconds, bool prepend) {
  Record* s = EditableSequence(seqIndex, seqGeneration);
  if (!s) return;
  seconds = std::max(0.0, seconds);
  // An interval stores no entry. Prepending shifts the existing ones, while appending just
  // lengthens the sequence, from 2 s to 2.5 s for an interval of 0.5.
  if (prepend) {
    for (Entry& e : s->entries) e.at += seconds;
    s->lastInsertAt = 0.0;
  } else {
    s->lastInsertAt = s->seqDuration;
  }
  s->seqDuration += seconds;
  GrowAncestors(seqIndex);
}

void TweenManager::Impl::AddCallback(uint32_t seqIndex, uint32_t seqGeneration, double at, std::function<void()> fn) {
  Record* s = EditableSequence(seqIndex, seqGeneration);
  if (!s) return;
  if (at < 0.0) at = s->seqDuration;
  s->lastInsertAt = at;
  // The kNone index marks an entry as a callback rather than a child.
  InsertEntry(*s, Entry{at, kNone, 0, std::move(fn)});
  s->seqDuration = std::max(s->seqDuration, at);
  GrowAncestors(seqIndex);
}

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
TweenManager::~TweenManager() = default;

void TweenManager::Update(float dt, float unscaledDt) { impl_->Update(dt, unscaledDt); }

void TweenManager::KillTarget(const GameObject* target) { Kill(target, false); }

int TweenManager::Kill(const GameObject* target, bool complete) {
  Impl& m = *impl_;
  if (!target || m.targeted == 0) return 0;
  // KillRecord runs no callbacks, so records can be killed during the walk. The result counts
  // roots: a sequence with three tweens on the target adds 1, and is killed whole.
  if (!complete) {
    int killed = 0;
    for (uint32_t i = 0; i < m.records.size(); ++i) {
      const Record& r = m.records[i];
      if (!r.alive || r.target != target) continue;
      m.KillRecord(m.Root(i));  // the rest of that sequence's content is dead now and skipped
      ++killed;
    }
    return killed;
  }
  // Completing runs callbacks, which may kill or make tweens: gather the roots first.
  std::vector<Impl::Guard> roots;
  for (uint32_t i = 0; i < m.records.size(); ++i) {
    const Record& r = m.records[i];
    if (!r.alive || r.target != target) continue;
    const uint32_t root = m.Root(i);
    const Impl::Guard g = m.GuardOf(root);
    if (std::none_of(roots.begin(), roots.end(), [&](const Impl::Guard& o) { return o.index == root; }))
      roots.push_back(g);
  }
  int killed = 0;
  for (const Impl::Guard& g : roots) {
    if (!m.Get(g.index, g.generation)) continue;  // a completion callback got there first
    ++killed;
    m.CompleteRecord(g.index, true);
  }
  return killed;
}

void TweenManager::KillAll() {
  Impl& m = *impl_;
  for (uint32_t i = 0; i < m.records.size(); ++i)
    if (m.records[i].alive && m.records[i].parent == kNone) m.KillRecord(i);
}

// A sequence counts as one however much it holds, and paused tweens are included.
size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (const Record& r : impl_->records)
    if (r.alive && r.parent == kNone) ++n;
  return n;
}

size_t TweenManager::PoolSize() const { return impl_->records.size(); }

}  // namespace zuno
