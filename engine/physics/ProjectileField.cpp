#include "engine/physics/ProjectileField.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace zuno {
namespace {

using Shape = ProjectileField::Shape;

// A ball closer than this to a surface counts as touching it; after a bounce it is set this far
// out, so rounding never leaves it inside.
constexpr float kSlop = 1e-5f;
// More bounces than this in one step only happen when a ball is wedged; it then waits there.
constexpr int kMaxBounces = 8;
// The grid never holds more cells than this; a field that large gets coarser cells.
constexpr int kMaxCells = 1 << 14;

bool BoxesOverlap(glm::vec2 alo, glm::vec2 ahi, glm::vec2 blo, glm::vec2 bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y;
}

// Earliest t in [0, 1] at which a point moving from c by d comes within `radius` of `centre`.
bool SweepRound(glm::vec2 centre, float radius, glm::vec2 c, glm::vec2 d, float& t) {
  const glm::vec2 m = c - centre;
  const float b = glm::dot(m, d);
  if (b >= 0.f) return false;  // not approaching
  const float k = glm::dot(m, m) - radius * radius;
  if (k <= 0.f) {
    t = 0.f;  // already touching
    return true;
  }
  const float a = glm::dot(d, d);
  const float disc = b * b - a * k;
  if (disc < 0.f) return false;
  const float hit = (-b - std::sqrt(disc)) / a;
  if (hit > 1.f) return false;
  t = std::max(hit, 0.f);
  return true;
}

// Earliest time (fraction of d, below `best`) at which a circle of radius r moving from c by d
// touches the shape, and the shape's outward normal there. A start inside is not a hit here.
bool Sweep(const Shape& s, glm::vec2 c, glm::vec2 d, float r, float best, float& tHit, glm::vec2& nHit) {
  if (s.circle) {
    float t;
    if (!SweepRound(s.center, s.radius + r, c, d, t) || t >= best) return false;
    const glm::vec2 n = c + d * t - s.center;
    const float len = glm::length(n);
    if (!(len > 0.f)) return false;
    tHit = t;
    nHit = n / len;
    return true;
  }
  // The circle's centre against the polygon grown by r: a face, or else a rounded corner. A
  // convex outline is entered through one place only, so the first face crossed within its
  // length is the entry.
  for (int i = 0; i < s.count; ++i) {
    const glm::vec2 n = s.n[i];
    const float dn = glm::dot(n, d);
    if (dn >= 0.f) continue;
    const float sep = glm::dot(n, c - s.v[i]) - r;
    if (sep < -kSlop) continue;  // behind this face: it is not where the circle comes in
    const float t = std::max(sep, 0.f) / -dn;
    if (t >= best || t > 1.f) continue;
    const glm::vec2 a = s.v[i], b = s.v[i + 1 < s.count ? i + 1 : 0];
    const glm::vec2 e = b - a;
    const float u = glm::dot(c + d * t - a, e);
    if (u < 0.f || u > glm::dot(e, e)) continue;
    tHit = t;
    nHit = n;
    return true;
  }
  bool hit = false;
  for (int i = 0; i < s.count; ++i) {
    float t;
    if (!SweepRound(s.v[i], r, c, d, t) || t >= best) continue;
    const glm::vec2 n = c + d * t - s.v[i];
    const float len = glm::length(n);
    if (!(len > 0.f)) continue;
    best = tHit = t;
    nHit = n / len;
    hit = true;
  }
  return hit;
}

// Signed distance from p to the shape (negative inside) and the outward normal of the nearest
// feature. Anything beyond `far` only reports a value beyond it.
float Distance(const Shape& s, glm::vec2 p, float far, glm::vec2& n) {
  if (s.circle) {
    const glm::vec2 m = p - s.center;
    const float len = glm::length(m);
    n = len > 0.f ? m / len : glm::vec2(0.f, 1.f);
    return len - s.radius;
  }
  float maxSep = -std::numeric_limits<float>::infinity();
  int face = 0;
  for (int i = 0; i < s.count; ++i) {
    const float sep = glm::dot(s.n[i], p - s.v[i]);
    if (sep > maxSep) {
      maxSep = sep;
      face = i;
    }
  }
  if (maxSep <= 0.f || maxSep > far) {
    n = s.n[face];
    return maxSep;
  }
  // Outside: the nearest point of the outline.
  float bestSq = std::numeric_limits<float>::infinity();
  for (int i = 0; i < s.count; ++i) {
    const glm::vec2 a = s.v[i], b = s.v[i + 1 < s.count ? i + 1 : 0];
    const glm::vec2 e = b - a;
    const float u = std::clamp(glm::dot(p - a, e) / glm::dot(e, e), 0.f, 1.f);
    const glm::vec2 m = p - (a + e * u);
    const float sq = glm::dot(m, m);
    if (sq < bestSq) {
      bestSq = sq;
      n = m;
    }
  }
  const float dist = std::sqrt(bestSq);
  n = dist > 0.f ? n / dist : s.n[face];
  return dist;
}

}  // namespace

