/*
 * Plays tutorials as a state machine over active_ and stage_, both -1 when idle. Awake builds one
 * hidden set of widgets that the stages share. StartTutorial and NextStage lead into BeginStage,
 * which announces the stage, runs its bindings and calls Layout; Update then repeats Layout so
 * that the shade, box and pointers follow moving buttons. The box's button, a watched game button,
 * a timeout and RaiseEvent all go through NextStage, which runs EndStage first. Bindings and
 * listeners can change the state while they run, so the indices are compared again afterwards.
 */
#include "engine/tutorial/TutorialManager.h"

#include <cmath>
#include <glm/common.hpp>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"

namespace zuno {

// An arrow or a tapping hand, drawn about its widget's pivot (the point it marks), moving a
// little so the eye finds it.
class TutorialPointerGraphic : public UIGraphic {
 public:
  PointerKind kind = PointerKind::Arrow;
  float angle = 90.f;

  void DrawWidget(RenderContext& context, const UIDrawState& state) override {
    const Color fill = DrawColor(state.alpha);
    const Color edge{0.12f, 0.12f, 0.16f, fill.a};
    // Swings between 0 and 1 about once a second (6 radians per second), on unscaled time so that
    // it keeps moving while the game's time is stopped.
    const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(Time::unscaledTime()) * 6.f);
    // Canvas y points down: an angle of 90 (up) is the direction (0, -1).
    const float rad = angle * 3.14159265f / 180.f;
    const glm::vec2 dir{std::cos(rad), -std::sin(rad)};
    // Perpendicular to dir: at angle 90, dir is (0, -1) and side is (1, 0).
    const glm::vec2 side{-dir.y, dir.x};
    if (kind == PointerKind::Arrow) {
      // The tip sits at the point; the arrow lies behind it and bobs along its direction.
      const glm::vec2 tip = -dir * (6.f + 12.f * wave);
      // The head is 44 long and the shaft 46 more, so with the tip 6 to 18 behind the point the
      // tail ends 96 to 108 from it.
      const glm::vec2 base = tip - dir * 44.f;
      const glm::vec2 tail = base - dir * 46.f;
      const glm::vec2 head[3] = {tip, base + side * 30.f, base - side * 30.f};
      const glm::vec2 outline[3] = {tip + dir * 5.f, base + side * 36.f - dir * 3.f, base - side * 36.f - dir * 3.f};
      // Edge shapes go first and the smaller fill shapes over them, which leaves a dark rim: the
      // shaft is 26 wide under 18, so 4 shows on either side.
      context.FillTriangle(outline[0], outline[1], outline[2], edge);
      context.DrawLine(base + dir * 2.f, tail, 26.f, edge);
      context.FillTriangle(head[0], head[1], head[2], fill);
      context.DrawLine(base + dir * 2.f, tail + dir * 3.f, 18.f, fill);
    } else {
      // A hand seen from the back: the fingertip at the point, the palm below it; it taps.
      const glm::vec2 tipAt{0.f, 4.f + 10.f * wave};
      const glm::vec2 palm = tipAt + glm::vec2{10.f, 62.f};
      context.FillRoundedRect(palm, {64.f, 62.f}, 20.f, edge);
      context.FillRoundedRect(tipAt + glm::vec2{0.f, 22.f}, {24.f, 56.f}, 12.f, edge);
      context.FillRoundedRect(palm, {56.f, 54.f}, 16.f, fill);
      context.FillRoundedRect(tipAt + glm::vec2{0.f, 22.f}, {16.f, 50.f}, 8.f, fill);
      for (int i = 0; i < 3; ++i)
        context.FillRoundedRect(palm + glm::vec2{-14.f + 14.f * static_cast<float>(i), -30.f}, {12.f, 18.f}, 6.f, fill);
      // Shown only near the far end of the swing; the ring shrinks from about 17 to 10 as wave
      // goes from 0.6 to 1, then widens again.
      if (wave > 0.6f) context.DrawRing(tipAt, 10.f + 18.f * (1.f - wave), 4.f, Color{1.f, 1.f, 1.f, 0.7f * fill.a});
    }
  }
};

