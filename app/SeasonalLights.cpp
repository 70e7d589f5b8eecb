#include "app/SeasonalLights.h"

#include <cmath>
#include <vector>

#include "app/views/Widgets.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"
#include "game/core/Playfield.h"
#include "game/mascot/ChristmasLights.h"
#include "game/services/ServerTimeHandler.h"

namespace zuno::app {

namespace {
constexpr int kBulbs = 13;
constexpr float kWidth = 2.f * Playfield::kHalfWidth + 0.3f;
constexpr float kHeight = 0.52f;
// The wire hangs from just under the top wall, below the HUD's captions, which it would cross above it.
constexpr float kHookY = 0.35f;  // the hooks' height in sprite units
const Color kBulbColours[4] = {
    {1.f, 0.25f, 0.25f, 1.f}, {1.f, 0.85f, 0.2f, 1.f}, {0.3f, 0.9f, 0.4f, 1.f}, {0.35f, 0.6f, 1.f, 1.f}};

Color Dim(const Color& c) { return {c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, 1.f}; }

// Sprite units: x -0.5..0.5 over the width, y over the height. The wire sags between hooks.
glm::vec2 Along(float t) {
  const float x = t - 0.5f;
  const float sag = 0.28f * std::abs(std::sin(t * 3.14159265f * 3.f));
  return {x, kHookY - sag};
}

SpritePtr Unlit() {
  std::vector<Shape> shapes;
  const Color wire{0.10f, 0.32f, 0.16f, 1.f};
  constexpr int kSteps = 48;
  for (int i = 0; i < kSteps; ++i)
    shapes.push_back(Shape::Line(Along(i / float(kSteps)), Along((i + 1) / float(kSteps)), 0.012f, wire));
  for (int b = 0; b < kBulbs; ++b) {
    const glm::vec2 p = Along((b + 0.5f) / kBulbs);
    shapes.push_back(Shape::Rect({p.x, p.y - 0.06f}, {0.012f, 0.12f}, wire));
    shapes.push_back(Shape::Ellipse({p.x, p.y - 0.22f}, {0.011f, 0.12f}, Dim(kBulbColours[b % 4])));
  }
  return MakeSprite(std::move(shapes), "lights off");
}

SpritePtr Lit() {
  std::vector<Shape> shapes;
  for (int b = 0; b < kBulbs; ++b) {
    const glm::vec2 p = Along((b + 0.5f) / kBulbs);
    const Color c = kBulbColours[b % 4];
    shapes.push_back(Shape::Ellipse({p.x, p.y - 0.22f}, {0.03f, 0.3f}, c.WithAlpha(0.25f)));
    shapes.push_back(Shape::Ellipse({p.x, p.y - 0.22f}, {0.011f, 0.12f}, c));
    shapes.push_back(Shape::Ellipse({p.x - 0.003f, p.y - 0.18f}, {0.003f, 0.035f}, Color{1.f, 1.f, 1.f, 0.8f}));
  }
  return MakeSprite(std::move(shapes), "lights on");
}

// The menu's lighter string, drawn lit or unlit and never both: a coarser wire, bulbs without
// their glow, so that the menu costs little more to draw than it did without it.
SpritePtr MenuString(bool lit) {
  std::vector<Shape> shapes;
  const Color wire{0.10f, 0.32f, 0.16f, 1.f};
  constexpr int kSteps = 24;
  for (int i = 0; i < kSteps; ++i)
    shapes.push_back(Shape::Line(Along(i / float(kSteps)), Along((i + 1) / float(kSteps)), 0.012f, wire));
  for (int b = 0; b < kBulbs; ++b) {
    const glm::vec2 p = Along((b + 0.5f) / kBulbs);
    const Color c = kBulbColours[b % 4];
    shapes.push_back(Shape::Ellipse({p.x, p.y - 0.2f}, {0.011f, 0.13f}, lit ? c : Dim(c)));
  }
  return MakeSprite(std::move(shapes), lit ? "menu lights on" : "menu lights off");
}

// The menu's string: hidden until the date says it is the season, then the bulbs blink at the
// gameplay string's pace.
class MenuLights : public Component {
 public:
  GameObject* string = nullptr;
  UIImage* unlit = nullptr;
  UIImage* lit = nullptr;

  void Start() override {
    if (string) string->SetActive(false);
    if (ServerTimeHandler* time = ServerTimeHandler::Instance)
      time->GetServerTime([this](const CalendarTime& date) {
        if (string) string->SetActive(ChristmasLights::IsFestiveSeason(date));
      });
  }
  void Update() override {
    if (!lit || !string || !string->activeSelf()) return;
    const bool on = std::fmod(Time::unscaledTime(), 2.0 * kBlink) < kBlink;
    if (on == lit->enabled()) return;
    lit->SetEnabled(on);
    if (unlit) unlit->SetEnabled(!on);
  }

 private:
  static constexpr double kBlink = 0.25;  // ChristmasLights::delayAnimationValue
};
}  // namespace

void BuildMenuLights(GameObject& view) {
  using namespace views;
  GameObject& string = Node(view, "Menu Lights", kTop, {0.f, 24.f}, {570.f, 56.f});
  UIImage& unlit = string.AddComponent<UIImage>(MenuString(false));
  UIImage& lit = Node(string, "Lit", kCentre, {0.f, 0.f}, {570.f, 56.f}).AddComponent<UIImage>(MenuString(true));
  unlit.SetEnabled(false);
  auto& lights = view.AddComponent<MenuLights>();
  lights.string = &string;
  lights.unlit = &unlit;
  lights.lit = &lit;
}

void BuildSeasonalLights(Scene& scene) {
  GameObject& root = scene.CreateObject("Christmas Lights");
  root.transform().SetPosition({0.f, Playfield::kTopWall - 0.03f - kHookY * kHeight, 0.f});
  GameObject& off = scene.CreateObject("Lights Off");
  off.transform().SetParent(&root.transform(), false);
  auto& unlit = off.AddComponent<SpriteRenderer>(Unlit(), glm::vec2{kWidth, kHeight});
  unlit.sortingOrder = DrawOrder::kLines + 1;
  GameObject& on = scene.CreateObject("Lights On");
  on.transform().SetParent(&off.transform(), false);
  auto& lit = on.AddComponent<SpriteRenderer>(Lit(), glm::vec2{kWidth, kHeight});
  lit.sortingOrder = DrawOrder::kLines + 2;
  auto& lights = root.AddComponent<ChristmasLights>();
  lights.christmasLightsOff = &off;
  lights.christmasLightsOn = &lit;
  // Hidden until the date says it is the season.
  off.SetActive(false);
}

}  // namespace zuno::app