ProjectileField::ProjectileField(PhysicsWorld& world) : world_(world) {
  // Every ball of a large volley with its split balls.
  registry_.reserve(256);
  simulated_.reserve(256);
  // Room for the largest boards from the start, so that no new row grows the mirror in play.
  shapes_.reserve(512);
  boxes_.reserve(512);
  stamps_.reserve(512);
  extents_.reserve(512);
  cellStart_.reserve(kMaxCells + 1);
  cellItems_.reserve(4096);
  candidates_.reserve(64);
}

ProjectileField::~ProjectileField() = default;

void ProjectileField::Register(Rigidbody2D& body) {
  body.proj_.registryIndex = static_cast<int>(registry_.size());
  registry_.push_back(&body);
}

void ProjectileField::Unregister(Rigidbody2D& body) {
  const int i = body.proj_.registryIndex;
  if (i < 0) return;
  Rigidbody2D* last = registry_.back();
  registry_[static_cast<size_t>(i)] = last;
  last->proj_.registryIndex = i;
  registry_.pop_back();
  body.proj_.registryIndex = -1;
}

void ProjectileField::Add(Rigidbody2D& body) {
  ProjectileState& p = body.proj_;
  if (p.index >= 0) return;
  p.index = static_cast<int>(simulated_.size());
  simulated_.push_back(&body);
  SyncFromTransform(body);
  p.insideCount = 0;  // back in the world: what it overlaps now is entered
  p.fieldStamp = 0;
}

void ProjectileField::Remove(Rigidbody2D& body) {
  ProjectileState& p = body.proj_;
  if (p.index < 0) return;
  Rigidbody2D* last = simulated_.back();
  simulated_[static_cast<size_t>(p.index)] = last;
  last->proj_.index = p.index;
  simulated_.pop_back();
  p.index = -1;
  p.moveQueued = false;
  p.force = {0.f, 0.f};
}

void ProjectileField::WorldGone() {
  // Copied: each body drops out of the lists as it is cut loose.
  const std::vector<Rigidbody2D*> bodies = registry_;
  for (Rigidbody2D* b : bodies) b->OnWorldGone();
  registry_.clear();
  simulated_.clear();
}

void ProjectileField::SyncFromTransform(Rigidbody2D& body) {
  ProjectileState& p = body.proj_;
  Transform& t = *p.transform;
  const glm::vec3 pos = t.position();
  p.position = {pos.x, pos.y};
  p.version = t.hierarchyVersion();
  p.parent = t.parent();
  // A turn or a new scale moves an offset circle, or resizes it.
  const glm::vec3 scale = t.lossyScale();
  if (scale != p.scale || p.offset != glm::vec2(0.f) || !p.circle) {
    p.scale = scale;
    body.RefreshProjectileShape();
  }
}

// --- the mirror of the non-dynamic colliders ---

void ProjectileField::Rebuild(b2World& world) {
  dirty_ = false;
  if (++fieldStamp_ == 0) fieldStamp_ = 1;
  MirrorShapes(world);
  BuildGrid();
}

