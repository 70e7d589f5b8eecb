#pragma once
#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "game/core/Instances.h"

namespace zuno {

class Camera;

// Shakes the picture of the world for a moment on the big moments of play: a volley that
// clears much of the board, a checkpoint, a game over. Short, small and eased out; only the
// world's picture moves (Camera::drawOffset), never the interface nor where a press lands. The
// "Reduce motion" preference turns it off. It runs on unscaled time, so fast-forward does not
// make it sharper, and draws on no random sequence.
class ScreenShake : public Component, public PlainInstance<ScreenShake> {
 public:
  struct Kind {
    float amplitude;  // world units at the start
    float seconds;
  };
  static constexpr Kind kBigClear{0.07f, 0.3f};
  static constexpr Kind kCheckpoint{0.09f, 0.4f};
  static constexpr Kind kGameOver{0.12f, 0.45f};

  Camera* camera = nullptr;  // found on this object when it wakes

  // Starts a shake unless a stronger one is under way; nothing under "Reduce motion".
  void Shake(Kind kind);
  bool IsShaking() const { return left_ > 0.f; }
  // Where the picture is moved now.
  glm::vec2 Offset() const { return offset_; }
  // The offset `t` seconds into a shake of this kind (zero at and after its end).
  static glm::vec2 OffsetAt(Kind kind, float t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Apply(glm::vec2 offset);
  Kind kind_{0.f, 0.f};
  float left_ = 0.f;
  glm::vec2 offset_{0.f, 0.f};
};

}  // namespace zuno
