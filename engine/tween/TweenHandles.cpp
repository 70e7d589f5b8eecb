/*
 * Turns calls on tween and sequence handles into reads and edits of pooled records held by the
 * current engine's tween manager. A handle carries an index and a generation, so the record is
 * looked up again on each call; with no engine or no match, a query gives a neutral value and a
 * command does nothing. Simple settings are written straight into the record. Killing, completing,
 * restarting and building timelines go through the manager's Impl, which keeps its lists and
 * lengths consistent.
 */
#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"

namespace zuno {

using namespace tweening;

TweenManager::Impl* CurrentTweens() {
  Engine* e = Engine::Current();
  return e ? &e->tweens().impl() : nullptr;
}

namespace {

Record* Lookup(uint32_t index, uint32_t generation) {
  TweenManager::Impl* m = CurrentTweens();
  return m ? m->Get(index, generation) : nullptr;
}

Record* LookupTop(uint32_t index, uint32_t generation) {
  TweenManager::Impl* m = CurrentTweens();
  return m ? m->GetTop(index, generation) : nullptr;
}

}  // namespace

bool TweenRef::IsActive() const { return Lookup(index_, generation_) != nullptr; }

// A nested tween is driven by its outermost sequence, so the root's flags decide: a child that has
// already ended still reports true while the sequence runs on.
bool TweenRef::IsPlaying() const {
  if (!Lookup(index_, generation_)) return false;
  TweenManager::Impl* m = CurrentTweens();
  const Record& top = m->records[m->Root(index_)];
  return top.playing && !top.completeFired;
}

bool TweenRef::IsComplete() const {
  const Record* r = Lookup(index_, generation_);
  return r && r->completeFired;
}

// Update does not advance the clock of a nested tween, so its playhead is read instead. Both
// figures include loops and leave out the delay.
float TweenRef::Elapsed() const {
  const Record* r = Lookup(index_, generation_);
  if (!r) return 0.f;
  if (r->parent != kNone) return static_cast<float>(std::max(0.0, r->position));
  return static_cast<float>(std::min(r->time, FullLength(*r)));
}

// One loop only: a 0.5 s tween with 3 loops gives 0.5, while Elapsed goes up to 1.5.
float TweenRef::Duration() const {
  const Record* r = Lookup(index_, generation_);
  return r ? static_cast<float>(LoopLength(*r)) : 0.f;
}

int TweenRef::CompletedLoops() const {
  const Record* r = Lookup(index_, generation_);
  return r ? r->completedLoops : 0;
}

// CompleteRecord and KillRecord take a bare index, so the lookup is what keeps an outdated handle
// from hitting a reused record.
void TweenRef::Kill(bool complete) const {
  if (!LookupTop(index_, generation_)) return;
  if (complete)
    CurrentTweens()->CompleteRecord(index_, true);
  else
    CurrentTweens()->KillRecord(index_);
}

void TweenRef::Complete() const {
  if (LookupTop(index_, generation_)) CurrentTweens()->CompleteRecord(index_, false);
}

void TweenRef::DoSetEase(Ease ease) const {
  if (Record* r = Lookup(index_, generation_)) r->ease = ease;
}

// Update holds a tween back while less than the delay has elapsed, so raising it after the start
// would stall a running tween.
void TweenRef::DoSetDelay(float seconds) const {
  Record* r = LookupTop(index_, generation_);
  if (r && !r->started) r->delay = std::max(0.f, seconds);
}

// Negative counts all become -1, meaning endless, and 0 becomes 1.
void TweenRef::DoSetLoops(int loops, LoopType type) const {
  Record* r = LookupTop(index_, generation_);
  if (!r) return;
  r->loops = loops < 0 ? -1 : std::max(1, loops);
  r->loopType = type;
}

void TweenRef::DoSetUpdate(bool unscaled) const {
  if (Record* r = Lookup(index_, generation_)) r->unscaled = unscaled;
}

void TweenRef::DoSetAutoKill(bool autoKill) const {
  if (Record* r = Lookup(index_, generation_)) r->autoKill = autoKill;
}

// Capture reads this once, at the first start, so a later change would have no effect.
void TweenRef::DoSetRelative(bool relative) const {
  Record* r = Lookup(index_, generation_);
  if (r && !r->started) r->relative = relative;
}

void TweenRef::DoSetTarget(const GameObject* target) const {
  Record* r = Lookup(index_, generation_);
  // A transform or renderer tween stays linked to the object it animates, or it could outlive it.
  if (r && !r->transform && !r->renderer) CurrentTweens()->SetTarget(*r, target);
}

void TweenRef::DoOnStart(std::function<void()> fn) const {
  if (Record* r = Lookup(index_, generation_)) r->onStart = std::move(fn);
}

void TweenRef::DoOnUpdate(std::function<void()> fn) const {
  if (Record* r = Lookup(index_, generation_)) r->onUpdate = std::move(fn);
}

void TweenRef::DoOnStepComplete(std::function<void()> fn) const {
  if (Record* r = Lookup(index_, generation_)) r->onStepComplete = std::move(fn);
}

void TweenRef::DoOnComplete(std::function<void()> fn) const {
  if (Record* r = Lookup(index_, generation_)) r->onComplete = std::move(fn);
}

void TweenRef::DoPause() const {
  if (Record* r = LookupTop(index_, generation_)) r->playing = false;
}

// A finished tween needs DoRestart, since Update skips it until completeFired is cleared.
void TweenRef::DoPlay() const {
  Record* r = LookupTop(index_, generation_);
  if (r && !r->completeFired) r->playing = true;
}

void TweenRef::DoRestart() const {
  if (LookupTop(index_, generation_)) CurrentTweens()->Rewind(index_);
}

Sequence Sequence::Append(const TweenRef& tween) const {
  if (TweenManager::Impl* m = CurrentTweens())
    m->Nest(index_, generation_, tween.index_, tween.generation_, TweenManager::Impl::Place::Append, 0.0);
  return *this;
}

// Starts together with whatever was added last, be it a tween, an interval or a callback.
Sequence Sequence::Join(const TweenRef& tween) const {
  if (TweenManager::Impl* m = CurrentTweens())
    m->Nest(index_, generation_, tween.index_, tween.generation_, TweenManager::Impl::Place::Join, 0.0);
  return *this;
}

Sequence Sequence::Insert(float atTime, const TweenRef& tween) const {
  if (TweenManager::Impl* m = CurrentTweens())
    m->Nest(index_, generation_, tween.index_, tween.generation_, TweenManager::Impl::Place::Insert, atTime);
  return *this;
}

Sequence Sequence::Prepend(const TweenRef& tween) const {
  if (TweenManager::Impl* m = CurrentTweens())
    m->Nest(index_, generation_, tween.index_, tween.generation_, TweenManager::Impl::Place::Prepend, 0.0);
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenManager::Impl* m = CurrentTweens()) m->AddInterval(index_, generation_, seconds, false);
  return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
  if (TweenManager::Impl* m = CurrentTweens()) m->AddInterval(index_, generation_, seconds, true);
  return *this;
}

// AddCallback takes a negative time to mean the present end of the sequence.
Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (TweenManager::Impl* m = CurrentTweens()) m->AddCallback(index_, generation_, -1.0, std::move(fn));
  return *this;
}

// The clamp keeps a negative time from being read as that end marker.
Sequence Sequence::InsertCallback(float atTime, std::function<void()> fn) const {
  if (TweenManager::Impl* m = CurrentTweens())
    m->AddCallback(index_, generation_, std::max(0.f, atTime), std::move(fn));
  return *this;
}

}  // namespace zuno
