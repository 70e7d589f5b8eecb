#include "app/Screens.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Art.h"
#include "app/UiArt.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIView.h"
#include "game/balls/BallPool.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/ContinueHandler.h"
#include "game/screens/CreditsHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/LevelBonusChecker.h"
#include "game/screens/LevelBonusStar.h"
#include "game/screens/PauseHandler.h"

namespace zuno::app {
namespace {

namespace pal = uipalette;

// Anchors.
constexpr glm::vec2 kTopLeft{0.f, 0.f};
constexpr glm::vec2 kTop{0.5f, 0.f};
constexpr glm::vec2 kTopRight{1.f, 0.f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottom{0.5f, 1.f};

constexpr float kLip = 7.f;         // the darker edge under a button face
constexpr int kBonusStarCount = 10;  // one icon per star of the level bonus

// Fades a button's whole look while it cannot be pressed (its icon and text too, not only the
// face the button tints).
class DimWhenDisabled : public Component {
 public:
  UIButton* button = nullptr;
  UIGroup* group = nullptr;
  void LateUpdate() override {
    if (button && group) group->alpha = button->IsInteractable() ? 1.f : 0.45f;
  }
};

// Keeps a one-line caption inside its box in every language: the text shrinks (down to
// `minScale` of its size) when it would run past the box's edges.
class ShrinkToFit : public Component {
 public:
  UILabel* label = nullptr;
  float maxSize = 32.f;
  float minScale = 0.6f;
  void LateUpdate() override { Fit(); }
  void Fit() {
    const auto* rt = label ? label->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const float width = rt->size().x;
    if (label->GetText() == text_ && width == width_) return;
    text_ = label->GetText();
    width_ = width;
    label->fontSize = maxSize;
    for (int i = 0; i < 4; ++i) {
      const float w = label->PreferredWidth();
      if (w <= width || label->fontSize <= maxSize * minScale) break;
      label->fontSize = std::max(maxSize * minScale, label->fontSize * width / w * 0.98f);
    }
  }

 private:
  std::string text_;
  float width_ = -1.f;
};

GameObject& Node(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.AddComponent<RectTransform>().Place(anchor, offset, size);
  return o;
}

GameObject& Full(GameObject& parent, const std::string& name, float bleed = 0.f) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.AddComponent<RectTransform>().Stretch(-bleed, -bleed, -bleed, -bleed);
  return o;
}

UIImage& Box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
             Color color, float radius = 0.f) {
  auto& image = Node(parent, name, anchor, offset, size).AddComponent<UIImage>(color);
  image.cornerRadius = radius;
  return image;
}

UIImage& Icon(GameObject& parent, const std::string& name, const SpritePtr& sprite, glm::vec2 offset, float size,
              Color color = Color::White()) {
  auto& image = Node(parent, name, kCentre, offset, {size, size}).AddComponent<UIImage>(sprite);
  image.keepSquare = true;
  image.SetColor(color);
  return image;
}

UILabel& Text(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
              float fontSize, Color color, bool bold = false, TextAlignment align = TextAlignment::Center,
              bool wrap = false) {
  auto& label = Node(parent, name, anchor, offset, size).AddComponent<UILabel>("", fontSize);
  label.SetColor(color);
  label.bold = bold;
  label.alignment = align;
  label.wrap = wrap;
  if (!wrap) {
    auto& fit = label.gameObject().AddComponent<ShrinkToFit>();
    fit.label = &label;
    fit.maxSize = fontSize;
  }
  return label;
}

// A rounded panel with a soft shadow and a lighter rim.
GameObject& Panel(GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size, Color color,
                  float radius = 34.f) {
  Box(parent, name + " Shadow", kCentre, offset + glm::vec2(0.f, 10.f), size + glm::vec2(6.f), pal::Shadow,
      radius + 4.f);
  Box(parent, name + " Rim", kCentre, offset, size + glm::vec2(6.f), pal::PanelEdge, radius + 3.f);
  return Box(parent, name, kCentre, offset, size, color, radius).gameObject();
}

struct Button {
  UIButton* button = nullptr;
  UIImage* face = nullptr;
  UILabel* label = nullptr;
  UIImage* icon = nullptr;
  GameObject* root = nullptr;
};

// A raised button: a face over a darker lip. With an icon the caption sits to its right.
Button MakeButton(GameObject& parent, const char* id, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, Color face,
                  Color lip, float fontSize = 0.f, Color textColor = pal::Text, const SpritePtr& icon = nullptr,
                  float radius = -1.f) {
  Button b;
  const float r = radius < 0.f ? size.y * 0.5f : radius;
  GameObject& root = Node(parent, id, anchor, offset, size + glm::vec2(0.f, kLip));
  b.root = &root;
  Box(root, "Lip", kCentre, {0.f, kLip * 0.5f}, size, lip, r);
  b.face = &Box(root, "Face", kCentre, {0.f, -kLip * 0.5f}, size, face, r);
  // A soft highlight on the upper half of the face.
  const float light = 0.3f * face.r + 0.55f * face.g + 0.15f * face.b;
  Box(b.face->gameObject(), "Shine", kTop, {0.f, size.y * 0.22f}, {size.x - r, size.y * 0.3f},
      Color{1.f, 1.f, 1.f, 0.04f + 0.1f * light}, size.y * 0.15f);
  b.button = &root.AddComponent<UIButton>(id);
  b.button->targetGraphic = b.face;
  GameObject& content = b.face->gameObject();
  if (icon) {
    const float x = fontSize > 0.f ? -size.x * 0.5f + size.y * 0.55f : 0.f;
    b.icon = &Icon(content, "Icon", icon, {x, 0.f}, size.y * 0.56f, textColor);
  }
  if (fontSize > 0.f) {
    // Beside an icon the caption takes the rest of the face, else the face less its rounding.
    const glm::vec2 box = icon ? glm::vec2(size.x - 1.25f * size.y, size.y) : glm::vec2(size.x - 0.6f * size.y, size.y);
    b.label = &Text(content, "Label", kCentre, {icon ? 0.275f * size.y : 0.f, 0.f}, box, fontSize, textColor, true);
  }
  auto& group = root.AddComponent<UIGroup>();
  auto& dim = root.AddComponent<DimWhenDisabled>();
  dim.button = b.button;
  dim.group = &group;
  return b;
}

UIView& View(UIFlow& flow, GameObject& canvas, const char* id) {
  GameObject& o = Full(canvas, std::string("View ") + id);
  UIView& view = o.AddComponent<UIView>(id);
  flow.AddView(view);
  return view;
}

// The dark veil that takes every press over the world beneath an overlay view.
void Veil(GameObject& view, Color color = pal::Veil) {
  // A little past the edges: shapes are feathered there, and the world must not show through.
  auto& image = Full(view, "Veil", 4.f).AddComponent<UIImage>(color);
  image.raycastTarget = true;
}

void Backdrop(GameObject& view, const UiArt& art) {
  auto& image = Full(view, "Backdrop", 4.f).AddComponent<UIImage>(art.backdrop);
  image.raycastTarget = true;
}

// A row of bricks across the top of the menus: the game at a glance.
void BrickRow(GameObject& parent, float y, const std::vector<int>& points, const std::vector<float>& xs,
              float rotation) {
  const Color colours[] = {{1.f, 0.83f, 0.18f, 1.f}, {1.f, 0.66f, 0.13f, 1.f}, {1.f, 0.5f, 0.16f, 1.f},
                           {0.96f, 0.34f, 0.27f, 1.f}, {0.85f, 0.25f, 0.45f, 1.f}};
  for (size_t i = 0; i < xs.size(); ++i) {
    UIImage& brick = Box(parent, "Brick", kTopLeft, {xs[i], y}, {82.f, 82.f}, colours[(points[i] - 1) % 5], 14.f);
    brick.transform().SetLocalRotationZ(rotation * (i % 2 == 0 ? 1.f : -1.f));
    UILabel& n = Text(brick.gameObject(), "Points", kCentre, {0.f, 0.f}, {82.f, 82.f}, 38.f, pal::Dark, true);
    n.SetText(std::to_string(points[i] * 7));
  }
}

// Names only, so the credits read the same in every language.
#define ZUNO_CREDITS_STAR "<color=#FFCC33><size=130%>\xe2\x98\x85</size></color>"
const char* kCreditsText =
    "\n\n\n\n\n\n\n"
    "<size=160%><b><color=#FFCC33>ZUNO</color></b></size>\n"
    "<size=110%><b>BRICKS</b></size>\n"
    "<color=#AEB8EB>" ZUNO_VERSION "</color>\n\n\n"
    ZUNO_CREDITS_STAR "\n\n"
    "<b>SDL2</b>\n<color=#AEB8EB>SDL2_ttf\nSDL2_image\nSDL2_mixer</color>\n\n"
    "<b>Box2D</b>\n\n<b>glm</b>\n\n<b>spdlog</b>\n\n<b>cereal</b>\n\n<b>nlohmann/json</b>\n\n"
    "<b>SQLite</b>\n\n<b>libcurl</b>\n\n<b>Dear ImGui</b>\n\n<b>GoogleTest</b>\n\n"
    ZUNO_CREDITS_STAR "\n\n"
    "<b>DejaVu Fonts</b>\n\n"
    ZUNO_CREDITS_STAR "\n\n\n"
    "<size=300%><color=#FFCC33>\xe2\x99\xa5</color></size>\n"
    "\n\n\n\n\n\n\n\n";
#undef ZUNO_CREDITS_STAR

}  // namespace

