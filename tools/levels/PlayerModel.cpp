#include "tools/levels/PlayerModel.h"

#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "game/core/Playfield.h"

namespace zuno::tools {
namespace {

constexpr float kFlattest = 10.f;  // degrees above the floor a person still aims at
constexpr float kPi = 3.14159265f;
// A brick stops a ball whose centre comes this close to the brick's centre, on either axis.
constexpr float kBlockHalf = 0.5f * Playfield::kCell - 0.04f + Playfield::kBallRadius;
// The ball's centre turns at this x on either wall.
constexpr float kWallX = Playfield::kHalfWidth - Playfield::kBallRadius;

bool SegmentHitsBox(glm::vec2 a, glm::vec2 b, glm::vec2 centre, float half) {
  float t0 = 0.f, t1 = 1.f;
  const glm::vec2 d = b - a;
  for (int axis = 0; axis < 2; ++axis) {
    const float lo = centre[axis] - half, hi = centre[axis] + half;
    if (std::fabs(d[axis]) < 1e-6f) {
      if (a[axis] < lo || a[axis] > hi) return false;
      continue;
    }
    float u0 = (lo - a[axis]) / d[axis], u1 = (hi - a[axis]) / d[axis];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    if (t0 > t1) return false;
  }
  return true;
}

// No brick but `target` stands between `a` and `b` (the last stretch, inside the target's own
// cell, is not looked at).
bool Clear(const Sight& sight, glm::vec2 a, glm::vec2 b, const SeenSquare* target) {
  for (const SeenSquare& s : sight.squares) {
    if (&s == target || s.type != SQUARE_TYPE::BRICK) continue;
    if (SegmentHitsBox(a, b, s.centre, kBlockHalf)) return false;
  }
  return true;
}

float Degrees(glm::vec2 from, glm::vec2 to) { return std::atan2(to.y - from.y, to.x - from.x) * 180.f / kPi; }

bool Reasonable(float degrees) { return degrees >= kFlattest && degrees <= 180.f - kFlattest; }

}  // namespace

std::vector<AimIdea> AimIdeas(const Sight& sight) {
  std::vector<AimIdea> ideas;
  const glm::vec2 from = sight.launch;
  auto add = [&](glm::vec2 to, AimIdea::Kind kind, float weight) {
    const float d = Degrees(from, to);
    if (Reasonable(d)) ideas.push_back({d, kind, weight});
  };
  for (const SeenSquare& s : sight.squares) {
    const bool brick = s.type == SQUARE_TYPE::BRICK;
    // A death square is nothing a player aims for.
    if (!brick && s.type == SQUARE_TYPE::ABILITY && s.ability == static_cast<int>(AbilityType::DEATH)) continue;
    const AimIdea::Kind kind = brick ? AimIdea::Kind::Brick : AimIdea::Kind::Pickup;
    const float weight = brick ? 1.f : 2.f;
    if (Clear(sight, from, s.centre, &s)) add(s.centre, kind, weight);
    // Off a wall: aim at the target's mirror image behind it; the path to the wall and from the
    // wall to the target must be open.
    for (const float wall : {-kWallX, kWallX}) {
      const glm::vec2 image{2.f * wall - s.centre.x, s.centre.y};
      const float t = (wall - from.x) / (image.x - from.x);
      if (t <= 0.f || t >= 1.f) continue;
      const glm::vec2 hit = from + (image - from) * t;
      if (Clear(sight, from, hit, &s) && Clear(sight, hit, s.centre, &s)) add(image, AimIdea::Kind::Bank, 0.5f * weight);
    }
  }
  // Up an empty cell of the top row, to put balls behind the bricks.
  for (int c = 0; c < Playfield::kColumns; ++c) {
    const glm::vec2 cell{Playfield::kOrigin.x + Playfield::kCell * static_cast<float>(c),
                         Playfield::kOrigin.y - Playfield::kCell};
    const bool taken = std::any_of(sight.squares.begin(), sight.squares.end(), [&](const SeenSquare& s) {
      return std::fabs(s.centre.x - cell.x) < 0.1f && std::fabs(s.centre.y - cell.y) < 0.1f;
    });
    if (!taken && Clear(sight, from, cell, nullptr)) add(cell, AimIdea::Kind::Lane, 0.5f);
  }
  return ideas;
}

Shot PlayerModel::Choose(const Sight& sight) {
  const std::vector<AimIdea> ideas = AimIdeas(sight);
  float aim = 90.f;
  if (!ideas.empty()) {
    double total = 0;
    for (const AimIdea& i : ideas) total += i.weight;
    double at = draw::Real(rng_, 0.0, total);
    for (const AimIdea& i : ideas) {
      aim = i.degrees;
      if ((at -= i.weight) < 0) break;
    }
  }
  // A normal error (Box-Muller), drawn the same way by every standard library.
  const double u = 1.0 - draw::Real(rng_, 0.0, 1.0), v = draw::Real(rng_, 0.0, 1.0);
  const double error = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.141592653589793 * v);
  Shot shot;
  shot.degrees = std::clamp(aim + static_cast<float>(error) * aimError_, kFlattest, 180.f - kFlattest);
  shot.lateFrames = draw::Int(rng_, 0, mostLate_);
  return shot;
}

int StarsFor(int triesLeft, int second, int third) {
  if (triesLeft >= third) return 3;
  if (triesLeft >= second) return 2;
  return 1;
}

StarGoals ChooseStarGoals(const std::vector<int>& winShots, int tries, int fewestShots) {
  StarGoals best;
  if (tries < 3) return best;
  std::vector<int> wins;
  for (int w : winShots)
    if (w > 0 && w <= tries) wins.push_back(w);
  if (wins.empty()) return best;
  auto share = [&](int triesLeftNeeded) {
    // A win on shot w leaves tries - w + 1.
    const auto n = std::count_if(wins.begin(), wins.end(), [&](int w) { return tries - w + 1 >= triesLeftNeeded; });
    return static_cast<double>(n) / static_cast<double>(wins.size());
  };
  double bestMiss = 1e9;
  for (int third = 3; third <= tries; ++third) {
    if (tries - third + 1 < fewestShots) continue;
    for (int second = 2; second < third; ++second) {
      const double s3 = share(third), s2 = share(second);
      const double miss = std::fabs(s3 - kThreeStarShare) + std::fabs(s2 - kTwoStarShare);
      if (miss < bestMiss - 1e-9) {
        bestMiss = miss;
        best = {true, second, third, s2, s3};
      }
    }
  }
  return best;
}

}  // namespace zuno::tools