// The circles and polygons of every enabled non-dynamic body, in world space.
void ProjectileField::MirrorShapes(b2World& world) {
  shapes_.clear();
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody || !b->IsEnabled()) continue;
    const b2Transform& xf = b->GetTransform();
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      auto* collider = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
      if (!collider) continue;
      Shape s;
      s.collider = collider;
      s.serial = collider->serial_;
      s.layer = collider->layer_;
      s.trigger = f->IsSensor();
      const b2Shape* shape = f->GetShape();
      if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 p = b2Mul(xf, c->m_p);
        s.circle = true;
        s.center = {p.x, p.y};
        s.radius = c->m_radius;
        s.lo = s.center - glm::vec2(s.radius);
        s.hi = s.center + glm::vec2(s.radius);
      } else if (shape->GetType() == b2Shape::e_polygon) {
        // The outline as given: Box2D's skin is its own affair.
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        s.count = std::min(poly->m_count, 8);
        s.lo = glm::vec2(std::numeric_limits<float>::max());
        s.hi = -s.lo;
        for (int i = 0; i < s.count; ++i) {
          const b2Vec2 v = b2Mul(xf, poly->m_vertices[i]);
          const b2Vec2 n = b2Mul(xf.q, poly->m_normals[i]);
          s.v[i] = {v.x, v.y};
          s.n[i] = {n.x, n.y};
          s.lo = glm::min(s.lo, s.v[i]);
          s.hi = glm::max(s.hi, s.v[i]);
        }
      } else {
        continue;  // the engine makes no other shapes
      }
      shapes_.push_back(s);
    }
  }
}

// The grid over the shapes that the step's queries read: each cell's shapes, one list after
// another, with the boxes apart from the shapes.
void ProjectileField::BuildGrid() {
  nx_ = ny_ = 0;
  cellStart_.clear();
  cellItems_.clear();
  if (shapes_.empty()) return;
  glm::vec2 lo = shapes_[0].lo, hi = shapes_[0].hi;
  extents_.clear();
  for (const Shape& s : shapes_) {
    lo = glm::min(lo, s.lo);
    hi = glm::max(hi, s.hi);
    extents_.push_back(std::max(s.hi.x - s.lo.x, s.hi.y - s.lo.y));
  }
  // Cells the size of a typical shape: a brick sits in one to four, a ball's step reaches a few.
  const auto mid = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
  std::nth_element(extents_.begin(), mid, extents_.end());
  float cell = std::clamp(*mid, 0.25f, 8.f);
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-3f));
  while ((size.x / cell + 1.f) * (size.y / cell + 1.f) > static_cast<float>(kMaxCells)) cell *= 2.f;
  cell_ = cell;
  invCell_ = 1.f / cell;
  gridLo_ = lo;
  nx_ = static_cast<int>(size.x * invCell_) + 1;
  ny_ = static_cast<int>(size.y * invCell_) + 1;
  const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(ny_);
  cellStart_.assign(cells + 1, 0);
  auto range = [&](const Shape& s, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::clamp(static_cast<int>((s.lo.x - gridLo_.x) * invCell_), 0, nx_ - 1);
    y0 = std::clamp(static_cast<int>((s.lo.y - gridLo_.y) * invCell_), 0, ny_ - 1);
    x1 = std::clamp(static_cast<int>((s.hi.x - gridLo_.x) * invCell_), 0, nx_ - 1);
    y1 = std::clamp(static_cast<int>((s.hi.y - gridLo_.y) * invCell_), 0, ny_ - 1);
  };
  for (const Shape& s : shapes_) {
    int x0, y0, x1, y1;
    range(s, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(y * nx_ + x) + 1];
  }
  for (size_t i = 1; i <= cells; ++i) cellStart_[i] += cellStart_[i - 1];
  cellItems_.resize(cellStart_[cells]);
  // Filled from the back of each cell's range, so the starts are right again when done.
  std::vector<uint32_t>& fill = cellStart_;
  for (size_t i = shapes_.size(); i-- > 0;) {
    int x0, y0, x1, y1;
    range(shapes_[i], x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t c = static_cast<size_t>(y * nx_ + x) + 1;
        cellItems_[--fill[c]] = static_cast<uint32_t>(i);
      }
  }
  // Each cell's range now begins at cellStart_[c + 1]; shift to the usual layout.
  for (size_t i = 0; i < cells; ++i) cellStart_[i] = cellStart_[i + 1];
  cellStart_[cells] = static_cast<uint32_t>(cellItems_.size());
  boxes_.clear();
  for (const Shape& s : shapes_) boxes_.push_back({s.lo, s.hi});
  stamps_.assign(shapes_.size(), 0);
  queryStamp_ = 0;
}