ScreenSet BuildScreens(Scene& scene) {
  const UiArt& art = UiArt::Get();
  const GameArt& game = GameArt::Get();
  ScreenSet set;

  // A game scene started on its own (tests, tools) still needs its texts.
  if (!LocalizationManager::Instance) scene.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();

  GameObject& root = scene.CreateObject("UI");
  set.canvas = &root.AddComponent<UICanvas>();
  set.canvas->sortingOrder = 10;
  UIFlow& flow = root.AddComponent<UIFlow>();
  set.flow = &flow;

  GameObject& handlers = scene.CreateObject("Screen Handlers");
  GUI_Handler& gui = handlers.AddComponent<GUI_Handler>();
  LabelsHandler& labels = handlers.AddComponent<LabelsHandler>();
  PauseHandler& pause = handlers.AddComponent<PauseHandler>();
  ContinueHandler& offer = handlers.AddComponent<ContinueHandler>();
  GameOverHandler& results = handlers.AddComponent<GameOverHandler>();
  CreditsHandler& credits = handlers.AddComponent<CreditsHandler>();
  set.gui = &gui;
  set.labels = &labels;
  set.pause = &pause;
  set.continueOffer = &offer;
  set.results = &results;
  set.credits = &credits;

  gui.sprAudioEnabled = art.soundOn;
  gui.sprAudioDisabled = art.soundOff;
  gui.sprLangEN = art.flagEN;
  gui.sprLangES = art.flagES;
  gui.sprLangDE = art.flagDE;
  gui.sprLangFR = art.flagFR;

  // Beneath every view: blocks presses on the board while a screen comes or goes.
  {
    auto& hider = Full(root, "Aim Hider").AddComponent<UIImage>(Color{0.f, 0.f, 0.f, 0.f});
    hider.raycastTarget = true;
    hider.SetEnabled(false);
    hider.GetComponent<RectTransform>()->sortOrder = -10;
    gui.img_aimHider = &hider;
  }
  auto hideAimOnShow = [&gui](UIView& v) { v.AddShowEvent(0.f, [&gui] { gui.ANIM_ShowAimHider(); }); };

  // --- Main menu -------------------------------------------------------------------------------
  {
    UIView& view = View(flow, root, ui::kMenu);
    GameObject& v = view.gameObject();
    Backdrop(v, art);
    BrickRow(v, 96.f, {1, 2, 3, 4, 5}, {62.f, 166.f, 270.f, 374.f, 478.f}, 0.f);
    BrickRow(v, 196.f, {2, 4, 3}, {114.f, 322.f, 426.f}, 6.f);
    UILabel& shadow =
        Text(v, "Title Shadow", kCentre, {5.f, -262.f}, {520.f, 160.f}, 132.f, Color{0.f, 0.f, 0.f, 0.35f}, true);
    shadow.SetText("ZUNO");
    UILabel& title = Text(v, "Title", kCentre, {0.f, -268.f}, {520.f, 160.f}, 132.f, pal::Gold, true);
    title.SetText("ZUNO");
    UILabel& sub = Text(v, "Subtitle", kCentre, {0.f, -150.f}, {520.f, 70.f}, 54.f, pal::Text, true);
    sub.SetText("BRICKS");

    Button play = MakeButton(v, ui::kMenuPlay, kCentre, {0.f, 20.f}, {360.f, 116.f}, pal::Gold, pal::GoldLip, 50.f,
                             pal::Dark);
    play.button->onClick.Subscribe([&gui] { gui.GUI_OnMainMenuPlay(); });
    play.button->eventName = "OnPlay";
    labels.lbl_Menu_Play = play.label;
    gui.lbl_mm_checkpoint =
        &Text(v, "Checkpoint Offer", kCentre, {0.f, 116.f}, {480.f, 44.f}, 28.f, Color{1.f, 0.9f, 0.62f, 1.f});

    Button settings = MakeButton(v, ui::kMenuSettings, kCentre, {-112.f, 250.f}, {104.f, 104.f}, pal::Slate,
                                 pal::SlateLip, 0.f, pal::Text, art.gear);
    settings.button->eventName = "OnSettings";
    labels.lbl_Menu_Settings = &Text(v, "Settings Caption", kCentre, {-112.f, 332.f}, {216.f, 36.f}, 24.f, pal::Muted);
    Button about = MakeButton(v, ui::kMenuCredits, kCentre, {112.f, 250.f}, {104.f, 104.f}, pal::Slate, pal::SlateLip,
                              0.f, pal::Text, art.info);
    about.button->eventName = "OnCredits";
    labels.lbl_Menu_About = &Text(v, "About Caption", kCentre, {112.f, 332.f}, {216.f, 36.f}, 24.f, pal::Muted);
    gui.lbl_appVersion = &Text(v, "Version", kBottom, {0.f, -34.f}, {300.f, 30.f}, 20.f, pal::Muted.WithAlpha(0.7f));

    view.onShowStarted.Subscribe([&gui] { gui.VIEW_OnShowMainMenu(); });
    view.onShown.Subscribe([&gui] { gui.VIEW_ShowBannerAd(); });
    view.onHideStarted.Subscribe([&gui] { gui.VIEW_HideBannerAd(); });
    hideAimOnShow(view);

    // The credits return to where they were opened from.
    auto creditsReturn = std::make_shared<std::string>("OnBackToMenu");
    about.button->onClick.Subscribe([&credits, creditsReturn] {
      *creditsReturn = "OnBackToMenu";
      credits.GUI_OnEnteredCredits();
    });

    // --- Settings ------------------------------------------------------------------------------
    UIView& sview = View(flow, root, ui::kSettings);
    GameObject& s = sview.gameObject();
    Backdrop(s, art);
    labels.lbl_Setting_Title = &Text(s, "Title", kTop, {0.f, 170.f}, {500.f, 80.f}, 52.f, pal::Text, true);
    auto row = [&](const char* name, float y) -> GameObject& {
      Box(s, std::string(name) + " Shadow", kCentre, {0.f, y + 6.f}, {460.f, 108.f}, pal::Shadow, 26.f);
      return Box(s, name, kCentre, {0.f, y}, {460.f, 108.f}, pal::Row, 26.f).gameObject();
    };
    GameObject& soundRow = row("Sound Row", -200.f);
    labels.lbl_Setting_Sound = &Text(soundRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true,
                                     TextAlignment::Left);
    Button sound = MakeButton(soundRow, ui::kSettingsSound, kCentre, {160.f, -2.f}, {92.f, 80.f}, pal::Blue,
                              pal::BlueLip, 0.f, pal::Text, art.soundOn, 24.f);
    sound.button->onClick.Subscribe([&gui] { gui.GUI_ToggleAudio(); });
    gui.imgAudioButtons.push_back(sound.icon);

    GameObject& langRow = row("Language Row", -70.f);
    labels.lbl_Setting_Lang = &Text(langRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true,
                                    TextAlignment::Left);
    Button lang = MakeButton(langRow, ui::kSettingsLanguage, kCentre, {160.f, -2.f}, {92.f, 80.f}, pal::Night,
                             pal::SlateLip, 0.f, pal::Text, nullptr, 24.f);
    gui.imgLangButton = &Icon(lang.face->gameObject(), "Flag", art.flagEN, {0.f, 0.f}, 74.f);
    lang.button->onClick.Subscribe([&gui] { gui.GUI_ToggleLang(); });

    Button aboutRow = MakeButton(s, ui::kSettingsCredits, kCentre, {0.f, 60.f}, {460.f, 100.f}, pal::Row,
                                 pal::SlateLip, 32.f, pal::Text, art.info, 26.f);
    aboutRow.button->eventName = "OnCredits";
    aboutRow.button->onClick.Subscribe([&credits, creditsReturn] {
      *creditsReturn = "OnBackToSettings";
      credits.GUI_OnEnteredCredits();
    });
    labels.lbl_Setting_About = aboutRow.label;

    Button back = MakeButton(s, ui::kSettingsBack, kBottom, {0.f, -170.f}, {320.f, 96.f}, pal::Slate, pal::SlateLip,
                             36.f, pal::Text, art.back);
    back.button->eventName = "OnBack";
    labels.lbl_Setting_Back = back.label;
    hideAimOnShow(sview);

    // --- Credits -------------------------------------------------------------------------------
    UIView& cview = View(flow, root, ui::kCredits);
    GameObject& c = cview.gameObject();
    Backdrop(c, art);
    labels.lbl_Credits_Title = &Text(c, "Title", kTop, {0.f, 110.f}, {500.f, 80.f}, 52.f, pal::Text, true);
    Box(c, "Scroll Panel", kCentre, {0.f, -20.f}, {476.f, 800.f}, pal::Panel.WithAlpha(0.75f), 30.f);
    GameObject& viewport = Node(c, "Scroll", kCentre, {0.f, -20.f}, {460.f, 780.f});
    auto& scroll = viewport.AddComponent<UIScrollView>();
    GameObject& content = viewport.scene().CreateObject("Content", &viewport);
    auto& contentRect = content.AddComponent<RectTransform>();
    contentRect.anchorMin = {0.f, 0.f};
    contentRect.anchorMax = {1.f, 0.f};
    contentRect.pivot = {0.5f, 0.f};
    contentRect.sizeDelta = {-40.f, 100.f};
    contentRect.SetAnchoredPosition({0.f, 0.f});
    auto& body = content.AddComponent<UILabel>(kCreditsText, 30.f);
    body.fitHeight = true;
    body.verticalAlignment = VerticalAlignment::Top;
    body.SetColor(pal::Text);
    scroll.content = &contentRect;
    credits.creditsScrollRect = &scroll;
    Button cback = MakeButton(c, ui::kCreditsBack, kBottom, {0.f, -92.f}, {320.f, 96.f}, pal::Slate, pal::SlateLip,
                              36.f, pal::Text, art.back);
    labels.lbl_Credits_Back = cback.label;
    cback.button->onClick.Subscribe([&credits, &flow, creditsReturn] {
      credits.GUI_OnExitedCredits();
      flow.RaiseEvent(*creditsReturn);
    });
    hideAimOnShow(cview);
  }

  // --- Gameplay HUD ----------------------------------------------------------------------------
  GameObject* starTarget = nullptr;
  {
    UIView& view = View(flow, root, ui::kGameplay);
    GameObject& v = view.gameObject();
    Button pauseButton = MakeButton(v, ui::kHudPause, kTopLeft, {58.f, 54.f}, {76.f, 72.f}, pal::Slate, pal::SlateLip,
                                    0.f, pal::Text, art.pause);
    pauseButton.button->onClick.Subscribe([&gui] { gui.GUI_OnPause(); });
    pauseButton.button->eventName = "OnPause";
    gui.btnPause = pauseButton.button;

    gui.lbl_currentLevel = &Text(v, "Level", kTop, {0.f, 44.f}, {190.f, 70.f}, 58.f, pal::Text, true);
    labels.lbl_Game_Best = &Text(v, "Best Caption", kTop, {-84.f, 94.f}, {160.f, 30.f}, 22.f, pal::Muted, false,
                                 TextAlignment::Right);
    gui.lbl_levelRecord =
        &Text(v, "Best", kTop, {86.f, 94.f}, {160.f, 30.f}, 22.f, pal::Gold, true, TextAlignment::Left);

    Box(v, "Stars Pill", kTopRight, {-96.f, 54.f}, {164.f, 58.f}, Color{0.f, 0.f, 0.f, 0.32f}, 29.f);
    gui.lbl_starsGameplay = &Text(v, "Stars", kTopRight, {-96.f, 54.f}, {150.f, 58.f}, 30.f, pal::Text, true);
    starTarget = &Node(v, "Star Target", kTopRight, {-44.f, 54.f}, {10.f, 10.f});

    Button fast = MakeButton(v, ui::kHudFastForward, kBottom, {-84.f, -112.f}, {136.f, 88.f}, pal::Blue, pal::BlueLip,
                             0.f, pal::Text, art.fastForward, 30.f);
    fast.button->onClick.Subscribe([&gui] { gui.GUI_OnFastforwardPressed(); });
    gui.speedUpButton = fast.button;
    Button recall = MakeButton(v, ui::kHudRecall, kBottom, {84.f, -112.f}, {136.f, 88.f}, pal::Purple, pal::PurpleLip,
                               0.f, pal::Text, art.recall, 30.f);
    recall.button->onClick.Subscribe([] {
      // A second press while the balls come back would end the turn twice.
      BallPool* pool = BallPool::Instance;
      if (pool && pool->IsTurnInProgress() && !pool->IsRetracting()) pool->GUI_RetractRemainingBalls();
    });
    gui.retrieveButton = recall.button;
    fast.root->SetActive(false);
    recall.root->SetActive(false);

    view.AddShowEvent(1.f, [&gui] { gui.ANIM_HideAimHider(); });
  }

  // --- Pause -----------------------------------------------------------------------------------
  {
    UIView& view = View(flow, root, ui::kPause);
    GameObject& v = view.gameObject();
    Veil(v);
    GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {450.f, 620.f}, pal::Panel);
    labels.lbl_Pause_Title = &Text(panel, "Title", kCentre, {0.f, -240.f}, {400.f, 76.f}, 52.f, pal::Text, true);
    Box(panel, "Rule", kCentre, {0.f, -190.f}, {360.f, 3.f}, pal::PanelEdge);
    pause.lbl_checkpoint = &Text(panel, "Checkpoint", kCentre, {0.f, -138.f}, {400.f, 70.f}, 26.f, pal::Muted, false,
                                 TextAlignment::Center, true);
    pause.lbl_continue = &Text(panel, "Continue", kCentre, {0.f, -66.f}, {400.f, 70.f}, 26.f, pal::Muted, false,
                               TextAlignment::Center, true);
    Button resume = MakeButton(panel, ui::kPauseResume, kCentre, {0.f, 40.f}, {360.f, 100.f}, pal::Green,
                               pal::GreenLip, 40.f, pal::Text);
    resume.button->onClick.Subscribe([&gui] { gui.GUI_OnResume(); });
    resume.button->eventName = "OnResume";
    labels.lbl_Pause_Resume = resume.label;
    Button sound = MakeButton(panel, ui::kPauseSound, kCentre, {0.f, 152.f}, {360.f, 84.f}, pal::Blue, pal::BlueLip,
                              34.f, pal::Text, art.soundOn);
    sound.button->onClick.Subscribe([&gui] { gui.GUI_ToggleAudio(); });
    gui.imgAudioButtons.push_back(sound.icon);
    labels.lbl_Pause_Audio = sound.label;
    Button quit = MakeButton(panel, ui::kPauseQuit, kCentre, {0.f, 250.f}, {360.f, 84.f}, pal::Red, pal::RedLip, 34.f,
                             pal::Text, art.home);
    quit.button->onClick.Subscribe([&pause] { pause.GUI_OnPauseQuit(); });
    labels.lbl_Pause_Menu = quit.label;
    hideAimOnShow(view);
  }

  // --- Continue offer --------------------------------------------------------------------------
  {
    UIView& view = View(flow, root, ui::kContinue);
    GameObject& v = view.gameObject();
    Veil(v);
    GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {460.f, 660.f}, pal::Panel);
    labels.lbl_Continue_Title = &Text(panel, "Title", kCentre, {0.f, -258.f}, {420.f, 80.f}, 54.f, pal::Text, true);
    Box(panel, "Stock Pill", kCentre, {0.f, -176.f}, {190.f, 58.f}, Color{0.f, 0.f, 0.f, 0.3f}, 29.f);
    gui.lbl_starsContinue = &Text(panel, "Stock", kCentre, {0.f, -176.f}, {180.f, 58.f}, 32.f, pal::Text, true);
    Box(panel, "Badge Ring", kCentre, {0.f, -62.f}, {132.f, 132.f}, pal::Gold.WithAlpha(0.25f), 66.f);
    Box(panel, "Badge", kCentre, {0.f, -62.f}, {108.f, 108.f}, pal::Gold, 54.f);
    Icon(panel, "Badge Icon", art.play, {6.f, -62.f}, 64.f, pal::Dark);

    Button ads = MakeButton(panel, ui::kContinueAds, kCentre, {0.f, 62.f}, {390.f, 92.f}, pal::Purple, pal::PurpleLip,
                            30.f, pal::Text, art.video);
    ads.button->onClick.Subscribe([&offer] { offer.GUI_ContinueWithAds(); });
    offer.btn_ads = ads.button;
    labels.lbl_Continue_Ads = ads.label;

    Box(panel, "Stars Rim", kCentre, {0.f, 176.f - kLip * 0.5f}, {396.f, 98.f}, pal::Gold, 49.f);
    Button stars = MakeButton(panel, ui::kContinueStars, kCentre, {0.f, 176.f}, {390.f, 92.f}, pal::Night,
                              pal::GoldLip, 30.f, pal::Text, game.starIcon);
    stars.icon->SetColor(Color::White());
    stars.button->onClick.Subscribe([&offer] { offer.GUI_ContinueWithStars(); });
    offer.stars = stars.label;
    labels.lbl_Continue_Stars = stars.label;

    Button close = MakeButton(panel, ui::kContinueClose, kCentre, {0.f, 276.f}, {260.f, 70.f}, pal::Slate,
                              pal::SlateLip, 28.f, pal::Muted);
    close.button->onClick.Subscribe([&offer] { offer.GUI_OnSelectedGameover(); });
    labels.lbl_Continue_Close = close.label;

    view.onShowStarted.Subscribe([&offer] { offer.VIEW_OnEnteredContinue(); });
    hideAimOnShow(view);
  }

  // --- Results ---------------------------------------------------------------------------------
  {
    UIView& view = View(flow, root, ui::kResults);
    GameObject& v = view.gameObject();
    Veil(v, Color{0.02f, 0.03f, 0.08f, 0.8f});
    GameObject& panel = Panel(v, "Panel", {0.f, -16.f}, {470.f, 800.f}, pal::Panel);
    labels.lbl_GOver_Title = &Text(panel, "Title", kCentre, {0.f, -346.f}, {420.f, 48.f}, 32.f, pal::Muted, true);
    results.lbl_lastLevel = &Text(panel, "Last Level", kCentre, {0.f, -250.f}, {420.f, 142.f}, 120.f, pal::Text, true);
    Icon(panel, "Crown", art.crown, {0.f, -178.f}, 30.f, pal::Gold);
    labels.lbl_GOver_Record = &Text(panel, "Best Caption", kCentre, {-100.f, -142.f}, {190.f, 40.f}, 28.f, pal::Muted,
                                    false, TextAlignment::Right);
    results.lbl_levelRecord = &Text(panel, "Best", kCentre, {100.f, -142.f}, {190.f, 40.f}, 30.f, pal::Gold, true,
                                    TextAlignment::Left);
    results.lbl_checkpoint = &Text(panel, "Checkpoint", kCentre, {0.f, -96.f}, {430.f, 40.f}, 26.f,
                                   Color{1.f, 0.9f, 0.62f, 1.f});
    Box(panel, "Session Pill", kCentre, {0.f, -20.f}, {240.f, 76.f}, Color{0.f, 0.f, 0.f, 0.3f}, 38.f);
    results.lbl_sessionStars =
        &Text(panel, "Session Stars", kCentre, {0.f, -20.f}, {230.f, 76.f}, 44.f, pal::Text, true);

    Button twice = MakeButton(panel, ui::kResultsDoubleStars, kCentre, {0.f, 76.f}, {260.f, 80.f}, pal::Purple,
                              pal::PurpleLip, 32.f, pal::Text, art.video);
    twice.label->SetText("x2 <sprite=15>");
    twice.button->onClick.Subscribe([&results] { results.GUI_ShowRewardedAdDoubleStars(); });
    results.btn_gameOverAds = twice.button;

    Button again = MakeButton(panel, ui::kResultsPlay, kCentre, {0.f, 192.f}, {360.f, 108.f}, pal::Gold, pal::GoldLip,
                              46.f, pal::Dark);
    again.button->onClick.Subscribe([&results] { results.GUI_OnPlay(); });
    again.button->eventName = "OnPlay";
    labels.lbl_GOver_Play = again.label;
    Button home = MakeButton(panel, ui::kResultsHome, kCentre, {0.f, 306.f}, {320.f, 84.f}, pal::Slate, pal::SlateLip,
                             32.f, pal::Text, art.home);
    home.button->eventName = "OnHome";
    labels.lbl_GOver_Home = home.label;

    results.gameOverCanvas = &v.transform();
    results.starPathOrigin = &twice.root->transform();
    results.starPathDestination = &results.lbl_sessionStars->transform();
    results.starsLabelTransform = &results.lbl_sessionStars->transform();
    GameObject& pool = scene.CreateObject("BonusStarsPool");
    auto& starPool = pool.AddComponent<BonusStarsPool>();
    starPool.SetPrefab([star = game.starIcon](Scene& sc) -> GameObject& {
      GameObject& o = sc.CreateInactiveObject("Bonus Star");
      o.AddComponent<RectTransform>().Place(kCentre, {0.f, 0.f}, {48.f, 48.f});
      o.AddComponent<UIImage>(star).keepSquare = true;
      o.AddComponent<LevelBonusStar>();
      return o;
    });
    results.bonusStarsPool = &starPool;
    set.bonusStars = &starPool;
    hideAimOnShow(view);
  }

  // --- Level bonus: stars fly from the board to the HUD's star counter -------------------------
  {
    GameObject& layer = Full(root, "Bonus Stars");
    layer.GetComponent<RectTransform>()->sortOrder = 100;
    GameObject& checkerObject = scene.CreateObject("LevelBonusChecker");
    LevelBonusChecker::ResetSingleton();  // a new game scene: the last one's instance has gone
    LevelBonusChecker& checker = checkerObject.AddComponent<LevelBonusChecker>();
    for (int i = 0; i < kBonusStarCount; ++i) {
      GameObject& star = Node(layer, "Bonus Star", kCentre, {0.f, 0.f}, {48.f, 48.f});
      star.AddComponent<UIImage>(game.starIcon).keepSquare = true;
      star.transform().SetLocalScale(glm::vec3(0.f));
      checker.stars.push_back(&star.AddComponent<LevelBonusStar>());
    }
    checker.starPathOrigin = &Node(layer, "Star Origin", kCentre, {0.f, -70.f}, {10.f, 10.f}).transform();
    checker.starPathDestination = &starTarget->transform();
    checker.starsLabelTransform = &gui.lbl_starsGameplay->transform();
    checker.starsLabelText = gui.lbl_starsGameplay;
    set.levelBonus = &checker;
  }

  // The first view comes from the save checker; these lead there from nothing.
  const std::string any(UIFlow::kAnyView);
  flow.AddTransition(any, "OnFirstLaunch", ui::kGameplay);
  flow.AddTransition(any, "OnSaveExists", ui::kGameplay);
  flow.AddTransition(any, "OnNoSave", ui::kMenu);
  flow.AddTransition(ui::kMenu, "OnPlay", ui::kGameplay);
  flow.AddTransition(ui::kMenu, "OnSettings", ui::kSettings);
  flow.AddTransition(ui::kMenu, "OnCredits", ui::kCredits);
  flow.AddTransition(ui::kSettings, "OnBack", ui::kMenu);
  flow.AddTransition(ui::kSettings, "OnCredits", ui::kCredits);
  flow.AddTransition(ui::kCredits, "OnBackToMenu", ui::kMenu);
  flow.AddTransition(ui::kCredits, "OnBackToSettings", ui::kSettings);
  flow.AddTransition(ui::kGameplay, "OnPause", ui::kPause);
  flow.AddTransition(ui::kGameplay, "OnContinue", ui::kContinue);
  flow.AddTransition(ui::kGameplay, "OnGameOver", ui::kResults);
  flow.AddTransition(ui::kPause, "OnResume", ui::kGameplay);
  flow.AddTransition(ui::kPause, "OnGameOver", ui::kResults);
  flow.AddTransition(ui::kContinue, "OnRetry", ui::kGameplay);
  flow.AddTransition(ui::kContinue, "OnGameOver", ui::kResults);
  flow.AddTransition(ui::kResults, "OnPlay", ui::kGameplay);
  flow.AddTransition(ui::kResults, "OnHome", ui::kMenu);
  return set;
}

}  // namespace zuno::app
