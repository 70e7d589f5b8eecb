/*
 * Draws the interface's icons, flags, backdrop and logo mark from vector shapes, assembles the
 * title logo from canvas nodes, and holds the palette the screens are painted with. The pictures
 * are built together on the first UiArt::Get() and shared from then on. Shapes lie in a square
 * about one unit wide, centred on the origin with y up, whereas BuildLogo places its nodes in
 * canvas pixels with y down. A later shape in a list is painted over the earlier ones, so the
 * order of a list matters. The palette is one static object that the header's references point
 * into, and loading or resetting changes its values in place.
 */
#include "app/UiArt.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/views/Widgets.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/platform/BoundedRead.h"
#include "engine/ui/UILabel.h"

namespace zuno::app {
namespace {

// Positive angles turn counter-clockwise, as y points up in a sprite: (0, 0.34) turned by pi/2
// lands on (-0.34, 0).
glm::vec2 Rotate(glm::vec2 p, float a) {
  return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// A quad of the given size centred on `c`, turned by `a` radians.
Shape TurnedRect(glm::vec2 c, glm::vec2 size, float a, Color color = Color::White()) {
  const glm::vec2 h = size * 0.5f;
  // The corners are turned about the origin before `c` is added, so the quad spins about its own
  // centre and `c` stays put. They run in order round the outline; swapping two neighbours would
  // make the polygon cross itself.
  return Shape::Polygon(
      {c + Rotate({-h.x, -h.y}, a), c + Rotate({h.x, -h.y}, a), c + Rotate({h.x, h.y}, a), c + Rotate({-h.x, h.y}, a)},
      color);
}

// An open arc as a chain of short lines.
void Arc(std::vector<Shape>& out, glm::vec2 c, float r, float from, float to, float width) {
  // Ten segments whatever the sweep: the speaker's waves (1.8 rad) bend about 10 degrees at each
  // joint, the power ring (about 5.04 rad) about 29.
  const int steps = 10;
  for (int i = 0; i < steps; ++i) {
    // Angles are measured from the positive x axis. Each segment starts at the angle where the one
    // before ended, so the chain has no gaps, and the last one ends at `to`.
    const float a0 = from + (to - from) * static_cast<float>(i) / steps;
    const float a1 = from + (to - from) * static_cast<float>(i + 1) / steps;
    out.push_back(Shape::Line(c + r * glm::vec2(std::cos(a0), std::sin(a0)),
                              c + r * glm::vec2(std::cos(a1), std::sin(a1)), width));
  }
}

// The box and the cone alone. Build() takes a fresh copy for each of the two sound icons and adds
// the waves to one and the cross to the other.
std::vector<Shape> Speaker() {
  return {Shape::Rect({-0.27f, 0.f}, {0.16f, 0.26f}),
          Shape::Polygon({{-0.2f, -0.13f}, {0.02f, -0.32f}, {0.02f, 0.32f}, {-0.2f, 0.13f}})};
}

SpritePtr Gradient(Color top, Color bottom) {
  return MakeSprite({Shape::Gradient({0.f, 0.f}, {1.f, 1.f}, top, bottom)}, "backdrop");
}

// A brick struck at its corner by a ball that flies off up and to the right.
SpritePtr LogoMark() {
  const Color brick{1.f, 0.5f, 0.16f, 1.f}, lip{0.72f, 0.27f, 0.08f, 1.f}, ball = Color::White();
  // The lip has the brick's size but sits 0.04 lower, and the brick is painted over it, so only a
  // strip 0.04 high shows along the bottom.
  std::vector<Shape> s{
      Shape::RoundedRect({-0.13f, -0.2f}, {0.6f, 0.44f}, 0.09f, lip),
      Shape::RoundedRect({-0.13f, -0.16f}, {0.6f, 0.44f}, 0.09f, brick),
      // The bevel: light along the top, the face below it.
      Shape::RoundedRect({-0.13f, -0.03f}, {0.52f, 0.12f}, 0.05f, Color{1.f, 1.f, 1.f, 0.28f}),
      // Sparks where the ball left the corner.
      Shape::Line({0.2f, 0.1f}, {0.27f, 0.05f}, 0.035f, Color{1.f, 0.86f, 0.3f, 1.f}),
      Shape::Line({0.14f, 0.13f}, {0.16f, 0.2f}, 0.035f, Color{1.f, 0.86f, 0.3f, 1.f}),
      // The trail, then the ball with its shine.
      Shape::Circle({0.1f, 0.17f}, 0.03f, ball.WithAlpha(0.3f)),
      Shape::Circle({0.18f, 0.25f}, 0.045f, ball.WithAlpha(0.55f)),
      Shape::Circle({0.3f, 0.34f}, 0.13f, Color{0.2f, 0.12f, 0.35f, 0.5f}),
      Shape::Circle({0.29f, 0.35f}, 0.12f, ball),
      Shape::Circle({0.25f, 0.39f}, 0.035f, Color{0.85f, 0.9f, 1.f, 1.f}),
  };
  return MakeSprite(std::move(s), "logo mark");
}

// The program's icon tile: a rounded night-blue square, lighter towards its top.
SpritePtr IconTile() {
  // The lighter face is smaller than the dark base and raised by 0.02, which leaves a rim of 0.01
  // at the top, 0.02 at the sides and 0.05 at the bottom, like a lip. The last shape is a faint
  // sheen over the upper half.
  return MakeSprite({Shape::RoundedRect({0.f, 0.f}, {0.94f, 0.94f}, 0.2f, Color{0.09f, 0.08f, 0.22f, 1.f}),
                     Shape::RoundedRect({0.f, 0.02f}, {0.9f, 0.88f}, 0.18f, Color{0.2f, 0.16f, 0.44f, 1.f}),
                     Shape::RoundedRect({0.f, 0.19f}, {0.78f, 0.42f}, 0.16f, Color{1.f, 1.f, 1.f, 0.07f})},
                    "icon tile");
}

UiArt Build() {
  UiArt a;
  const float pi = glm::pi<float>();
  a.pause = MakeSprite({Shape::RoundedRect({-0.13f, 0.f}, {0.15f, 0.52f}, 0.05f),
                        Shape::RoundedRect({0.13f, 0.f}, {0.15f, 0.52f}, 0.05f)},
                       "pause");
  a.play = MakeSprite({Shape::Triangle({-0.2f, 0.3f}, {0.32f, 0.f}, {-0.2f, -0.3f})}, "play");
  a.fastForward = MakeSprite({Shape::Triangle({-0.36f, 0.26f}, {0.f, 0.f}, {-0.36f, -0.26f}),
                              Shape::Triangle({0.f, 0.26f}, {0.36f, 0.f}, {0.f, -0.26f})},
                             "fast forward");
  a.recall = MakeSprite(
      {Shape::Line({0.f, 0.34f}, {0.f, -0.06f}, 0.12f), Shape::Triangle({-0.2f, -0.02f}, {0.2f, -0.02f}, {0.f, -0.24f}),
       Shape::RoundedRect({0.f, -0.34f}, {0.56f, 0.08f}, 0.04f)},
      "recall");
  {
    // Eight square teeth, one every 45 degrees. Each is moved out to 0.34 and turned by the same
    // angle, so its inner side always faces the hub; it reaches from 0.27 to 0.41 from the centre.
    std::vector<Shape> g{Shape::Ring({0.f, 0.f}, 0.23f, 0.17f)};
    for (int i = 0; i < 8; ++i)
      g.push_back(TurnedRect(Rotate({0.f, 0.34f}, pi * 0.25f * i), {0.14f, 0.14f}, pi * 0.25f * i));
    a.gear = MakeSprite(std::move(g), "gear");
  }
  // The short bar near the top is shifted left by 0.04, so it sticks out of the stem mainly on
  // that side, as the serif of a printed "i"; the bar at the foot is centred.
  a.info = MakeSprite({Shape::Circle({0.f, 0.26f}, 0.075f), Shape::RoundedRect({0.f, -0.08f}, {0.13f, 0.4f}, 0.05f),
                       Shape::Rect({-0.04f, 0.1f}, {0.2f, 0.05f}), Shape::Rect({0.f, -0.26f}, {0.26f, 0.05f})},
                      "info");
  {
    std::vector<Shape> on = Speaker();
    // Both waves are centred on the mouth of the cone at x = 0.02 and open about 52 degrees to
    // either side of the x axis.
    Arc(on, {0.02f, 0.f}, 0.16f, -0.9f, 0.9f, 0.06f);
    Arc(on, {0.02f, 0.f}, 0.29f, -0.9f, 0.9f, 0.06f);
    a.soundOn = MakeSprite(std::move(on), "sound on");
    std::vector<Shape> off = Speaker();
    off.push_back(Shape::Line({0.12f, -0.13f}, {0.36f, 0.13f}, 0.07f));
    off.push_back(Shape::Line({0.12f, 0.13f}, {0.36f, -0.13f}, 0.07f));
    a.soundOff = MakeSprite(std::move(off), "sound off");
  }
  // The walls reach up to y = 0.03 and the roof starts at 0.02: the small overlap keeps a seam
  // from showing between them.
  a.home = MakeSprite(
      {Shape::Triangle({-0.36f, 0.02f}, {0.f, 0.36f}, {0.36f, 0.02f}), Shape::Rect({0.f, -0.15f}, {0.48f, 0.36f})},
      "home");
  a.back =
      MakeSprite({Shape::Line({-0.26f, 0.f}, {0.3f, 0.f}, 0.11f), Shape::Line({-0.28f, 0.02f}, {-0.04f, 0.26f}, 0.11f),
                  Shape::Line({-0.28f, -0.02f}, {-0.04f, -0.26f}, 0.11f)},
                 "back");
  a.video = MakeSprite({Shape::RoundedRect({-0.08f, 0.f}, {0.5f, 0.4f}, 0.08f),
                        Shape::Triangle({0.14f, 0.f}, {0.38f, 0.18f}, {0.38f, -0.18f})},
                       "video");
  a.crown = MakeSprite({Shape::Polygon({{-0.36f, -0.22f},
                                        {-0.36f, 0.2f},
                                        {-0.18f, 0.02f},
                                        {0.f, 0.3f},
                                        {0.18f, 0.02f},
                                        {0.36f, 0.2f},
                                        {0.36f, -0.22f}}),
                        Shape::Rect({0.f, -0.3f}, {0.72f, 0.1f})},
                       "crown");

  {
    // The ring open at the top, with the bar through the gap.
    std::vector<Shape> p;
    // The arc starts 0.62 rad past the top and ends 0.62 rad short of it after going round,
    // leaving a gap of 1.24 rad (about 71 degrees) centred on the top. The bar spans y from -0.05
    // to 0.29, through the ring's line at 0.24.
    Arc(p, {0.f, -0.03f}, 0.27f, pi * 0.5f + 0.62f, pi * 2.5f - 0.62f, 0.1f);
    p.push_back(Shape::RoundedRect({0.f, 0.12f}, {0.1f, 0.34f}, 0.05f));
    a.power = MakeSprite(std::move(p), "power");
  }

  // Flags, 3:2 inside the unit square.
  const float w = 0.9f, h = 0.6f;
  const Color white = Color::White();
  // Makes a new outline for each flag. It goes last in the list, so the bands don't cover it, and
  // it gives dark flags a visible edge on a dark screen.
  auto outline = [&] { return Shape::RectOutline({0.f, 0.f}, {w, h}, 0.03f, Color{1.f, 1.f, 1.f, 0.85f}); };
  {
    const Color blue{0.05f, 0.16f, 0.45f, 1.f}, red{0.8f, 0.1f, 0.18f, 1.f};
    const glm::vec2 tl{-w / 2, h / 2}, tr{w / 2, h / 2}, bl{-w / 2, -h / 2}, br{w / 2, -h / 2};
    // Painted from the back: the diagonals first, then the upright cross over them. Each red
    // stroke lies on a wider white one, so the white left over is the border: (0.18 - 0.1) / 2 =
    // 0.04 on either side of the cross, and (0.12 - 0.04) / 2 = 0.04 on the diagonals.
    a.flagEN =
        MakeSprite({Shape::Rect({0.f, 0.f}, {w, h}, blue), Shape::Line(tl, br, 0.12f, white),
                    Shape::Line(bl, tr, 0.12f, white), Shape::Line(tl, br, 0.04f, red), Shape::Line(bl, tr, 0.04f, red),
                    Shape::Rect({0.f, 0.f}, {w, 0.18f}, white), Shape::Rect({0.f, 0.f}, {0.18f, h}, white),
                    Shape::Rect({0.f, 0.f}, {w, 0.1f}, red), Shape::Rect({0.f, 0.f}, {0.1f, h}, red), outline()},
                   "flag EN");
  }
  // The yellow band covers the middle half of a red field: 0.3 of the 0.6 height, with 0.15 of red
  // left above and below.
  a.flagES = MakeSprite({Shape::Rect({0.f, 0.f}, {w, h}, Color{0.78f, 0.07f, 0.12f, 1.f}),
                         Shape::Rect({0.f, 0.f}, {w, h * 0.5f}, Color{1.f, 0.77f, 0.f, 1.f}), outline()},
                        "flag ES");
  // Three bands of h / 3 = 0.2, centred at y = 0.2, 0 and -0.2, so they meet without a gap; y is
  // up, so the first is the top one.
  a.flagDE = MakeSprite({Shape::Rect({0.f, h / 3.f}, {w, h / 3.f}, Color{0.05f, 0.05f, 0.05f, 1.f}),
                         Shape::Rect({0.f, 0.f}, {w, h / 3.f}, Color{0.87f, 0.f, 0.f, 1.f}),
                         Shape::Rect({0.f, -h / 3.f}, {w, h / 3.f}, Color{1.f, 0.81f, 0.f, 1.f}), outline()},
                        "flag DE");
  a.flagFR = MakeSprite({Shape::Rect({-w / 3.f, 0.f}, {w / 3.f, h}, Color{0.f, 0.14f, 0.58f, 1.f}),
                         Shape::Rect({0.f, 0.f}, {w / 3.f, h}, white),
                         Shape::Rect({w / 3.f, 0.f}, {w / 3.f, h}, Color{0.93f, 0.16f, 0.22f, 1.f}), outline()},
                        "flag FR");
  a.backdrop = Gradient(Color{0.16f, 0.13f, 0.36f, 1.f}, Color{0.05f, 0.07f, 0.16f, 1.f});
  a.logoMark = LogoMark();
  a.iconTile = IconTile();
  return a;
}

}  // namespace

GameObject& BuildLogo(GameObject& parent, glm::vec2 anchor, glm::vec2 offset, float scale) {
  using namespace views;
  namespace pal = uipalette;
  GameObject& root = Node(parent, "Logo", anchor, offset, {520.f, 300.f});
  root.AddComponent<Logotype>();
  // The tilt and the scale are set on the root alone, so the word, the ribbon and the mark turn
  // and grow as one piece.
  root.transform().SetLocalRotationZ(-4.f);
  root.transform().SetLocalScale({scale, scale, 1.f});
  const glm::vec2 word{0.f, -36.f}, box{500.f, 190.f};
  constexpr float kSize = 146.f;
  const Color depth = pal::GoldLip;
  // The letters stand on a solid block of their darker gold, as the buttons on their lips: one more texture than
  // the face, the same one tinted, so the menu draws no more than it did with a plain title.
  Text(root, "Logo Depth", kCentre, word + glm::vec2{2.f, 9.f}, box, kSize, depth, true).SetText("ZUNO");
  Text(root, "Logo Face", kCentre, word, box, kSize, pal::Gold, true).SetText("ZUNO");
  // "BRICKS" on a raised ribbon, the mark riding on its right end.
  const glm::vec2 ribbon{-18.f, 92.f};
  // A corner radius of 33 is half the height of 66, which makes the ends of the ribbon full half
  // circles. The shadow is the same shape 8 pixels lower.
  Box(root, "Ribbon Shadow", kCentre, ribbon + glm::vec2{0.f, 8.f}, {296.f, 66.f}, pal::PurpleLip, 33.f);
  Box(root, "Ribbon", kCentre, ribbon, {296.f, 66.f}, pal::Purple, 33.f);
  Box(root, "Ribbon Shine", kCentre, ribbon + glm::vec2{0.f, -17.f}, {264.f, 18.f}, Color{1.f, 1.f, 1.f, 0.16f}, 9.f);
  Text(root, "Logo Subtitle", kCentre, ribbon, {260.f, 80.f}, 48.f, pal::Text, true).SetText("BRICKS");
  // The ribbon ends at x = -18 + 148 = 130 and the mark, 118 wide and centred at 178, begins at
  // 119, so it overlaps the end by 11 pixels.
  Icon(root, "Logo Mark", UiArt::Get().logoMark, ribbon + glm::vec2{196.f, -14.f}, 118.f);
  return root;
}

const UiArt& UiArt::Get() {
  // A function-local static: built on the first call, when the code that makes sprites is needed
  // anyway, and only once even if several threads ask together.
  static const UiArt art = Build();
  return art;
}

namespace uipalette {
namespace {

// Maps the keys of colours.json to the fields they set. Names are compared exactly, case included.
// A field added to Colours needs a row here too, or the file can't set it and its name is logged
// as unknown.
constexpr std::pair<std::string_view, Color Colours::*> kNamed[] = {
    {"Panel", &Colours::Panel},       {"PanelEdge", &Colours::PanelEdge},
    {"Row", &Colours::Row},           {"Shadow", &Colours::Shadow},
    {"Veil", &Colours::Veil},         {"Text", &Colours::Text},
    {"Muted", &Colours::Muted},       {"Dark", &Colours::Dark},
    {"Gold", &Colours::Gold},         {"GoldLip", &Colours::GoldLip},
    {"Green", &Colours::Green},       {"GreenLip", &Colours::GreenLip},
    {"Blue", &Colours::Blue},         {"BlueLip", &Colours::BlueLip},
    {"Purple", &Colours::Purple},     {"PurpleLip", &Colours::PurpleLip},
    {"Red", &Colours::Red},           {"RedLip", &Colours::RedLip},
    {"RedText", &Colours::RedText},   {"Slate", &Colours::Slate},
    {"SlateLip", &Colours::SlateLip}, {"Night", &Colours::Night},
};

}  // namespace

// A score of colours.
constexpr size_t kMaxColoursBytes = size_t{64} << 10;

// The static lives inside the function so that it is constructed on first use. The header's inline
// references are bound during static initialisation, in an order that can't be relied on between
// source files, and a plain global might not exist yet by then.
Colours& Mutable() {
  static Colours colours;
  return colours;
}

// Assigns into the existing object instead of replacing it, so the references bound to its fields
// stay valid and show the built-in values.
void Reset() { Mutable() = Colours{}; }

void UsePackaged() {
  // Without this a colour set by an earlier load would survive after its name was removed from the
  // file, since Load touches only the names it finds.
  Reset();
  Load(Application::streamingAssetsPath() / "colours.json");
}

int Load(const std::filesystem::path& file) {
  std::error_code ec;
  // The error code overload doesn't throw; a path that can't be examined counts as a missing file,
  // without a log line.
  if (!std::filesystem::exists(file, ec)) return 0;
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(file, kMaxColoursBytes, &why);
  // With exceptions switched off, broken JSON gives a discarded value and a failed read gives
  // null. Neither is an object, so the check below catches both, and `why` is filled in only for
  // the read.
  const nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!doc.is_object()) {
    Log::Warning("Colours: " + file.string() + " is not a JSON object" + (why.empty() ? "" : ": " + why));
    return 0;
  }
  int set = 0;
  for (const auto& item : doc.items()) {
    const std::string& name = item.key();
    const nlohmann::json& value = item.value();
    const auto* named =
        std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& n) { return n.first == name; });
    // The type is checked first because get<std::string>() throws on a number or any other
    // non-string value.
    const std::optional<Color> colour = value.is_string() ? Color::FromHex(value.get<std::string>()) : std::nullopt;
    if (named == std::end(kNamed) || !colour) {
      Log::Warning("Colours: " + file.string() + ": \"" + name +
                   "\" is not a colour of the screens or not #RRGGBB[AA]");
      // One bad entry costs only itself: the others still apply, and the returned count leaves it
      // out.
      continue;
    }
    Mutable().*(named->second) = *colour;
    ++set;
  }
  return set;
}

}  // namespace uipalette

}  // namespace zuno::app