void ProjectileField::Gather(glm::vec2 lo, glm::vec2 hi) {
  candidates_.clear();
  if (nx_ == 0) return;
  const int x0 = static_cast<int>(std::floor((lo.x - gridLo_.x) * invCell_));
  const int y0 = static_cast<int>(std::floor((lo.y - gridLo_.y) * invCell_));
  const int x1 = static_cast<int>(std::floor((hi.x - gridLo_.x) * invCell_));
  const int y1 = static_cast<int>(std::floor((hi.y - gridLo_.y) * invCell_));
  if (x1 < 0 || y1 < 0 || x0 >= nx_ || y0 >= ny_) return;
  if (++queryStamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    queryStamp_ = 1;
  }
  const int xa = std::max(x0, 0), xb = std::min(x1, nx_ - 1);
  const int ya = std::max(y0, 0), yb = std::min(y1, ny_ - 1);
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      const size_t c = static_cast<size_t>(y * nx_ + x);
      for (uint32_t k = cellStart_[c], end = cellStart_[c + 1]; k < end; ++k) {
        const uint32_t i = cellItems_[k];
        if (stamps_[i] == queryStamp_) continue;
        stamps_[i] = queryStamp_;
        if (BoxesOverlap(lo, hi, boxes_[i].lo, boxes_[i].hi)) candidates_.push_back(i);
      }
    }
}

// --- the step ---

void ProjectileField::Step(float dt) {
  if (simulated_.empty()) return;
  if (dirty_) Rebuild(world_.world());
  for (Rigidbody2D* body : simulated_) StepOne(*body, dt);
}

void ProjectileField::Queue(ProjectileState& p, const Shape& s, bool trigger, glm::vec2 point, glm::vec2 normal) {
  world_.events_.push_back({p.circle, s.collider, trigger, point, normal});
}

// One projectile's step: what it can reach, out of what it was put into, the sweep along its
// path with its reflections, the triggers it crossed, and where it ended.
struct ProjectileField::Stepping {
  ProjectileState& p;
  glm::vec2 c;  // the circle's centre
  glm::vec2 v;
  float r;
  unsigned layerMask;
  bool touches;
  bool solid;
  bool Meets(const Shape& s) const { return (layerMask >> (static_cast<unsigned>(s.layer) & 31u)) & 1u; }
};

void ProjectileField::StepOne(Rigidbody2D& body, float dt) {
  ProjectileState& p = body.proj_;
  Transform& t = *p.transform;
  bool fresh = p.fieldStamp != fieldStamp_;
  if (p.circle && p.circle->gameObject().layer() != p.objectLayer) {
    p.circle->RefreshLayer();  // moved to another layer in play
    fresh = true;
  }
  if (t.hierarchyVersion() != p.version || t.parent() != p.parent) {
    SyncFromTransform(body);  // game code put it somewhere
    fresh = true;
  }
  // Velocity first, then position, as Box2D integrates: a push moves the body in its own step.
  if (p.force.x != 0.f || p.force.y != 0.f) {
    p.velocity += p.force * (p.invMass * dt);
    p.force = {0.f, 0.f};
  }
  if (body.speedDirty_) {
    body.keptSpeed_ = glm::length(p.velocity);
    body.speedDirty_ = false;
  }
  const glm::vec2 v = p.moveQueued ? (p.moveTarget - p.position) / dt : p.velocity;
  const bool moving = v.x != 0.f || v.y != 0.f;
  if (!moving && !fresh) return;
  p.fieldStamp = fieldStamp_;
  const bool touches = p.circle != nullptr;
  const unsigned layerMask = world_.collisionMasks_[static_cast<unsigned>(p.layer) & 31u];
  Stepping s{p, p.position + p.offset, v, p.radius, layerMask, touches, touches && !p.trigger};

  if (touches) FindNear(s, dt);
  hitCount_ = 0;
  if (fresh && s.solid)
    PushOut(s);
  else
    p.pressedCount = 0;
  glm::vec2 path[kMaxBounces + 2];
  const int points = SweepPath(s, dt, moving, path);
  if (touches) CrossTriggers(s, path, points);
  Settle(body, s);
}