namespace {

// Gives each node its RectTransform at once, because the callers use GetComponent<RectTransform>()
// without a null check.
GameObject& Node(Scene& scene, const char* name, GameObject* parent) {
  GameObject& o = scene.CreateObject(name, parent);
  o.AddComponent<RectTransform>();
  return o;
}

// With the anchor at zero, `centre` counts from the parent's top left; root_ is stretched over the
// canvas, so for its children these are canvas pixels.
void PlaceBox(GameObject& o, glm::vec2 centre, glm::vec2 size) {
  o.GetComponent<RectTransform>()->Place({0.f, 0.f}, centre, size);
}

}  // namespace

// Binding a name again replaces its earlier function.
void TutorialManager::Bind(std::string name, std::function<void()> fn) { bindings_[std::move(name)] = std::move(fn); }

bool TutorialManager::IsBound(std::string_view name) const { return bindings_.find(name) != bindings_.end(); }

// sortingOrder is copied to the canvas here, so it has to be set before the object wakes.
void TutorialManager::Awake() {
  canvas_ = gameObject().GetComponent<UICanvas>();
  if (!canvas_) canvas_ = &gameObject().AddComponent<UICanvas>();
  canvas_->sortingOrder = sortingOrder;
  Build();
}

void TutorialManager::Build() {
  Scene& scene = gameObject().scene();
  root_ = &Node(scene, "Tutorial", &gameObject());
  root_->GetComponent<RectTransform>()->Stretch();
  for (auto& shade : shade_) {
    GameObject& o = Node(scene, "Shade", root_);
    shade = &o.AddComponent<UIImage>(Color{0.f, 0.f, 0.f, 0.6f});
    shade->raycastTarget = true;  // presses outside the hole do not reach the game
  }
  box_ = &Node(scene, "TextBox", root_);
  // The box gets 20 and the pointers 10, so their order does not hang on creation order: Layout
  // makes pointers later, when a stage needs them.
  box_->GetComponent<RectTransform>()->sortOrder = 20;
  auto& face = box_->AddComponent<UIImage>(Color{1.f, 0.98f, 0.93f, 0.97f});
  face.cornerRadius = 22.f;
  // Presses on the box stop here too, also in a stage without an overlay.
  face.raycastTarget = true;
  GameObject& text = Node(scene, "Text", box_);
  text.GetComponent<RectTransform>()->Stretch(24.f, kTextInset, 24.f, kButtonBand);
  label_ = &text.AddComponent<UILabel>("", kTextSize);
  label_->SetColor(Color{0.16f, 0.14f, 0.22f, 1.f});
  buttonObject_ = &Node(scene, "TutorialButton", box_);
  // Hung from the box's bottom edge: centred 46 above it and 64 high, it spans 14 to 78 and so
  // fits in the 86 of kButtonBand.
  buttonObject_->GetComponent<RectTransform>()->Place({0.5f, 1.f}, {0.f, -46.f}, {200.f, 64.f});
  auto& buttonFace = buttonObject_->AddComponent<UIImage>(buttonColor);
  buttonFace.cornerRadius = 18.f;
  button_ = &buttonObject_->AddComponent<UIButton>("tutorialNext");
  button_->onClick.Subscribe([this] { PressStageButton(); });
  GameObject& caption = Node(scene, "Caption", buttonObject_);
  caption.GetComponent<RectTransform>()->Stretch();
  buttonLabel_ = &caption.AddComponent<UILabel>("", 30.f);
  buttonLabel_->bold = true;
  root_->SetActive(false);
}

// The watched button belongs to the game and may outlive this component, while its subscription
// captures `this`; it must be dropped here.
void TutorialManager::OnDestroy() {
  if (watched_) watched_->onClick.Unsubscribe(watchToken_);
  watched_ = nullptr;
}

