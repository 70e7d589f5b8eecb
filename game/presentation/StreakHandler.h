#pragma once
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Notification.h"
#include "game/core/Instances.h"

namespace zuno {

class Renderer;
class TextRenderer;

// A volley that breaks bricks in quick succession builds a streak: from the third brick on a
// count ("×7") pops up high on the board, words join it at thresholds ("Great!", "Amazing!",
// "Incredible!"), each brick of the streak sounds a semitone higher, and a streak that reaches
// kBigClear shakes the picture once. A brick broken more than kWindow after the last one, or a
// new volley, starts again. Presentation only: it reads the board's notifications and changes
// nothing of the game. Under "Reduce motion" the texts appear and go without popping.
class StreakHandler : public Component, public PlainInstance<StreakHandler> {
 public:
  static constexpr float kWindow = 0.8f;  // seconds of game time between two bricks of a streak
  static constexpr int kShowFrom = 3;
  static constexpr int kGreat = 6;
  static constexpr int kAmazing = 10;
  static constexpr int kIncredible = 15;
  static constexpr int kBigClear = kAmazing;
  static constexpr float kPopSeconds = 0.25f;
  static constexpr float kFadeSeconds = 0.4f;

  // Scene references: the word and the count, one line each.
  TextRenderer* lbl_word = nullptr;
  TextRenderer* lbl_count = nullptr;
  // Behind them, for contrast over the bricks; it shows at kBackAlpha of the texts' opacity.
  Renderer* img_back = nullptr;
  static constexpr float kBackAlpha = 0.72f;

  // Once per volley, when its streak reaches kBigClear.
  Notification<> onBigClear;

  int Count() const { return count_; }
  int Best() const { return best_; }  // the longest streak of the current volley
  // The word's key for a streak of `count` bricks, or null below kGreat.
  static const char* WordKey(int count);
  // How many semitones above its clip the streak's sound plays for a streak of `count`.
  static int SoundStep(int count);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnShot();
  void OnBrickDestroyed();

 private:
  void Show();
  void SetAlpha(float alpha);
  int count_ = 0;
  int best_ = 0;
  bool bigClearRaised_ = false;
  float sinceBreak_ = 1e9f;
  float sinceShown_ = 1e9f;
  float alpha_ = 0.f;
  const char* wordKey_ = nullptr;
  std::string word_, countText_;
};

}  // namespace zuno