// Everything this step can reach into candidates_: the whole path fits in a box of its length
// around the start, and the shapes near the last steps' start serve while it stays inside.
void ProjectileField::FindNear(Stepping& s, float dt) {
  ProjectileState& p = s.p;
  const float reach = glm::length(s.v) * dt + s.r + 2.f * kSlop;
  const glm::vec2 lo = s.c - glm::vec2(reach), hi = s.c + glm::vec2(reach);
  if (p.nearStamp == fieldStamp_ && p.nearCount >= 0 && lo.x >= p.nearLo.x && lo.y >= p.nearLo.y &&
      hi.x <= p.nearHi.x && hi.y <= p.nearHi.y) {
    candidates_.assign(p.nearShapes, p.nearShapes + p.nearCount);
    return;
  }
  // A few steps' worth of room around it.
  const glm::vec2 room(std::max(reach, 4.f * s.r));
  Gather(lo - room, hi + room);
  p.nearStamp = fieldStamp_;
  p.nearLo = lo - room;
  p.nearHi = hi + room;
  p.nearCount = candidates_.size() <= ProjectileState::kMaxNear && shapes_.size() <= 0xFFFF
                    ? static_cast<int>(candidates_.size())
                    : -1;
  for (int k = 0; k < p.nearCount; ++k) p.nearShapes[k] = static_cast<uint16_t>(candidates_[static_cast<size_t>(k)]);
}

// A solid hit in this step, told once per pair and step.
void ProjectileField::Announce(ProjectileState& p, const Shape& s, glm::vec2 point, glm::vec2 normal) {
  for (int k = 0; k < hitCount_; ++k)
    if (hitSerials_[k] == s.serial) return;
  if (hitCount_ < 16) hitSerials_[hitCount_++] = s.serial;
  Queue(p, s, false, point, normal);
}

// Put somewhere new, or something new around it: out of any solid it overlaps. A solid it was
// already pressed against last time is not announced again.
void ProjectileField::PushOut(Stepping& s) {
  ProjectileState& p = s.p;
  int pressedCount = 0;
  uint32_t pressed[4];
  for (uint32_t i : candidates_) {
    const Shape& shape = shapes_[i];
    if (shape.trigger || !s.Meets(shape)) continue;
    glm::vec2 n;
    const float dist = Distance(shape, s.c, s.r, n);
    if (dist >= s.r - kSlop) continue;
    s.c += n * (s.r - dist + kSlop);
    if (glm::dot(s.v, n) < 0.f) s.v -= 2.f * glm::dot(s.v, n) * n;
    bool again = false;
    for (int k = 0; k < p.pressedCount; ++k) again |= p.pressed[k] == shape.serial;
    if (again) {
      if (hitCount_ < 16) hitSerials_[hitCount_++] = shape.serial;
    } else {
      Announce(p, shape, s.c - n * s.r, n);
    }
    if (pressedCount < 4) pressed[pressedCount++] = shape.serial;
  }
  std::copy(pressed, pressed + pressedCount, p.pressed);
  p.pressedCount = pressedCount;
}