// The result points into `tutorials`, so the list must not be changed while one plays. Null when
// idle or when the stage index is outside the tutorial.
const TutorialStage* TutorialManager::CurrentStage() const {
  if (active_ < 0) return nullptr;
  const Tutorial& t = tutorials[static_cast<size_t>(active_)];
  if (stage_ < 0 || stage_ >= static_cast<int>(t.stages.size())) return nullptr;
  return &t.stages[static_cast<size_t>(stage_)];
}

// An empty key gives an empty text without asking textSource. Clearing `out` rather than replacing
// it lets the buffer be reused.
void TutorialManager::TextInto(std::string& out, const std::string& key) const {
  out.clear();
  if (key.empty()) return;
  if (textSource)
    textSource(out, key, language_, Input::lastKind());
  else
    out.assign(key);
}

std::string TutorialManager::CurrentText() const {
  std::string text;
  if (const TutorialStage* s = CurrentStage()) TextInto(text, s->text);
  return text;
}

std::string TutorialManager::CurrentButtonText() const {
  std::string text;
  if (const TutorialStage* s = CurrentStage()) TextInto(text, s->buttonText);
  return text;
}

// The button is a child of the box, which Layout hides for a stage without text, so both keys must
// be set.
UIButton* TutorialManager::stageButton() const {
  const TutorialStage* s = CurrentStage();
  return s && !s->buttonText.empty() && !s->text.empty() ? button_ : nullptr;
}

void TutorialManager::StartTutorial(int index) {
  if (index < 0 || index >= static_cast<int>(tutorials.size())) {
    Log::Warning("Tutorials: there is no tutorial " + std::to_string(index));
    return;
  }
  // Listeners hear the old tutorial end, as not completed, before the new one is announced.
  if (IsPlaying()) StopTutorial();
  active_ = index;
  stage_ = 0;
  onTutorialStarted.Raise(index);
  BeginStage();
}

void TutorialManager::StopTutorial() {
  if (!IsPlaying()) return;
  EndStage();
  Finish(false);
}

void TutorialManager::NextStage() {
  // advancing_ is set while onEnd bindings run; without this test, a binding that calls NextStage
  // would end the same stage again.
  if (!IsPlaying() || advancing_) return;
  const int tutorial = active_;
  EndStage();
  // A binding of the ending stage may have stopped or restarted the tutorials.
  if (active_ != tutorial) return;
  ++stage_;
  // With three stages, leaving stage 2 makes stage_ 3, which equals the size, so the tutorial is
  // complete.
  if (stage_ >= static_cast<int>(tutorials[static_cast<size_t>(active_)].stages.size())) {
    Finish(true);
    return;
  }
  BeginStage();
}

// The state is cleared and the widgets hidden before the event goes out, so a listener can start
// another tutorial at once without this call hiding it afterwards.
void TutorialManager::Finish(bool completed) {
  const int index = active_;
  active_ = stage_ = -1;
  if (root_) root_->SetActive(false);
  onTutorialEnded.Raise(index, completed);
}

// An event counts only if the current stage waits for it; one raised earlier is not remembered.
void TutorialManager::RaiseEvent(std::string_view name) {
  const TutorialStage* s = CurrentStage();
  if (s && !s->advanceEvent.empty() && s->advanceEvent == name) NextStage();
}

bool TutorialManager::PressStageButton() {
  const TutorialStage* s = CurrentStage();
  if (!s || s->buttonText.empty()) return false;
  const int tutorial = active_, stage = stage_;
  Run(s->onButton);
  // An onButton binding may itself have moved on. If it took stage 1 to 2, an unchecked NextStage
  // would skip to 3.
  if (active_ == tutorial && stage_ == stage) NextStage();
  return true;
}

