#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Notification.h"
#include "engine/tutorial/Tutorial.h"

namespace zuno {

class UIButton;
class UICanvas;
class UIImage;
class UILabel;
class TutorialPointerGraphic;

// Plays tutorials over the game: one at a time, stage by stage, on its own canvas drawn above
// every other (its object gets the canvas). A stage shows its text box, pointers and dimmed
// overlay, and ends on its button, on a press of a game button, on a timeout or on a game
// event (RaiseEvent). Texts come from `textSource` in the language set by index.
class TutorialManager : public Component {
 public:
  std::vector<Tutorial> tutorials;
  // Writes the text of a key in a language index into `out` (a buffer kept from stage to
  // stage), for a player who last used `controls` (Input::lastKind: a hint may name the keys
  // to press); unset: the key itself. The box is given its text again when `controls` change.
  std::function<void(std::string& out, std::string_view key, int language, InputKind controls)> textSource;
  static constexpr int kSortingOrder = 1000;  // above every other canvas
  int sortingOrder = kSortingOrder;
  // The face of the text box's button (set before the object wakes); its caption is white.
  Color buttonColor{0.11f, 0.49f, 0.27f, 1.f};

  // Named operations the stages call (onStart, onButton, onEnd).
  void Bind(std::string name, std::function<void()> fn);
  bool IsBound(std::string_view name) const;

  void SetLanguage(int index) { language_ = index; }
  int language() const { return language_; }

  // Starts the tutorial at that position of the list (stopping one that plays); an unknown
  // number logs a warning and starts nothing.
  void StartTutorial(int index);
  // Ends the playing tutorial where it is; nothing when none plays.
  void StopTutorial();
  // Moves the playing tutorial to its next stage; past the last one it is complete.
  void NextStage();
  // A game event: advances a stage that waits for it.
  void RaiseEvent(std::string_view name);
  // Presses the text box's button as the player would.
  bool PressStageButton();

  bool IsPlaying() const { return active_ >= 0; }
  int activeTutorialIndex() const { return active_; }
  Tutorial* ActiveTutorial() { return active_ >= 0 ? &tutorials[static_cast<size_t>(active_)] : nullptr; }
  int activeStageIndex() const { return stage_; }
  const TutorialStage* CurrentStage() const;
  // The text shown now in the box, in the current language.
  std::string CurrentText() const;
  std::string CurrentButtonText() const;
  // Where a stage's pointer points now, in canvas pixels.
  glm::vec2 PointerPosition(const TutorialPointer& pointer) const;
  // The hole of the overlay now, in canvas pixels (if the stage has one).
  std::optional<Rect2> CurrentHole() const;
  // The text box's button, while shown.
  UIButton* stageButton() const;
  UICanvas* canvas() const { return canvas_; }
  // Where the text box is now (canvas pixels), and its height: it grows to hold its text.
  Rect2 TextBoxRect() const {
    return {boxCentre_ - glm::vec2(boxWidth_, boxHeight_) * 0.5f, boxCentre_ + glm::vec2(boxWidth_, boxHeight_) * 0.5f};
  }
  // The size the box's text is written at (smaller than kTextSize only for a very long text).
  float TextSize() const;
  // Where a stage's subject is now, in canvas pixels (see TutorialStage::avoid).
  std::optional<Rect2> SubjectRect(std::string_view subject) const;

  static constexpr float kTextSize = 30.f;
  static constexpr float kSmallestTextScale = 0.7f;
  static constexpr float kMostBoxShare = 0.6f;  // of the canvas's height
  static constexpr float kTextInset = 18.f;     // above the text, and below it without a button
  static constexpr float kButtonBand = 86.f;    // below the text, where the button sits
  static constexpr float kTextSlack = 6.f;

  Notification<int> onTutorialStarted;
  Notification<int, bool> onTutorialEnded;  // index, completed (false: stopped)
  Notification<int, int> onStageStarted;    // tutorial, stage

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BeginStage();
  void EndStage();
  void Run(const std::vector<std::string>& names);
  void Finish(bool completed);
  void Build();
  void Layout();
  void WatchButton();
  // The text of a key, in `out`.
  void TextInto(std::string& out, const std::string& key) const;
  std::optional<Rect2> ButtonRect(std::string_view id) const;
  std::optional<Rect2> WidgetRect(const GameObject& o) const;
  // Sizes the text to the stage's box and returns the box's height.
  float FitText(const TutorialStage& stage, glm::vec2 canvasSize, float bottomInset);

  int active_ = -1, stage_ = -1;
  int language_ = 0;
  // What the text box was last given: the texts are looked up again only when these change.
  const TutorialStage* textStage_ = nullptr;
  int textTutorial_ = -1, textStageIndex_ = -1, textLanguage_ = -1;
  InputKind textControls_ = InputKind::Pointer;
  glm::vec2 textCanvas_{0.f, 0.f};
  float boxHeight_ = 0.f, boxWidth_ = 0.f;
  glm::vec2 boxCentre_{0.f, 0.f};
  std::vector<Rect2> obstacles_;  // kept from frame to frame
  float stageTime_ = 0.f;
  bool advancing_ = false;  // a stage end is running its bindings
  std::map<std::string, std::function<void()>, std::less<>> bindings_;
  UIButton* watched_ = nullptr;
  SubscriptionToken watchToken_ = 0;
  long stageFrame_ = -1;

  UICanvas* canvas_ = nullptr;
  GameObject* root_ = nullptr;
  UIImage* shade_[4] = {};
  GameObject* box_ = nullptr;
  UILabel* label_ = nullptr;
  GameObject* buttonObject_ = nullptr;
  UIButton* button_ = nullptr;
  UILabel* buttonLabel_ = nullptr;
  std::vector<TutorialPointerGraphic*> pointers_;
  std::string text_, buttonText_;  // what the text box was given, kept for the next stage
};

}  // namespace zuno
