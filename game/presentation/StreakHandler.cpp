/*
 * Counts bricks that break close together and shows the count, a word and a backing panel, with a
 * sound step and a big-clear notification. The notifications subscribed to in Start drive the
 * counting, and Show brings the texts to full opacity at each counted brick. Update runs the two
 * timers: time since the last break decides when the fade begins, time since the last show shapes
 * the pop.
 */
#include "game/presentation/StreakHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "game/balls/BallPool.h"
#include "game/board/LevelBuilder.h"
#include "game/localization/LocalizationManager.h"
#include "game/presentation/SFX_Handler.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

void StreakHandler::Awake() {
  RegisterInstance(this);
  word_.reserve(64);
  countText_.reserve(16);
}

void StreakHandler::OnDestroy() { UnregisterInstance(this); }

void StreakHandler::Start() {
  if (LevelBuilder* builder = LevelBuilder::Instance)
    WhileEnabled(builder->onBrickDestroyed.Listen([this] { OnBrickDestroyed(); }));
  // Either source may be absent, and then its handler is simply not connected.
  if (BallPool* pool = BallPool::Instance) WhileEnabled(pool->onShot.Listen([this] { OnShot(); }));
  SetAlpha(0.f);
}

const char* StreakHandler::WordKey(int count) {
  // Tested from the highest threshold down, so a count of 12 stops at kAmazing.
  if (count >= kIncredible) return LocalizationManager::STREAK_INCREDIBLE;
  if (count >= kAmazing) return LocalizationManager::STREAK_AMAZING;
  if (count >= kGreat) return LocalizationManager::STREAK_GREAT;
  return nullptr;
}

// A count of 3 gives step 0 and 5 gives step 2; long streaks stay at the top step.
int StreakHandler::SoundStep(int count) { return std::clamp(count - kShowFrom, 0, SFX_Handler::kStreakTopStep); }

void StreakHandler::OnShot() {
  count_ = 0;
  best_ = 0;
  bigClearRaised_ = false;
  // A time far beyond kWindow also makes Update start fading the last volley's texts at once.
  sinceBreak_ = 1e9f;
}

void StreakHandler::OnBrickDestroyed() {
  // Bricks at 0, 0.5 and 1.2 seconds count 1, 2, 3; one at 2.1 comes 0.9 later and counts 1.
  count_ = sinceBreak_ <= kWindow ? count_ + 1 : 1;
  sinceBreak_ = 0.f;
  best_ = std::max(best_, count_);
  if (count_ < kShowFrom) return;
  Show();
  if (SFX_Handler* sfx = SFX_Handler::Instance) sfx->PlayStreakSFX(SoundStep(count_));
  // The flag holds back a second raise when another streak of the same volley gets this far.
  if (count_ >= kBigClear && !bigClearRaised_) {
    bigClearRaised_ = true;
    onBigClear.Raise();
  }
}

void StreakHandler::Show() {
  sinceShown_ = 0.f;
  if (lbl_count) {
    countText_.assign("\u00D7");
    countText_.append(std::to_string(count_));
    lbl_count->SetText(countText_);
  }
  const char* key = WordKey(count_);
  // Keys are compared by address, so the text is looked up only when the word changes. A new
  // streak below kGreat has a null key, which empties the old word.
  if (lbl_word && key != wordKey_) {
    wordKey_ = key;
    word_.clear();
    if (key && LocalizationManager::Instance) LocalizationManager::Instance->GetTextInto(word_, key);
    lbl_word->SetText(word_);
  }
  SetAlpha(1.f);
}

void StreakHandler::Update() {
  const float dt = Time::deltaTime();
  sinceBreak_ += dt;
  sinceShown_ += dt;
  if (alpha_ <= 0.f) return;
  // The streak is over once no brick has come within the window: the texts fade away.
  if (sinceBreak_ > kWindow) SetAlpha(std::max(0.f, alpha_ - dt / kFadeSeconds));
  // Each new count pops: it grows past its size and settles (not under "Reduce motion").
  float scale = 1.f;
  if (sinceShown_ < kPopSeconds && !PlayerPrefsManager::IsReduceMotion()) {
    const float t = sinceShown_ / kPopSeconds;
    // The swell is zero at both ends and peaks at about 1.2 a little after a third of the time.
    scale = 1.f + 0.35f * std::sin(3.1415927f * t) * (1.f - t);
  }
  if (lbl_count) lbl_count->transform().SetLocalScale({scale, scale, 1.f});
  if (lbl_word) lbl_word->transform().SetLocalScale({scale, scale, 1.f});
  if (img_back) img_back->transform().SetLocalScale({1.f + (scale - 1.f) * 0.4f, 1.f + (scale - 1.f) * 0.4f, 1.f});
  // Reached only in the frame that ends the fade, since later frames return above.
  if (alpha_ <= 0.f) {
    count_ = sinceBreak_ <= kWindow ? count_ : 0;
    wordKey_ = nullptr;
    if (lbl_word) lbl_word->SetText("");
  }
}

void StreakHandler::SetAlpha(float alpha) {
  alpha_ = alpha;
  if (lbl_count) lbl_count->SetColor(lbl_count->color().WithAlpha(alpha));
  if (lbl_word) lbl_word->SetColor(lbl_word->color().WithAlpha(alpha));
  if (img_back) img_back->SetColor(img_back->color().WithAlpha(alpha * kBackAlpha));
}

}  // namespace zuno