void TutorialManager::Run(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto it = bindings_.find(name);
    if (it == bindings_.end() || !it->second) {
      Log::Warning("Tutorials: nothing is bound to " + name);
      continue;
    }
    const auto fn = it->second;  // a binding may rebind
    fn();
  }
}

// The listeners and then the onStart bindings may each stop or advance the tutorial, so the
// indices are compared before each further step. Layout runs here so the stage is in place without
// waiting for the next Update.
void TutorialManager::BeginStage() {
  stageTime_ = 0.f;
  stageFrame_ = Time::frameCount();
  const TutorialStage* s = CurrentStage();
  if (!s) return;
  const int tutorial = active_, stage = stage_;
  if (root_) root_->SetActive(true);
  WatchButton();
  onStageStarted.Raise(tutorial, stage);
  if (active_ == tutorial && stage_ == stage) Run(s->onStart);
  if (active_ == tutorial && stage_ == stage) Layout();
}

// Runs for a stage that is advanced as well as one that is stopped. The subscription goes first,
// and watched_ must be null again or WatchButton would not look for the next stage's button.
void TutorialManager::EndStage() {
  if (watched_) watched_->onClick.Unsubscribe(watchToken_);
  watched_ = nullptr;
  watchToken_ = 0;
  const TutorialStage* s = CurrentStage();
  if (!s) return;
  advancing_ = true;
  Run(s->onEnd);
  advancing_ = false;
}

// Called at the stage's start and from Update; the watched_ test keeps it to one subscription, as
// a second would advance twice on one press.
void TutorialManager::WatchButton() {
  const TutorialStage* s = CurrentStage();
  if (!s || s->advanceButton.empty() || watched_) return;
  UIFlow* flow = UIFlow::Current();
  UIButton* b = flow ? flow->FindButton(s->advanceButton) : nullptr;
  if (!b) return;  // tried again every frame: the button may be made later
  watched_ = b;
  // The click is handled after the frame's clicks have all gone out, so the game's own
  // binding of that button runs first.
  watchToken_ = b->onClick.Subscribe([this] { NextStage(); });
}

std::optional<Rect2> TutorialManager::ButtonRect(std::string_view id) const {
  UIFlow* flow = UIFlow::Current();
  UIButton* b = flow ? flow->FindButton(id) : nullptr;
  if (!b) return std::nullopt;
  return WidgetRect(b->gameObject());
}

// The widget may be on a canvas with another scale than this one, so its corners go through screen
// space. An inactive widget has no box.
std::optional<Rect2> TutorialManager::WidgetRect(const GameObject& o) const {
  if (!o.activeInHierarchy()) return std::nullopt;
  auto* rt = o.GetComponent<RectTransform>();
  UICanvas* theirs = o.GetComponentInParent<UICanvas>();
  if (!rt || !theirs || !canvas_) return std::nullopt;
  const Rect2 r = rt->canvasRect();
  return Rect2{canvas_->ScreenToCanvas(theirs->CanvasToScreen(r.min)),
               canvas_->ScreenToCanvas(theirs->CanvasToScreen(r.max))};
}

// Split at the first slash: "results/Panel/Best" gives the owner "results" and the path
// "Panel/Best". A view is preferred to a popup of the same name.
std::optional<Rect2> TutorialManager::SubjectRect(std::string_view subject) const {
  const size_t slash = subject.find('/');
  if (slash == std::string_view::npos) return ButtonRect(subject);
  UIFlow* flow = UIFlow::Current();
  if (!flow) return std::nullopt;
  const std::string_view owner = subject.substr(0, slash);
  const GameObject* root = nullptr;
  if (const UIView* view = flow->FindView(owner)) root = &view->gameObject();
  for (const UIPopup* popup : flow->popups())
    if (!root && popup->id == owner) root = &popup->gameObject();
  const GameObject* o = root ? root->FindChild(subject.substr(slash + 1)) : nullptr;
  return o ? WidgetRect(*o) : std::nullopt;
}

float TutorialManager::TextSize() const { return label_ ? label_->fontSize : kTextSize; }

