/*
 * Builds the board square and the balls in code, as object trees whose components are wired
 * together by raw pointers. MakeSquare makes the LevelSquare first, then hangs five brick shapes,
 * the pickups and a "+1" text under it, with links running both ways between the square and its
 * bricks and pickups. The balls share one template, and MakeMainBall extends its result with an
 * aim guide, a tutorial marker and a count label. Component addresses are kept while further
 * components are still being added, so AddComponent must not move those already made.
 */
#include "app/Prefabs.h"

#include <string>

#include "app/Art.h"
#include "app/Layout.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/balls/Ball.h"
#include "game/balls/MainBall.h"
#include "game/balls/SplitBall.h"
#include "game/board/Ability.h"
#include "game/board/BonusBall.h"
#include "game/board/Brick.h"
#include "game/board/LevelSquare.h"
#include "game/board/Star.h"
#include "game/presentation/SoundBank.h"

namespace zuno::app {
namespace {

// The index is the brick type throughout: the outline, art, label offset and slot in brickChildren
// follow this same order, so reordering one means reordering them all.
const char* kBrickNames[5] = {"Brick_SQUARE", "Brick_NW", "Brick_NE", "Brick_SE", "Brick_SW"};

// Each triangle is the square of side s with one corner left out, centred on the origin and listed
// clockwise. With s = 1, type 1 gives (-0.5, 0.5), (0.5, 0.5), (-0.5, -0.5): the right angle is at
// the top left and the bottom right is missing. Type 4 falls to the default.
std::vector<glm::vec2> TrianglePoints(int type, float s) {
  const float h = s * 0.5f;
  const glm::vec2 tl{-h, h}, tr{h, h}, br{h, -h}, bl{-h, -h};
  switch (type) {
    case 1: return {tl, tr, bl};
    case 2: return {tl, tr, br};
    case 3: return {tr, br, bl};
    default: return {tl, br, bl};
  }
}

// The type must be 0 to 4; it indexes fixed arrays here without a check.
GameObject& MakeBrick(Scene& scene, GameObject& square, LevelSquare& ls, int type) {
  const GameArt& art = GameArt::Get();
  GameObject& o = scene.CreateInactiveObject(kBrickNames[type], &square);
  o.SetTag("Brick");
  Brick& brick = o.AddComponent<Brick>();
  brick.parent = &ls;
  if (type == 0) {
    auto& box = o.AddComponent<BoxCollider2D>();
    box.SetSize({Layout::kBrickSize, Layout::kBrickSize});
    brick.boxCollider = &box;
  } else {
    auto& poly = o.AddComponent<PolygonCollider2D>();
    poly.SetPoints(TrianglePoints(type, Layout::kBrickSize));
    // Despite its name, boxCollider points to a polygon for types 1 to 4, so code using it must
    // not assume a box.
    brick.boxCollider = &poly;
  }
  GameObject& sprite = scene.CreateObject("Sprite", &o);
  auto& sr = sprite.AddComponent<SpriteRenderer>(art.bricks[static_cast<size_t>(type)],
                                                 glm::vec2(Layout::kBrickSize, Layout::kBrickSize));
  sr.sortingOrder = DrawOrder::kBrick;
  brick.spriteRenderer = &sr;
  // The number hangs under the picture, not directly under the brick, so it follows whatever moves
  // or scales the sprite.
  GameObject& label = scene.CreateObject("HP", &sprite);
  // Triangles carry their number towards the filled corner.
  const float shift = 0.13f;
  const glm::vec2 offsets[5] = {{0.f, 0.f}, {-shift, shift}, {shift, shift}, {shift, -shift}, {-shift, -shift}};
  label.transform().SetLocalPosition({offsets[type].x, offsets[type].y, 0.f});
  auto& text = label.AddComponent<TextRenderer>("1", type == 0 ? 0.34f : 0.26f);
  text.bold = true;
  text.sortingOrder = DrawOrder::kLabel;
  brick.lbl_hp = &text;
  ls.brickChildren[static_cast<size_t>(type)] = &brick;
  return o;
}

// A trigger reports overlap without a collision response, so a ball passes through a pickup
// instead of bouncing off it.
CircleCollider2D& AddTrigger(GameObject& o, float radius) {
  auto& c = o.AddComponent<CircleCollider2D>();
  c.SetRadius(radius);
  c.SetTrigger(true);
  return c;
}

// A pickup child of a square: its component, trigger area and picture.
template <typename Pickup>
Pickup& MakePickup(Scene& scene, GameObject& square, LevelSquare& ls, const char* name, const SpritePtr& sprite,
                   float spriteSize, float triggerRadius) {
  GameObject& o = scene.CreateInactiveObject(name, &square);
  auto& pickup = o.AddComponent<Pickup>();
  pickup.parent = &ls;
  pickup.circleCollider = &AddTrigger(o, triggerRadius);
  o.AddComponent<SpriteRenderer>(sprite, glm::vec2(spriteSize, spriteSize)).sortingOrder = DrawOrder::kPickup;
  return pickup;
}

}  // namespace

GameObject& MakeSquare(Scene& scene) {
  const GameArt& art = GameArt::Get();
  GameObject& square = scene.CreateInactiveObject("Square");
  square.transform().SetPosition({Layout::kOutsideX, 10.f, 0.f});
  auto& ls = square.AddComponent<LevelSquare>();
  for (int t = 0; t < 5; ++t) MakeBrick(scene, square, ls, t);

  ls.bonusChild = &MakePickup<BonusBall>(scene, square, ls, "BonusBall", art.bonusBall, 0.42f, 0.22f);
  ls.starChild = &MakePickup<Star>(scene, square, ls, "Star", art.star, 0.5f, 0.22f);

  // MakePickup puts the renderer on the pickup object itself. Here the icon and both beams are
  // children with renderers of their own, so that each can be tinted or swapped separately.
  GameObject& ability = scene.CreateInactiveObject("Ability", &square);
  auto& ab = ability.AddComponent<Ability>();
  ab.parent = &ls;
  ab.circleCollider = &AddTrigger(ability, 0.25f);
  for (size_t i = 0; i < 6; ++i) ab.spr_Abilities[i] = art.abilities[i];
  GameObject& icon = scene.CreateObject("Icon", &ability);
  auto& iconRenderer = icon.AddComponent<SpriteRenderer>(art.abilities[0], glm::vec2(0.56f, 0.56f));
  iconRenderer.sortingOrder = DrawOrder::kPickup;
  ab.spriteRenderer = &iconRenderer;
  // Beams across the whole board; hidden by a transparent tint until a laser fires.
  ab.visibleColor = Color{1.f, 0.35f, 0.4f, 1.f};
  // Same red, green and blue as visibleColor, so that going from one to the other changes opacity
  // alone.
  ab.invisibleColor = Color{1.f, 0.35f, 0.4f, 0.f};
  // Width, then height: index 0 is the vertical beam and index 1 the horizontal one, and
  // laserRenderers keeps that order.
  const glm::vec2 beamSizes[2] = {{0.3f, 16.f}, {8.f, 0.3f}};
  for (size_t i = 0; i < 2; ++i) {
    GameObject& beam = scene.CreateObject(i == 0 ? "BeamV" : "BeamH", &ability);
    auto& r = beam.AddComponent<SpriteRenderer>(art.beam, beamSizes[i]);
    r.sortingOrder = DrawOrder::kBeam;
    r.SetColor(ab.invisibleColor);
    ab.laserRenderers[i] = &r;
  }
  ls.abilityChild = &ab;

  // A sibling of the bonus ball rather than its child, so the text can still show once the bonus
  // ball is switched off.
  GameObject& plusOne = scene.CreateInactiveObject("PlusOne", &square);
  auto& plusText = plusOne.AddComponent<TextRenderer>("+1", 0.36f);
  plusText.bold = true;
  plusText.SetColor(palette::Bonus);
  plusText.sortingOrder = DrawOrder::kPickupLabel;
  ls.plusOneTextChild = &plusOne;
  ls.plusOneRenderer = &plusText;
  return square;
}

namespace {
// BallT must offer the pointer, sprite and position fields filled in below.
template <typename BallT>
GameObject& MakeAnyBall(Scene& scene, const std::string& name) {
  const GameArt& art = GameArt::Get();
  GameObject& o = scene.CreateInactiveObject(name);
  o.SetTag("Ball");
  o.SetLayer(Layout::kBallLayer);
  o.transform().SetPosition(Layout::kParkedPoint);
  auto& body = o.AddComponent<Rigidbody2D>();
  body.SetGravityScale(0.f);
  body.SetBullet(true);
  body.SetFixedRotation(true);
  body.SetMass(1.f);
  body.SetKeepSpeed(true);
  body.SetProjectile(true);  // flown by the engine's swept path, not Box2D
  auto& circle = o.AddComponent<CircleCollider2D>();
  circle.SetRadius(Layout::kBallRadius);
  // Full restitution and no friction: a bounce turns the ball without costing it speed.
  circle.SetRestitution(1.f);
  circle.SetFriction(0.f);
  auto& sr = o.AddComponent<SpriteRenderer>(art.ball, glm::vec2(2.f * Layout::kBallRadius));
  sr.sortingOrder = DrawOrder::kBall;
  auto& ball = o.AddComponent<BallT>();
  ball.rigidBody = &body;
  ball.spriteRenderer = &sr;
  ball.originalSprite = art.ball;
  ball.bounceSprite = art.ballBounce;
  ball.outsidePosition = Layout::kParkedPoint;
  // Two sources sit on one object and a lookup by type could not tell them apart, so the ball
  // keeps a pointer to each.
  auto& hit = o.AddComponent<AudioSource>();
  hit.SetClip(SoundBank::Hit());
  hit.SetVolume(0.55f);
  auto& death = o.AddComponent<AudioSource>();
  death.SetClip(SoundBank::BallDeath());
  ball.audioSource = &hit;
  ball.deathAudioSource = &death;
  return o;
}
}  // namespace

GameObject& MakeBall(Scene& scene) { return MakeAnyBall<Ball>(scene, "Ball"); }
GameObject& MakeSplitBall(Scene& scene) { return MakeAnyBall<SplitBall>(scene, "SplitBall"); }

GameObject& MakeMainBall(Scene& scene) {
  const GameArt& art = GameArt::Get();
  GameObject& o = MakeAnyBall<MainBall>(scene, "MainBall");
  // Overrides the parked point set by the template; outsidePosition still holds the parked point.
  o.transform().SetPosition(Layout::kLaunchPoint);
  auto* ball = o.GetComponent<MainBall>();

  // The aim guide turns with the ball: dots along its local x axis. They begin above the ball
  // count, so that a straight-up aim runs no dot under its digits.
  GameObject& aim = scene.CreateInactiveObject("AimLine", &o);
  // Dots shrink and fade outwards: the first is at x 0.63, size 0.085, alpha 1; the last (i = 13)
  // at x 4.27, size 0.046, alpha 0.35. Alpha would reach 0 at i = 20, so a longer guide needs a
  // gentler fade.
  for (int i = 0; i < 14; ++i) {
    GameObject& dot = scene.CreateObject("Dot", &aim);
    const float x = 0.63f + 0.28f * static_cast<float>(i);
    dot.transform().SetLocalPosition({x, 0.f, 0.f});
    const float size = 0.085f - 0.003f * static_cast<float>(i);
    auto& r = dot.AddComponent<SpriteRenderer>(art.aimDot, glm::vec2(size, size));
    r.SetAlpha(1.f - 0.05f * static_cast<float>(i));
    r.sortingOrder = DrawOrder::kBallTrail;
  }
  ball->aimLine = &aim;

  // What the how-to-play demonstration aims at: it sweeps across the upper board.
  GameObject& aimer = scene.CreateInactiveObject("Tutorial Aimer");
  aimer.transform().SetPosition({-2.f, 0.f, 0.f});
  auto& mark = aimer.AddComponent<SpriteRenderer>(art.aimDot, glm::vec2(0.32f, 0.32f));
  mark.SetColor(Color{1.f, 0.84f, 0.25f, 0.85f});
  mark.sortingOrder = DrawOrder::kBallLabel;
  ball->tutorialAimer = &aimer.transform();

  // Made without a parent, so the digits do not turn with the ball as the aim guide does; moving
  // the ball does not move them either.
  GameObject& label = scene.CreateInactiveObject("AmmoLabel");
  auto& text = label.AddComponent<TextRenderer>("x1", 0.3f);
  text.bold = true;
  text.sortingOrder = DrawOrder::kBallLabel;
  ball->lbl_ammo = &text;
  return o;
}

}  // namespace zuno::app