// The sweep: to the first surface, reflect, on with the rest of the step. Returns the number of
// points of the path (its start, each bounce, its end).
int ProjectileField::SweepPath(Stepping& s, float dt, bool moving, glm::vec2* path) {
  // Worked on in locals, which stay in registers across the calls that queue the hits.
  glm::vec2 c = s.c, v = s.v;
  const float r = s.r;
  int points = 0;
  path[points++] = c;
  float rest = 1.f;
  for (int bounce = 0; moving && rest > 0.f; ++bounce) {
    const glm::vec2 d = v * (dt * rest);
    float best = 1.f;
    int hit = -1;
    glm::vec2 normal{0.f};
    if (s.solid) {
      const glm::vec2 end = c + d;
      const glm::vec2 lo = glm::min(c, end) - glm::vec2(r + kSlop), hi = glm::max(c, end) + glm::vec2(r + kSlop);
      for (uint32_t i : candidates_) {
        if (!BoxesOverlap(lo, hi, boxes_[i].lo, boxes_[i].hi)) continue;
        const Shape& shape = shapes_[i];
        if (shape.trigger || !s.Meets(shape)) continue;
        float th;
        glm::vec2 nh;
        if (Sweep(shape, c, d, r, best, th, nh)) {
          best = th;
          hit = static_cast<int>(i);
          normal = nh;
        }
      }
    }
    if (hit < 0) {
      c += d;
      path[points++] = c;
      break;
    }
    c += d * best + normal * kSlop;
    path[points++] = c;
    const float vn = glm::dot(v, normal);
    if (vn < 0.f) v -= 2.f * vn * normal;
    Announce(s.p, shapes_[static_cast<size_t>(hit)], c - normal * r, normal);
    rest *= 1.f - best;
    if (bounce + 1 >= kMaxBounces) break;  // wedged: waits here for the rest of the step
  }
  s.c = c;
  s.v = v;
  return points;
}

// Triggers along the way: entered once, until the ball has left them.
void ProjectileField::CrossTriggers(Stepping& s, const glm::vec2* path, int points) {
  ProjectileState& p = s.p;
  const float r = s.r;
  uint32_t inside[ProjectileState::kMaxInside];
  int insideCount = 0;
  for (uint32_t i : candidates_) {
    const Shape& shape = shapes_[i];
    if ((!shape.trigger && !p.trigger) || !s.Meets(shape)) continue;
    glm::vec2 n;
    bool crossed = false;
    // The start was looked at by the last step: a trigger grown or slid onto it and left
    // behind within this step is not entered, as it is not when only step ends are compared.
    for (int k = 0; k < points && !crossed; ++k) {
      if ((k > 0 || points == 1) && Distance(shape, path[k], r, n) < r) crossed = true;
      float th;
      if (!crossed && k + 1 < points && Sweep(shape, path[k], path[k + 1] - path[k], r, 1.f, th, n)) crossed = true;
    }
    if (!crossed) continue;
    bool was = false;
    for (int k = 0; k < p.insideCount; ++k) was |= p.inside[k] == shape.serial;
    if (!was) Queue(p, shape, true, s.c, glm::vec2(0.f));
    if (Distance(shape, s.c, r, n) < r && insideCount < ProjectileState::kMaxInside)
      inside[insideCount++] = shape.serial;
  }
  std::copy(inside, inside + insideCount, p.inside);
  p.insideCount = insideCount;
}

// Where the step ended: the velocity kept (reflections keep the speed; rounding must not drift
// it either) and the transform moved.
void ProjectileField::Settle(Rigidbody2D& body, const Stepping& s) {
  ProjectileState& p = s.p;
  Transform& t = *p.transform;
  if (!p.moveQueued) {
    glm::vec2 v = s.v;
    if (body.keepSpeed_ && body.keptSpeed_ > 0.f) {
      const float speed = glm::length(v);
      if (speed > 1e-6f && std::fabs(speed - body.keptSpeed_) > 1e-6f * body.keptSpeed_) v *= body.keptSpeed_ / speed;
    }
    p.velocity = v;
  }
  p.moveQueued = false;

  const glm::vec2 pos = s.c - p.offset;
  if (pos != p.position) {
    p.position = pos;
    if (t.parent())
      t.SetPosition({pos.x, pos.y, t.position().z});
    else
      t.SetLocalPosition({pos.x, pos.y, t.localPosition().z});
  }
  p.version = t.hierarchyVersion();
}

}  // namespace zuno