float TutorialManager::FitText(const TutorialStage& stage, glm::vec2 canvasSize, float bottomInset) {
  // 48 is the label's left and right insets of 24, as set by Stretch.
  const float width = stage.boxSize.x - 48.f;
  const float room = canvasSize.y * kMostBoxShare;
  // The size the text is written at, made smaller in steps only when even the tallest box
  // would not hold it.
  label_->fontSize = kTextSize;
  // PreferredHeight measures the text now in the label, so SetText must come before this call.
  float needed = kTextInset + label_->PreferredHeight(width) + bottomInset;
  // Shrinks by 5% a step, 30 to 28.5 and so on, down to 21. The 0.01 keeps float rounding from
  // holding the loop at the smallest size.
  while (needed > room && label_->fontSize > kTextSize * kSmallestTextScale + 0.01f) {
    label_->fontSize = std::max(kTextSize * kSmallestTextScale, label_->fontSize * 0.95f);
    needed = kTextInset + label_->PreferredHeight(width) + bottomInset;
  }
  // On a canvas 1000 high, room is 600: with a least height of 220, a need of 180 gives 220, 300
  // gives 306, and 598 is capped at 600.
  return std::min(room, std::max(stage.boxSize.y, needed + kTextSlack));
}

// customPosition is an offset while the target button is found and a canvas position otherwise. A
// button from (100, 200) to (300, 260) with offset (0, -20) gives (200, 210).
glm::vec2 TutorialManager::PointerPosition(const TutorialPointer& pointer) const {
  if (pointer.targetButton.empty()) return pointer.customPosition;
  const auto r = ButtonRect(pointer.targetButton);
  if (!r) return pointer.customPosition;
  return (r->min + r->max) * 0.5f + pointer.customPosition;
}

std::optional<Rect2> TutorialManager::CurrentHole() const {
  const TutorialStage* s = CurrentStage();
  if (!s || !s->overlay) return std::nullopt;
  // A named button takes precedence over the fixed hole, and its box is widened by 10 on each
  // side. While it cannot be found there is no hole, and the shade covers the whole canvas.
  if (!s->holeButton.empty()) {
    auto r = ButtonRect(s->holeButton);
    if (r) {
      r->min -= glm::vec2(10.f);
      r->max += glm::vec2(10.f);
    }
    return r;
  }
  return s->hole;
}

void TutorialManager::Update() {
  const TutorialStage* s = CurrentStage();
  if (!s) return;
  WatchButton();
  // The stage's first frame does not count: a start during a long frame must still show.
  if (Time::frameCount() != stageFrame_) stageTime_ += Time::unscaledDeltaTime();
  if (s->timeout > 0.f && stageTime_ >= s->timeout) {
    // `s` may be out of date after this call; Layout fetches the current stage itself.
    NextStage();
    if (!CurrentStage()) return;
  }
  Layout();
}

