/*
 * Composes the game's sprites from circles, rectangles, lines and polygons laid out about the
 * origin in a unit square. Small helpers turn a few numbers into star outlines, arrow heads and
 * framed icons, and Build puts their shapes into sprites and fills one GameArt with them. Within a
 * sprite the order of shapes matters, since later ones lie over earlier ones. Callers reach the
 * result through GameArt::Get, which runs Build on its first call and hands out that same object
 * from then on.
 */
#include "app/Art.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/render/Sprite.h"

namespace zuno::app {
namespace {

// Walks counter-clockwise round the origin in steps of pi / spikes, switching between the outer
// and inner radius, so a star of 5 spikes gives 10 points 36 degrees apart. The default rotation
// puts the first spike straight up. With 0 spikes the loop does not run, so the division is not
// reached and the list is empty.
std::vector<glm::vec2> StarPoints(int spikes, float outer, float inner, float rotation = glm::half_pi<float>()) {
  std::vector<glm::vec2> pts;
  for (int i = 0; i < spikes * 2; ++i) {
    const float r = (i % 2 == 0) ? outer : inner;
    const float a = rotation + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(spikes);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

// The tip is exact and the base lies size behind it, 1.4 * size wide. dir must have unit length,
// since it scales both measures; n is dir turned a quarter left. For tip (0, 0.34), dir (0, 1) and
// size 0.18 the base corners are (-0.126, 0.16) and (0.126, 0.16), which meets the end of the
// spring icon's shaft at y 0.16.
Shape Arrow(glm::vec2 tip, glm::vec2 dir, float size, Color c) {
  const glm::vec2 n{-dir.y, dir.x};
  return Shape::Triangle(tip, tip - dir * size + n * size * 0.7f, tip - dir * size - n * size * 0.7f, c);
}

// Puts a faint disc and a ring of the same colour first, then the symbol's shapes, so that the
// symbol is drawn on top. The symbol is taken by value because its shapes are moved out of it.
SpritePtr AbilityIcon(Color background, std::vector<Shape> symbol) {
  std::vector<Shape> shapes{Shape::Circle({0.f, 0.f}, 0.5f, background.WithAlpha(0.28f)),
                            Shape::Ring({0.f, 0.f}, 0.47f, 0.06f, background)};
  for (auto& s : symbol) shapes.push_back(std::move(s));
  return MakeSprite(std::move(shapes));
}

GameArt Build() {
  GameArt a;
  const Color white = Color::White();
  a.plain = MakeSprite({Shape::Rect({0.f, 0.f}, {1.f, 1.f})}, "plain");
  a.disc = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f)}, "disc");
  // Bricks are tinted by their points' colour: a face in the full colour over a darker lip at
  // the bottom and sides, so each reads as a raised block.
  const Color lip{0.7f, 0.7f, 0.72f, 1.f};
  // The face spans y -0.385 to 0.475 and x -0.44 to 0.44, which leaves 0.115 of lip at the bottom,
  // 0.06 at either side and 0.025 at the top.
  a.brickSquare = MakeSprite({Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.12f, lip),
                              Shape::RoundedRect({0.f, 0.045f}, {0.88f, 0.86f}, 0.09f)},
                             "brick");
  a.bricks[0] = a.brickSquare;
  const glm::vec2 tl{-0.5f, 0.5f}, tr{0.5f, 0.5f}, br{0.5f, -0.5f}, bl{-0.5f, -0.5f};
  // The face of a triangle: the triangle drawn smaller about its centroid, lifted a little.
  auto triangle = [&](glm::vec2 p, glm::vec2 q, glm::vec2 r, const char* name) {
    // Scaling about the centroid keeps the rim even along the three edges before the lift makes
    // the lower part thicker. For the NW brick the centroid is (-0.167, 0.167), so its corner
    // (-0.5, 0.5) moves to about (-0.447, 0.477), still inside the full triangle.
    const glm::vec2 c = (p + q + r) / 3.f, lift{0.f, 0.03f};
    auto in = [&](glm::vec2 v, float k) { return c + (v - c) * k + lift; };
    return MakeSprite({Shape::Triangle(p, q, r, lip), Shape::Triangle(in(p, 0.84f), in(q, 0.84f), in(r, 0.84f))}, name);
  };
  // Each triangle is the half of the square that holds the corner it is named for and leaves out
  // the opposite one: NW has no bottom right corner. The slots are looked up by brick type, so
  // their order must follow that type's values.
  a.bricks[1] = triangle(tl, tr, bl, "brick NW");
  a.bricks[2] = triangle(tl, tr, br, "brick NE");
  a.bricks[3] = triangle(tr, br, bl, "brick SE");
  a.bricks[4] = triangle(tl, br, bl, "brick SW");

  a.bonusBall = MakeSprite(
      {Shape::Ring({0.f, 0.f}, 0.46f, 0.09f, palette::Bonus), Shape::Circle({0.f, 0.f}, 0.2f, white)}, "bonus ball");
  // Both stars start from the same rotation, so the pale inner one's spikes line up with the gold
  // ones.
  a.star = MakeSprite({Shape::Polygon(StarPoints(5, 0.5f, 0.22f), palette::Gold),
                       Shape::Polygon(StarPoints(5, 0.26f, 0.12f), Color{1.f, 0.96f, 0.7f, 1.f})},
                      "star");

