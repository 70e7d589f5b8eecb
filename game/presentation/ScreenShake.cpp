#include "game/presentation/ScreenShake.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/core/GameState.h"
#include "game/presentation/StreakHandler.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

void ScreenShake::Awake() {
  RegisterInstance(this);
  camera = GetComponent<Camera>();
}

void ScreenShake::OnDestroy() {
  Apply({0.f, 0.f});
  UnregisterInstance(this);
}

void ScreenShake::Start() {
  if (LevelBuilder* builder = LevelBuilder::Instance)
    WhileEnabled(builder->onCheckpoint.Listen([this](int) { Shake(kCheckpoint); }));
  if (GameHandler* game = GameHandler::Instance)
    WhileEnabled(game->onStateChanged.Listen([this](State previous, State current) {
      if (IsOver(current) && !IsOver(previous) && !IsPaused(previous)) Shake(kGameOver);
    }));
  if (StreakHandler* streaks = StreakHandler::Instance)
    WhileEnabled(streaks->onBigClear.Listen([this] { Shake(kBigClear); }));
}

glm::vec2 ScreenShake::OffsetAt(Kind kind, float t) {
  if (t < 0.f || t >= kind.seconds || kind.seconds <= 0.f) return {0.f, 0.f};
  // Two close frequencies on the axes make an uneven tremble that dies away quadratically.
  const float fade = 1.f - t / kind.seconds;
  const float a = kind.amplitude * fade * fade;
  constexpr float kTwoPi = 6.2831853f;
  return {a * std::sin(kTwoPi * 23.f * t), a * 0.8f * std::sin(kTwoPi * 17.f * t + 1.3f)};
}

void ScreenShake::Shake(Kind kind) {
  if (PlayerPrefsManager::IsReduceMotion()) return;
  // A stronger shake under way is not cut short by a weaker one.
  if (left_ > 0.f && kind_.amplitude * (left_ / kind_.seconds) > kind.amplitude) return;
  kind_ = kind;
  left_ = kind.seconds;
}

void ScreenShake::Update() {
  if (left_ <= 0.f) return;
  // Switched on in the settings while shaking: the picture stops at once.
  if (PlayerPrefsManager::IsReduceMotion()) left_ = 0.f;
  left_ = std::max(0.f, left_ - Time::unscaledDeltaTime());
  Apply(left_ > 0.f ? OffsetAt(kind_, kind_.seconds - left_) : glm::vec2{0.f, 0.f});
}

void ScreenShake::Apply(glm::vec2 offset) {
  offset_ = offset;
  if (camera) camera->drawOffset = offset;
}

}  // namespace zuno