void TutorialManager::Layout() {
  const TutorialStage* s = CurrentStage();
  if (!s || !canvas_) return;
  const glm::vec2 size = canvas_->size();
  // The shade: four boxes around the hole (or one over everything).
  const auto hole = CurrentHole();
  // Without a hole, an empty box in the bottom right corner stands in: the top part then covers
  // the canvas and the other three have no area.
  Rect2 h = hole.value_or(Rect2{{size.x, size.y}, {size.x, size.y}});
  h.min = glm::clamp(h.min, glm::vec2(0.f), size);
  // Clamped from h.min upwards, so a hole partly or wholly off the canvas never gives a negative
  // extent.
  h.max = glm::clamp(h.max, h.min, size);
  // Top and bottom take the full width, left and right only the hole's height, so no parts overlap
  // and darken twice. On 540 by 960 with a hole from (100, 200) to (300, 260), the heights are
  // 200, 700, 60 and 60.
  const Rect2 parts[4] = {{{0.f, 0.f}, {size.x, h.min.y}},
                          {{0.f, h.max.y}, {size.x, size.y}},
                          {{0.f, h.min.y}, {h.min.x, h.max.y}},
                          {{h.max.x, h.min.y}, {size.x, h.max.y}}};
  for (int i = 0; i < 4; ++i) {
    GameObject& o = shade_[i]->gameObject();
    const glm::vec2 extent = parts[i].size();
    const bool show = s->overlay && extent.x > 0.f && extent.y > 0.f;
    o.SetActive(show);
    if (!show) continue;
    PlaceBox(o, (parts[i].min + parts[i].max) * 0.5f, extent);
    shade_[i]->SetColor(Color{0.f, 0.f, 0.f, s->overlayAlpha});
  }
  // The text box and its button.
  box_->SetActive(!s->text.empty());
  if (!s->text.empty()) {
    const bool hasButton = !s->buttonText.empty();
    buttonObject_->SetActive(hasButton);
    const float bottom = hasButton ? kButtonBand : kTextInset;
    label_->GetComponent<RectTransform>()->Stretch(24.f, kTextInset, 24.f, bottom);
    // The texts, and the height the box needs for them, only when the stage, the language, the
    // canvas or the player's controls changed.
    if (s != textStage_ || active_ != textTutorial_ || stage_ != textStageIndex_ || language_ != textLanguage_ ||
        size != textCanvas_ || Input::lastKind() != textControls_) {
      TextInto(text_, s->text);
      label_->SetText(std::string_view(text_));
      if (hasButton) {
        TextInto(buttonText_, s->buttonText);
        buttonLabel_->SetText(std::string_view(buttonText_));
      }
      // Must follow SetText, since it measures the label; the height is then kept until one of the
      // compared values changes.
      boxHeight_ = FitText(*s, size, bottom);
      textStage_ = s;
      textTutorial_ = active_;
      textStageIndex_ = stage_;
      textLanguage_ = language_;
      textCanvas_ = size;
      textControls_ = Input::lastKind();
    }
    const glm::vec2 boxSize{s->boxSize.x, boxHeight_};
    boxWidth_ = boxSize.x;
    obstacles_.clear();
    if (hole && s->overlay) obstacles_.push_back(*hole);
    for (const TutorialPointer& p : s->pointers) obstacles_.push_back(PointerBounds(p, PointerPosition(p)));
    for (const std::string& subject : s->avoid)
      if (const auto r = SubjectRect(subject)) obstacles_.push_back(*r);
    // Worked out on each layout, unlike the text, because the obstacles can move or disappear with
    // their buttons.
    boxCentre_ = PlaceTextBox(s->boxPosition, boxSize, size, obstacles_);
    PlaceBox(*box_, boxCentre_, boxSize);
  } else {
    // Makes the next stage with text look its texts up afresh.
    textStage_ = nullptr;
  }
  // Pointers.
  Scene& scene = gameObject().scene();
  // Pointer widgets are reused and the list only grows: after a stage with three, a stage with one
  // hides the other two.
  while (pointers_.size() < s->pointers.size()) {
    GameObject& o = Node(scene, "Pointer", root_);
    o.GetComponent<RectTransform>()->sortOrder = 10;
    auto& g = o.AddComponent<TutorialPointerGraphic>();
    g.SetColor(Color{1.f, 0.84f, 0.25f, 1.f});
    pointers_.push_back(&g);
  }
  for (size_t i = 0; i < pointers_.size(); ++i) {
    GameObject& o = pointers_[i]->gameObject();
    const bool show = i < s->pointers.size();
    o.SetActive(show);
    if (!show) continue;
    const TutorialPointer& p = s->pointers[i];
    pointers_[i]->kind = p.kind;
    pointers_[i]->angle = p.angle;
    // The size hardly matters, as the graphic draws far beyond it; the centre is what marks the
    // point.
    PlaceBox(o, PointerPosition(p), {8.f, 8.f});
  }
}

}  // namespace zuno