  // The bounce colour is used again below for the ball sprite, which keeps that ball matched to
  // its icon.
  const Color split{0.25f, 0.85f, 1.f, 1.f}, bounce{0.35f, 0.95f, 0.4f, 1.f}, spring{1.f, 0.62f, 0.15f, 1.f},
      laser{1.f, 0.3f, 0.35f, 1.f}, mine{0.75f, 0.75f, 0.8f, 1.f};
  // Split: one path forking into two balls.
  a.abilities[0] =
      AbilityIcon(split, {Shape::Line({0.f, -0.3f}, {0.f, -0.02f}, 0.08f, white),
                          Shape::Line({0.f, -0.02f}, {-0.2f, 0.2f}, 0.08f, white),
                          Shape::Line({0.f, -0.02f}, {0.2f, 0.2f}, 0.08f, white),
                          Shape::Circle({-0.22f, 0.23f}, 0.09f, white), Shape::Circle({0.22f, 0.23f}, 0.09f, white)});
  // Bounce: a ball over a floor with its rebound arc.
  a.abilities[1] = AbilityIcon(
      bounce, {Shape::Line({-0.3f, -0.25f}, {0.3f, -0.25f}, 0.07f, white),
               Shape::Line({-0.28f, 0.2f}, {-0.08f, -0.18f}, 0.06f, white),
               Shape::Line({-0.08f, -0.18f}, {0.14f, 0.12f}, 0.06f, white), Shape::Circle({0.2f, 0.18f}, 0.1f, white)});
  // Spring: a coil under an upward arrow.
  a.abilities[2] = AbilityIcon(
      spring,
      {Shape::Line({-0.2f, -0.3f}, {0.2f, -0.2f}, 0.06f, white),
       Shape::Line({0.2f, -0.2f}, {-0.2f, -0.1f}, 0.06f, white), Shape::Line({-0.2f, -0.1f}, {0.2f, 0.f}, 0.06f, white),
       Shape::Line({0.f, 0.f}, {0.f, 0.16f}, 0.07f, white), Arrow({0.f, 0.34f}, {0.f, 1.f}, 0.18f, white)});
  // Lasers: a beam with arrow heads along it.
  a.abilities[3] = AbilityIcon(
      laser, {Shape::Line({0.f, -0.2f}, {0.f, 0.2f}, 0.1f, white), Arrow({0.f, 0.36f}, {0.f, 1.f}, 0.15f, white),
              Arrow({0.f, -0.36f}, {0.f, -1.f}, 0.15f, white)});
  // The previous icon's design laid on its side: the shaft ends at x 0.2 and the arrow bases sit
  // at 0.21, with the tips at 0.36.
  a.abilities[4] = AbilityIcon(Color{0.85f, 0.35f, 1.f, 1.f}, {Shape::Line({-0.2f, 0.f}, {0.2f, 0.f}, 0.1f, white),
                                                               Arrow({0.36f, 0.f}, {1.f, 0.f}, 0.15f, white),
                                                               Arrow({-0.36f, 0.f}, {-1.f, 0.f}, 0.15f, white)});
  // Mine: a spiked dark ball with a red light.
  a.abilities[5] = AbilityIcon(mine, {Shape::Polygon(StarPoints(8, 0.36f, 0.24f, 0.f), Color{0.2f, 0.2f, 0.24f, 1.f}),
                                      Shape::Circle({0.f, 0.f}, 0.2f, Color{0.32f, 0.32f, 0.38f, 1.f}),
                                      Shape::Circle({0.f, 0.f}, 0.08f, palette::Danger)});

  // A see-through strip of full width under an opaque core 0.35 wide. Both run the full height, so
  // stretching the sprite along y keeps them together.
  a.beam = MakeSprite(
      {Shape::Rect({0.f, 0.f}, {1.f, 1.f}, Color{1.f, 1.f, 1.f, 0.35f}), Shape::Rect({0.f, 0.f}, {0.35f, 1.f}, white)},
      "beam");
  a.ball = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f, white)}, "ball");
  a.ballBounce =
      MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f, bounce), Shape::Circle({0.f, 0.f}, 0.3f, white)}, "ball bounce");
  a.aimDot = MakeSprite({Shape::Circle({0.f, 0.f}, 0.5f, Color{1.f, 1.f, 1.f, 0.75f})}, "aim dot");
  a.triesIcon = MakeSprite({Shape::Circle({0.f, 0.1f}, 0.34f, palette::Bonus), Shape::Circle({0.f, 0.1f}, 0.16f, white),
                            Shape::Rect({0.f, -0.38f}, {0.6f, 0.1f}, palette::Bonus)},
                           "tries");
  a.starIcon = a.star;
  std::vector<Shape> glow;
  // Eight faint rectangles share the bottom edge at -0.5 and shrink from height 1 to 0.16 in steps
  // of 0.12. One layer covers the top and all eight overlap at the bottom, where ordinary alpha
  // blending builds 0.09 up to about 0.53 (1 - 0.91^8).
  for (int i = 0; i < 8; ++i) {
    const float h = 1.f - static_cast<float>(i) * 0.12f;
    glow.push_back(Shape::Rect({0.f, -0.5f + h * 0.5f}, {1.f, h}, Color{1.f, 1.f, 1.f, 0.09f}));
  }
  a.dangerGlow = MakeSprite(std::move(glow), "danger glow");
  return a;
}

}  // namespace

// A function-local static is initialised once, even if several threads make the first call
// together. The reference stays valid until static objects are destroyed at exit.
const GameArt& GameArt::Get() {
  static const GameArt art = Build();
  return art;
}

}  // namespace zuno::app
