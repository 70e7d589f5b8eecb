#include "engine/render/RenderContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "engine/Transform.h"
#include "engine/render/RenderDevice.h"

namespace zuno {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Circles are split so that no chord strays more than this many output pixels from the arc.
constexpr float kArcTolerance = 0.3f;
// Reserve flushes before a shape would take the batch past this. It does not split a shape, so one
// that is larger by itself still goes out whole.
constexpr size_t kMaxBatchVertices = 60000;

// The code point at `i`, moving `i` past it.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  // The high bits of the first UTF-8 byte give the sequence length. A byte that cannot start a
  // sequence counts as one code point of its own, so the index moves on even in malformed text.
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // The mask strips the length bits: for the bytes C3 A9 the length is 2, the first byte leaves 3,
  // and adding six bits of the second gives E9.
  uint32_t cp = len == 1 ? b : b & (0xFFu >> (len + 1));
  for (int n = 1; n < len && i + static_cast<size_t>(n) < text.size(); ++n)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(n)]) & 0x3Fu);
  // A sequence cut off by the end of the text moves the index past the end, so callers must loop
  // on "less than size", not on "not equal".
  i += static_cast<size_t>(len);
  return cp;
}

SDL_Color ToSdl(const Color& c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

// Eight bytes at a time, mixed as a multiply-rotate hash: a few tenths of a millisecond for a
// full board, against many milliseconds to rasterise it.
uint64_t Digest(uint64_t h, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  h ^= size * 0xff51afd7ed558ccdull;
  auto mix = [&h](uint64_t v) {
    h ^= v * 0x87c37b91114253d5ull;
    h = (h << 31 | h >> 33) * 0x4cf5ad432745937full;
  };
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    mix(v);
  }
  if (i < size) {
    uint64_t v = 0;
    std::memcpy(&v, p + i, size - i);
    mix(v);
  }
  return h;
}

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Color Tinted(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// glm indexes matrices column first: m[2] is the translation, and m[1][0] is what y adds to x.
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]};
}

glm::mat3 Translate(glm::vec2 t) {
  glm::mat3 m(1.f);
  m[2][0] = t.x;
  m[2][1] = t.y;
  return m;
}

glm::mat3 Scale(glm::vec2 s) {
  glm::mat3 m(1.f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}

// The sign tells whether the mapping mirrors, the magnitude how much it scales areas; SetView uses
// the first and LineScale the second.
float Det2(const glm::mat3& m) { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }

// Shoelace sum. The sign gives the winding, which callers use to point normals outwards: (0,0),
// (1,0), (1,1), (0,1) gives +1, the reverse order -1. An empty path gives 0.
float SignedArea(const std::vector<glm::vec2>& p) {
  float a = 0.f;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const glm::vec2& u = p[i];
    const glm::vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a * 0.5f;
}

// Drops repeated points (including the last repeating the first): they have no edge normal.
void Dedupe(std::vector<glm::vec2>& p) {
  // Squared distance, so points closer than 0.001 logical pixels count as the same.
  constexpr float kEps2 = 1e-6f;
  size_t w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (w > 0) {
      const glm::vec2 d = p[i] - p[w - 1];
      // The comparison is with the last point kept, not the last one read, so a long run of tiny
      // steps still leaves a point whenever it has moved far enough.
      if (d.x * d.x + d.y * d.y < kEps2) continue;
    }
    p[w++] = p[i];
  }
  p.resize(w);
  while (p.size() > 1) {
    const glm::vec2 d = p.back() - p.front();
    if (d.x * d.x + d.y * d.y >= kEps2) break;
    p.pop_back();
  }
}

// Unit miter directions of a closed path, pointing outwards (for either winding), scaled so that
// moving a vertex by `offset` moves its two edges by `offset`.
void MiterOffsets(const std::vector<glm::vec2>& p, float sign, std::vector<glm::vec2>& normals,
                  std::vector<glm::vec2>& out) {
  const size_t n = p.size();
  normals.resize(n);
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 d = p[(i + 1) % n] - p[i];
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    d = len > 0.f ? d / len : glm::vec2(1.f, 0.f);
    // A quarter turn of the edge direction. With positive area the edge (1, 0) gets (0, -1), which
    // points out of the path; the sign turns it round for the other winding.
    normals[i] = sign * glm::vec2(d.y, -d.x);
  }
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2& a = normals[(i + n - 1) % n];
    const glm::vec2& b = normals[i];
    glm::vec2 m = a + b;
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    // The two edges double back on each other, so their normals cancel and there is no direction
    // between them; one edge's normal stands in and the division below is avoided.
    if (len < 1e-4f) {
      out[i] = b;
      continue;
    }
    m /= len;
    const float cosHalf = std::max(m.x * b.x + m.y * b.y, 0.35f);  // long spikes are cut short
    // Dividing by the cosine of half the turn keeps both edges at the full offset: a right-angled
    // corner gets length 1 / 0.707, about 1.41. The floor of 0.35 limits the length to about 2.86.
    out[i] = m / cosHalf;
  }
}

}  // namespace

RenderContext::RenderContext(RenderDevice& device) : device_(device) {
  vertices_.reserve(4096);
  indices_.reserve(8192);
}

RenderContext::~RenderContext() = default;

glm::vec2 RenderContext::logicalSize() const { return glm::vec2(device_.logicalSize()); }

void RenderContext::DropKeptFrame() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  pieces_.clear();
  spans_.clear();
  batchV0_ = batchI0_ = pieceV0_ = pieceI0_ = 0;
}

void RenderContext::BeginFrame(SDL_Color background) {
  DropKeptFrame();
  texture_ = nullptr;
  clip_.reset();
  trianglesThisFrame_ = flushesThisFrame_ = 0;
  fingerprint_ = 0x9e3779b97f4a7c15ull;
  background_ = background;
  // Only an offscreen target keeps its pixels from one frame to the next.
  keeping_ = partialRedraw_ && submitting_ && device_.offscreen();
  SetScreenView();
}

void RenderContext::AddToFingerprint(const void* bytes, size_t size) { fingerprint_ = Digest(fingerprint_, bytes, size); }

void RenderContext::SetView(const glm::mat3& view) {
  view_ = view;
  // A model matrix belongs to the view it was set under, so a new view starts from identity;
  // SetModel has to follow SetView, not precede it.
  model_ = glm::mat3(1.f);
  // A positive determinant means the view does not mirror, so y runs down as on the screen. A
  // camera's world matrix flips y and gives a negative one. Only the view counts here, so a
  // mirrored model does not change which way is up.
  viewYDown_ = Det2(view_) > 0.f;
  UpdateFull();
}

void RenderContext::SetModel(const glm::mat3& model) {
  model_ = model;
  UpdateFull();
}

void RenderContext::SetModel(const Transform& transform) { SetModel(Matrix2D(transform)); }

// Keeps the x and y parts of the 4x4 matrix and its translation, which sits in column 3; depth is
// dropped.
glm::mat3 RenderContext::Matrix2D(const Transform& transform) {
  const glm::mat4 m = transform.localToWorldMatrix();
  glm::mat3 r(1.f);
  r[0][0] = m[0][0];
  r[0][1] = m[0][1];
  r[1][0] = m[1][0];
  r[1][1] = m[1][1];
  r[2][0] = m[3][0];
  r[2][1] = m[3][1];
  return r;
}

void RenderContext::UpdateFull() { full_ = view_ * model_; }

glm::vec2 RenderContext::ToPixels(glm::vec2 p) const { return Apply(full_, p); }

float RenderContext::PixelRadius(float r) const {
  // The lengths of the two matrix columns are the scales along local x and y. The larger one is
  // used so that a stretched circle is still split finely enough on its long side.
  const float sx = std::hypot(full_[0][0], full_[0][1]);
  const float sy = std::hypot(full_[1][0], full_[1][1]);
  return std::abs(r) * std::max(sx, sy) * device_.pixelScale();
}

// One scale for widths and font sizes, the geometric mean of both axes: a mapping that scales by 2
// and 8 gives 4. Turning and mirroring do not affect it.
float RenderContext::LineScale() const { return std::sqrt(std::abs(Det2(full_))); }

int RenderContext::CircleSegments(float pixelRadius) const {
  if (pixelRadius <= kArcTolerance) return 8;
  // A chord over the angle s strays r * (1 - cos(s / 2)) from the arc; solving that for the
  // tolerance gives the step. A radius of 10 pixels needs 13 segments and one of 100 needs 41.
  const float step = 2.f * std::acos(std::max(-1.f, 1.f - kArcTolerance / pixelRadius));
  return std::clamp(static_cast<int>(std::ceil(2.f * kPi / step)), 8, 256);
}

void RenderContext::TransformToPx(std::span<const glm::vec2> local, std::vector<glm::vec2>& out) const {
  out.resize(local.size());
  for (size_t i = 0; i < local.size(); ++i) out[i] = Apply(full_, local[i]);
}

void RenderContext::EllipsePath(glm::vec2 center, glm::vec2 radii, std::vector<glm::vec2>& out) const {
  const int n = CircleSegments(std::max(PixelRadius(radii.x), PixelRadius(radii.y)));
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
    out[static_cast<size_t>(i)] = center + glm::vec2(std::cos(a) * radii.x, std::sin(a) * radii.y);
  }
}

void RenderContext::RoundedRectPath(glm::vec2 center, glm::vec2 size, float radius, std::vector<glm::vec2>& out) const {
  const glm::vec2 h = glm::abs(size) * 0.5f;
  // A radius over half the shorter side would make the corner arcs overlap, so it stops there and
  // the shape becomes a pill or a circle. Negative radii give square corners.
  const float r = std::clamp(radius, 0.f, std::min(h.x, h.y));
  out.clear();
  if (r <= 0.f) {
    out.push_back(center + glm::vec2(-h.x, -h.y));
    out.push_back(center + glm::vec2(h.x, -h.y));
    out.push_back(center + glm::vec2(h.x, h.y));
    out.push_back(center + glm::vec2(-h.x, h.y));
    return;
  }
  // Each corner is a quarter of a circle, with at least two steps so that it still looks round. A
  // radius of 10 output pixels gives 13 / 4 = 3 steps and four points per corner.
  const int perCorner = std::max(2, CircleSegments(PixelRadius(r)) / 4);
  // The arc centres, in the order in which the angle grows from -90 degrees, so that the four arcs
  // join into one path. Where a side has no straight part, neighbouring arcs repeat a point, which
  // Dedupe removes later.
  const glm::vec2 corners[4] = {{h.x - r, -h.y + r}, {h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}};
  for (int c = 0; c < 4; ++c) {
    const float start = -0.5f * kPi + 0.5f * kPi * static_cast<float>(c);
    for (int i = 0; i <= perCorner; ++i) {
      const float a = start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(perCorner);
      out.push_back(center + corners[c] + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
  }
}

// --- batch -------------------------------------------------------------------------------------

void RenderContext::UseTexture(SDL_Texture* texture) {
  if (texture == texture_) return;
  EndBatch();
  texture_ = texture;
}

void RenderContext::Quad(glm::vec2 topLeft, glm::vec2 bottomRight, SDL_Color c, glm::vec2 uv0, glm::vec2 uv1) {
  Reserve(4);
  const int a = Vertex(topLeft, c, uv0);
  const int b = Vertex({bottomRight.x, topLeft.y}, c, {uv1.x, uv0.y});
  const int d = Vertex(bottomRight, c, uv1);
  const int e = Vertex({topLeft.x, bottomRight.y}, c, {uv0.x, uv1.y});
  Triangle(a, b, d);
  Triangle(a, d, e);
}

bool RenderContext::DiscQuad(glm::vec2 center, float radius, SDL_Color c) {
  EndPiece();
  // Only where the transform keeps a circle round: equal axes at a right angle.
  const glm::vec2 ax(full_[0][0], full_[0][1]), ay(full_[1][0], full_[1][1]);
  const float lx = glm::length(ax), ly = glm::length(ay);
  if (!(lx > 0.f) || std::abs(lx - ly) > 1e-3f * lx || std::abs(glm::dot(ax, ay)) > 1e-3f * lx * ly) return false;
  const float ps = device_.pixelScale();
  const int halfPixels = std::max(1, static_cast<int>(std::lround(2.f * std::abs(radius) * lx * ps)));
  if (halfPixels > TextEngine::kMaxDiscHalfPixels) return false;
  TextEngine& text = device_.text();
  const AtlasPatch& disc = text.Disc(halfPixels);
  if (disc.page < 0) return false;
  UseTexture(text.PageTexture(disc.page));
  // On whole output pixels, so that the software renderer copies the disc texel for texel.
  // Off a scale of 1, a quarter pixel keeps SDL's truncation of the corners on those pixels.
  const float side = static_cast<float>(TextEngine::DiscSize(halfPixels));
  const glm::vec2 corner = glm::round(Apply(full_, center) * ps - 0.5f * side);
  const float nudge = ps == 1.f ? 0.f : 0.25f;
  const glm::vec2 tl = (corner + nudge) / ps, br = (corner + side + nudge) / ps;
  const glm::vec2 page(text.PageSize());
  const glm::vec2 uv0 = glm::vec2(static_cast<float>(disc.x), static_cast<float>(disc.y)) / page;
  const glm::vec2 uv1 = glm::vec2(static_cast<float>(disc.x + disc.w), static_cast<float>(disc.y + disc.h)) / page;
  Quad(tl, br, c, uv0, uv1);
  return true;
}

void RenderContext::FillUprightRectPx(glm::vec2 a, glm::vec2 b, SDL_Color c) {
  EndPiece();
  if (c.a == 0) return;
  const float ps = device_.pixelScale();
  const glm::vec2 lo = glm::min(a, b) * ps, hi = glm::max(a, b) * ps;
  if (!(hi.x > lo.x && hi.y > lo.y)) return;
  // Along each axis: the pixel the low edge crosses, the whole pixels, the pixel the high edge
  // crosses; each with its share of covered length.
  struct Span {
    float from, to, cover;
  };
  auto spans = [](float l, float h, Span out[3]) {
    const float fl = std::floor(l), ch = std::ceil(h);
    if (ch - fl <= 1.f) {
      out[0] = {fl, ch, h - l};
      return 1;
    }
    int n = 0;
    const float cl = std::ceil(l), fh = std::floor(h);
    if (cl > l) out[n++] = {fl, cl, cl - l};
    if (fh > cl) out[n++] = {cl, fh, 1.f};
    if (h > fh) out[n++] = {fh, ch, h - fh};
    return n;
  };
  Span xs[3], ys[3];
  const int nx = spans(lo.x, hi.x, xs), ny = spans(lo.y, hi.y, ys);
  UseTexture(nullptr);
  // SDL truncates a rectangle's corners to whole pixels: off a scale of 1 a quarter pixel keeps
  // them on the intended ones.
  const float nudge = ps == 1.f ? 0.f : 0.25f;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      SDL_Color sc = c;
      sc.a = static_cast<Uint8>(std::lround(static_cast<float>(c.a) * xs[i].cover * ys[j].cover));
      if (sc.a == 0) continue;
      Quad(glm::vec2(xs[i].from + nudge, ys[j].from + nudge) / ps, glm::vec2(xs[i].to + nudge, ys[j].to + nudge) / ps,
           sc, {0.f, 0.f}, {0.f, 0.f});
    }
  }
}

bool RenderContext::RoundedBoxPx(glm::vec2 center, glm::vec2 size, float radius, SDL_Color c) {
  if (c.a == 0) return true;
  const float ps = device_.pixelScale();
  const float sx = std::abs(full_[0][0]) * ps, sy = std::abs(full_[1][1]) * ps;
  if (!(sx > 0.f) || std::abs(sx - sy) > 1e-3f * sx) return false;
  const glm::vec2 h = glm::abs(size) * 0.5f;
  const float r = std::clamp(radius, 0.f, std::min(h.x, h.y));
  const long quarters = std::lround(4.f * r * sx);
  if (quarters < 4 || quarters > TextEngine::kMaxCornerQuarters) return false;
  // Sides on eighths of an output pixel (within a sixteenth of where they are), which the
  // corner patches are made for; half a pixel up and left, where SDL's triangle filler puts the
  // same box as a fan (outlines and other shapes drawn over it stay in place).
  auto eighths = [](float v) { return std::round(8.f * v) / 8.f; };
  const glm::vec2 p0 = Apply(full_, center - h) * ps - 0.5f, p1 = Apply(full_, center + h) * ps - 0.5f;
  const glm::vec2 lo(eighths(std::min(p0.x, p1.x)), eighths(std::min(p0.y, p1.y)));
  const glm::vec2 hi(eighths(std::max(p0.x, p1.x)), eighths(std::max(p0.y, p1.y)));
  const float rp = 0.25f * static_cast<float>(quarters);
  // The corners' boxes of whole pixels end at columns x0, x1 and rows y0, y1.
  const float x0 = std::ceil(lo.x + rp), x1 = std::floor(hi.x - rp);
  const float y0 = std::ceil(lo.y + rp), y1 = std::floor(hi.y - rp);
  if (x0 > x1 || y0 > y1) return false;
  auto in8 = [](float f) { return static_cast<int>(std::lround(8.f * f)) & 7; };
  const int lx = in8(lo.x - std::floor(lo.x)), ly = in8(lo.y - std::floor(lo.y));
  const int hx = in8(std::ceil(hi.x) - hi.x), hy = in8(std::ceil(hi.y) - hi.y);
  const int q = static_cast<int>(quarters);
  TextEngine& text = device_.text();
  const AtlasPatch* corners[4] = {&text.Corner(q, lx, ly, 0), &text.Corner(q, hx, ly, 1), &text.Corner(q, hx, hy, 2),
                                  &text.Corner(q, lx, hy, 3)};
  for (const AtlasPatch* patch : corners)
    if (patch->page < 0 || patch->page != corners[0]->page) return false;
  FillUprightRectPx(glm::vec2(x0, lo.y) / ps, glm::vec2(x1, y0) / ps, c);
  FillUprightRectPx(glm::vec2(lo.x, y0) / ps, glm::vec2(hi.x, y1) / ps, c);
  FillUprightRectPx(glm::vec2(x0, y1) / ps, glm::vec2(x1, hi.y) / ps, c);
  EndPiece();
  UseTexture(text.PageTexture(corners[0]->page));
  Reserve(16);
  // On whole output pixels, as a disc (a quarter pixel off a scale of 1 keeps SDL's truncation
  // of the corners on those pixels).
  const float nudge = ps == 1.f ? 0.f : 0.25f;
  const glm::vec2 at[4] = {{std::floor(lo.x), std::floor(lo.y)}, {x1, std::floor(lo.y)}, {x1, y1}, {std::floor(lo.x), y1}};
  const glm::vec2 page(text.PageSize());
  for (int i = 0; i < 4; ++i) {
    const AtlasPatch& patch = *corners[i];
    const glm::vec2 extent(static_cast<float>(patch.w), static_cast<float>(patch.h));
    const glm::vec2 uv0 = glm::vec2(static_cast<float>(patch.x), static_cast<float>(patch.y)) / page;
    Quad((at[i] + nudge) / ps, (at[i] + extent + nudge) / ps, c, uv0, uv0 + extent / page);
  }
  return true;
}

void RenderContext::Reserve(size_t vertices) {
  if (vertices_.size() - batchV0_ + vertices > kMaxBatchVertices) EndBatch();
}

int RenderContext::Vertex(glm::vec2 px, SDL_Color c, glm::vec2 uv) {
  vertices_.push_back(SDL_Vertex{SDL_FPoint{px.x, px.y}, c, SDL_FPoint{uv.x, uv.y}});
  return NextVertex() - 1;
}

void RenderContext::Triangle(int a, int b, int c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void RenderContext::EndPiece() {
  const size_t i1 = indices_.size(), v1 = vertices_.size();
  if (keeping_ && i1 > pieceI0_) {
    glm::vec2 lo(vertices_[pieceV0_].position.x, vertices_[pieceV0_].position.y), hi = lo;
    for (size_t v = pieceV0_; v < v1; ++v) {
      const glm::vec2 p(vertices_[v].position.x, vertices_[v].position.y);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // A pixel of margin: SDL rounds the corners of what it fills and copies.
    const glm::vec2 a = glm::floor(lo) - 1.f, b = glm::ceil(hi) + 1.f;
    SDL_Rect box{static_cast<int>(std::max(a.x, -1e6f)), static_cast<int>(std::max(a.y, -1e6f)), 0, 0};
    box.w = static_cast<int>(std::min(b.x, 1e6f)) - box.x;
    box.h = static_cast<int>(std::min(b.y, 1e6f)) - box.y;
    if (clip_ && !SDL_IntersectRect(&box, &*clip_, &box)) box = SDL_Rect{0, 0, 0, 0};
    if (box.w > 0 && box.h > 0) {
      uint64_t h = Digest(0x2545f4914f6cdd1dull, &texture_, sizeof texture_);
      const SDL_Rect clip = clip_.value_or(SDL_Rect{-1, -1, -1, -1});
      h = Digest(h, &clip, sizeof clip);
      h = Digest(h, vertices_.data() + pieceV0_, (v1 - pieceV0_) * sizeof(SDL_Vertex));
      // Its triangles counted from its own first vertex, wherever the piece sits in the batch.
      const int first = static_cast<int>(pieceV0_ - batchV0_);
      for (size_t i = pieceI0_; i < i1; ++i) {
        const int local = indices_[i] - first;
        h = Digest(h, &local, sizeof local);
      }
      pieces_.push_back(DrawnPiece{h, box, texture_ != nullptr});
      spans_.push_back(PieceSpan{batches_.size(), pieceI0_ - batchI0_, i1 - batchI0_});
    }
  }
  pieceV0_ = v1;
  pieceI0_ = i1;
}

void RenderContext::EndBatch() {
  EndPiece();
  const size_t nv = vertices_.size() - batchV0_, ni = indices_.size() - batchI0_;
  if (ni > 0) {
    const SDL_Vertex* v = vertices_.data() + batchV0_;
    const int* idx = indices_.data() + batchI0_;
    AddToFingerprint(&texture_, sizeof texture_);
    AddToFingerprint(v, nv * sizeof(SDL_Vertex));
    AddToFingerprint(idx, ni * sizeof(int));
    if (keeping_) {
      batches_.push_back(Batch{texture_, clip_, batchV0_, vertices_.size(), batchI0_, indices_.size()});
    } else if (submitting_) {
      SDL_RenderGeometry(device_.renderer(), texture_, v, static_cast<int>(nv), idx, static_cast<int>(ni));
      lastShown_ = false;  // drawn outside a kept frame: the next frame is drawn whole
    }
    trianglesThisFrame_ += ni / 3;
    ++flushesThisFrame_;
  }
  if (keeping_) {
    batchV0_ = pieceV0_ = vertices_.size();
    batchI0_ = pieceI0_ = indices_.size();
  } else {
    vertices_.clear();
    indices_.clear();
    batchV0_ = batchI0_ = pieceV0_ = pieceI0_ = 0;
  }
}

void RenderContext::Flush() {
  EndBatch();
  if (!keeping_) return;
  // Someone is about to read the target or draw on it through SDL: the frame so far goes out
  // whole, and the next frame is drawn whole too.
  SubmitKeptFrame();
  keeping_ = false;
  lastShown_ = false;
  DropKeptFrame();
}

void RenderContext::SetClipRect(std::optional<SDL_Rect> rect) {
  EndBatch();
  const SDL_Rect r = rect.value_or(SDL_Rect{-1, -1, -1, -1});
  AddToFingerprint(&r, sizeof r);
  clip_ = rect;
  if (submitting_ && !keeping_) SDL_RenderSetClipRect(device_.renderer(), rect ? &*rect : nullptr);
}

void RenderContext::SubmitKeptFrame() {
  SDL_Renderer* r = device_.renderer();
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, background_.r, background_.g, background_.b, 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  for (const Batch& b : batches_) {
    SDL_RenderSetClipRect(r, b.clip ? &*b.clip : nullptr);
    SDL_RenderGeometry(r, b.texture, vertices_.data() + b.v0, static_cast<int>(b.v1 - b.v0), indices_.data() + b.i0,
                       static_cast<int>(b.i1 - b.i0));
  }
  SDL_RenderSetClipRect(r, clip_ ? &*clip_ : nullptr);
  redrawn_ = Redrawn{true, 1, static_cast<long>(device_.logicalSize().x) * device_.logicalSize().y};
}

void RenderContext::SubmitKeptRects() {
  SDL_Renderer* r = device_.renderer();
  redrawn_ = Redrawn{false, rects_.size(), 0};
  for (const SDL_Rect& area : rects_) {
    redrawn_.pixels += static_cast<long>(area.w) * area.h;
    // The area first takes the background back, then every piece that reaches into it, in order.
    SDL_RenderSetClipRect(r, &area);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, background_.r, background_.g, background_.b, 255);
    const SDL_Rect fill{area.x - 1, area.y - 1, area.w + 2, area.h + 2};
    SDL_RenderFillRect(r, &fill);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    size_t p = 0;
    for (size_t bi = 0; bi < batches_.size(); ++bi) {
      const Batch& b = batches_[bi];
      picked_.clear();
      for (; p < spans_.size() && spans_[p].batch == bi; ++p) {
        if (!SDL_HasIntersection(&pieces_[p].box, &area)) continue;
        picked_.insert(picked_.end(), indices_.begin() + static_cast<std::ptrdiff_t>(b.i0 + spans_[p].i0),
                       indices_.begin() + static_cast<std::ptrdiff_t>(b.i0 + spans_[p].i1));
      }
      if (picked_.empty()) continue;
      SDL_Rect clip = area;
      if (b.clip && !SDL_IntersectRect(&*b.clip, &area, &clip)) continue;
      SDL_RenderSetClipRect(r, &clip);
      SDL_RenderGeometry(r, b.texture, vertices_.data() + b.v0, static_cast<int>(b.v1 - b.v0), picked_.data(),
                         static_cast<int>(picked_.size()));
    }
  }
  SDL_RenderSetClipRect(r, nullptr);
}

void RenderContext::EndFrame() {
  EndBatch();
  SetClipRect(std::nullopt);
  if (!keeping_) return;
  keeping_ = false;
  const glm::ivec2 size = device_.logicalSize();
  const uint64_t textures = device_.text().textureGeneration();
  const float scale = device_.pixelScale();
  // The target shows the last kept frame; a new background, scale or texture content (the
  // atlas started over, a picture went) leaves nothing of it to keep.
  const bool same = lastShown_ && SameColor(background_, lastBackground_) && scale == lastScale_ &&
                    textures == lastTextures_;
  if (!same || !region_.Plan(lastPieces_, pieces_, SDL_Rect{0, 0, size.x, size.y}, rects_))
    SubmitKeptFrame();
  else
    SubmitKeptRects();
  lastShown_ = true;
  lastBackground_ = background_;
  lastScale_ = scale;
  lastTextures_ = textures;
  std::swap(lastPieces_, pieces_);
  DropKeptFrame();
}

// Fills with a one-output-pixel fringe fading to transparent, so edges do not stair-step.
void RenderContext::FillConvexPx(std::vector<glm::vec2>& px, SDL_Color c) {
  EndPiece();
  if (c.a == 0) return;
  Dedupe(px);
  const size_t n = px.size();
  if (n < 3) return;
  const float area = SignedArea(px);
  if (std::abs(area) < 1e-6f) return;
  UseTexture(nullptr);
  Reserve(2 * n + 1);

  glm::vec2 lo = px[0], hi = px[0], centroid{0.f, 0.f};
  for (const auto& p : px) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    centroid += p;
  }
  centroid /= static_cast<float>(n);
  const float fringe = 1.f / device_.pixelScale();
  const bool feather = std::min(hi.x - lo.x, hi.y - lo.y) > 2.f * fringe;

  const int center = Vertex(centroid, c);
  if (!feather) {
    const int first = NextVertex();
    for (const auto& p : px) Vertex(p, c);
    for (size_t i = 0; i < n; ++i) Triangle(center, first + static_cast<int>(i), first + static_cast<int>((i + 1) % n));
    return;
  }
  MiterOffsets(px, area > 0.f ? 1.f : -1.f, normals_, offsets_);
  const SDL_Color clear{c.r, c.g, c.b, 0};
  const int inner = NextVertex();
  for (size_t i = 0; i < n; ++i) Vertex(px[i] - offsets_[i] * (0.5f * fringe), c);
  const int outer = NextVertex();
  for (size_t i = 0; i < n; ++i) Vertex(px[i] + offsets_[i] * (0.5f * fringe), clear);
  for (size_t i = 0; i < n; ++i) {
    const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % n);
    Triangle(center, inner + a, inner + b);
    Triangle(inner + a, outer + a, outer + b);
    Triangle(inner + a, outer + b, inner + b);
  }
}

void RenderContext::StrokeClosedPx(std::vector<glm::vec2>& px, float width, SDL_Color c) {
  EndPiece();
  if (c.a == 0 || !(width > 0.f)) return;
  Dedupe(px);
  const size_t n = px.size();
  if (n < 2) return;
  const float area = SignedArea(px);
  UseTexture(nullptr);
  Reserve(4 * n);
  MiterOffsets(px, area >= 0.f ? 1.f : -1.f, normals_, offsets_);

  // Four loops across the band: transparent, solid, solid, transparent. A band thinner than the
  // fringe keeps the fringe's width and fades instead.
  const float fringe = 1.f / device_.pixelScale();
  const float half = std::max(width, fringe) * 0.5f;
  SDL_Color solid = c;
  if (width < fringe) solid.a = static_cast<Uint8>(std::lround(c.a * width / fringe));
  const SDL_Color clear{c.r, c.g, c.b, 0};
  const float radii[4] = {half + 0.5f * fringe, half - 0.5f * fringe, -(half - 0.5f * fringe), -(half + 0.5f * fringe)};
  const SDL_Color colors[4] = {clear, solid, solid, clear};
  int loop[4];
  for (int k = 0; k < 4; ++k) {
    loop[k] = NextVertex();
    for (size_t i = 0; i < n; ++i) Vertex(px[i] + offsets_[i] * radii[k], colors[k]);
  }
  for (int k = 0; k < 3; ++k) {
    for (size_t i = 0; i < n; ++i) {
      const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % n);
      Triangle(loop[k] + a, loop[k + 1] + a, loop[k + 1] + b);
      Triangle(loop[k] + a, loop[k + 1] + b, loop[k] + b);
    }
  }
}

// --- shapes ------------------------------------------------------------------------------------

void RenderContext::FillRect(glm::vec2 center, glm::vec2 size, const Color& color) {
  FillRoundedRect(center, size, 0.f, color);
}

void RenderContext::FillRoundedRect(glm::vec2 center, glm::vec2 size, float radius, const Color& color) {
  if (radius > 0.f && !device_.accelerated() && Upright() && RoundedBoxPx(center, size, radius, ToSdl(color)))
    return;
  if (!(radius > 0.f) && !device_.accelerated() && Upright()) {
    // A soft edge across the pixel it crosses is the pixel's coverage: the same picture as
    // triangles with a fringe, at the cost of filling rectangles. Boxes too thin for a fringe
    // keep their hard edges.
    const glm::vec2 h = glm::abs(size) * 0.5f;
    const glm::vec2 a = Apply(full_, center - h), b = Apply(full_, center + h);
    const glm::vec2 extent = glm::abs(b - a) * device_.pixelScale();
    if (std::min(extent.x, extent.y) > 2.f) {
      FillUprightRectPx(a, b, ToSdl(color));
      return;
    }
  }
  RoundedRectPath(center, size, radius, local_);
  TransformToPx(local_, path_);
  FillConvexPx(path_, ToSdl(color));
}

void RenderContext::FillCircle(glm::vec2 center, float radius, const Color& color) {
  FillEllipse(center, {radius, radius}, color);
}

// Vertex colours blend top to bottom on the GPU: no bands, no seams. No fringe, since a
// backdrop's edges lie on or beyond the screen's.
void RenderContext::FillGradient(glm::vec2 center, glm::vec2 size, const Color& top, const Color& bottom) {
  EndPiece();
  const glm::vec2 h = size * 0.5f;
  // Unit space is y-up: the top edge is at +y.
  const SDL_Color ct = ToSdl(top), cb = ToSdl(bottom);
  const glm::vec2 p0 = Apply(full_, center + glm::vec2(-h.x, h.y)), p1 = Apply(full_, center + glm::vec2(h.x, -h.y));
  if (!device_.accelerated() && Upright() && (ct.r != cb.r || ct.g != cb.g || ct.b != cb.b || ct.a != cb.a)) {
    // The software renderer interpolates a triangle's colours pixel by pixel, at many times the
    // cost of filling a rectangle: the gradient goes row by row of output pixels instead, each
    // row in the colour its centre has.
    UseTexture(nullptr);
    const float ps = device_.pixelScale();
    const float y0 = std::min(p0.y, p1.y) * ps, y1 = std::max(p0.y, p1.y) * ps;
    const float x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
    const bool downward = p0.y <= p1.y;
    for (float y = std::floor(y0); y < y1; y += 1.f) {
      const float top = std::max(y, y0), bottom = std::min(y + 1.f, y1);
      float t = y1 > y0 ? (0.5f * (top + bottom) - y0) / (y1 - y0) : 0.f;
      if (!downward) t = 1.f - t;
      auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(a + (b - a) * t)); };
      const SDL_Color c{mix(ct.r, cb.r), mix(ct.g, cb.g), mix(ct.b, cb.b), mix(ct.a, cb.a)};
      Quad({x0, top / ps}, {x1, bottom / ps}, c, {0.f, 0.f}, {0.f, 0.f});
    }
    return;
  }
  UseTexture(nullptr);
  Reserve(4);
  const int a = Vertex(p0, ct);
  const int b = Vertex(Apply(full_, center + glm::vec2(h.x, h.y)), ct);
  const int c = Vertex(p1, cb);
  const int d = Vertex(Apply(full_, center + glm::vec2(-h.x, -h.y)), cb);
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void RenderContext::FillEllipse(glm::vec2 center, glm::vec2 radii, const Color& color) {
  const SDL_Color c = ToSdl(color);
  if (c.a == 0) return;
  if (radii.x == radii.y && DiscQuad(center, radii.x, c)) return;
  EllipsePath(center, radii, local_);
  TransformToPx(local_, path_);
  FillConvexPx(path_, ToSdl(color));
}

void RenderContext::FillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& color) {
  const glm::vec2 pts[3] = {a, b, c};
  FillPolygon(pts, color);
}

// The points must form a convex path, in either winding, because the fill fans out from their
// centroid.
void RenderContext::FillPolygon(std::span<const glm::vec2> points, const Color& color) {
  TransformToPx(points, path_);
  FillConvexPx(path_, ToSdl(color));
}

void RenderContext::DrawLine(glm::vec2 a, glm::vec2 b, float width, const Color& color) {
  const glm::vec2 pa = Apply(full_, a), pb = Apply(full_, b);
  glm::vec2 d = pb - pa;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Too short to have a direction; going on would divide by almost zero.
  if (len < 1e-4f) return;
  d /= len;
  const float fringe = 1.f / device_.pixelScale();
  float w = std::abs(width) * LineScale();
  Color c = color;
  if (w < 2.f * fringe) {  // hairlines keep a visible width and fade instead of vanishing
    // With a fringe of 1, a width of 0.5 is drawn 2 wide at a quarter of the alpha, which covers
    // the same total amount.
    c.a *= w / (2.f * fringe);
    w = 2.f * fringe;
  }
  // Half the width to each side of the line. The ends are square and stop exactly at a and b.
  const glm::vec2 n = glm::vec2(-d.y, d.x) * (0.5f * w);
  path_.clear();
  path_.push_back(pa + n);
  path_.push_back(pb + n);
  path_.push_back(pb - n);
  path_.push_back(pa - n);
  FillConvexPx(path_, ToSdl(c));
}

void RenderContext::DrawRing(glm::vec2 center, float radius, float thickness, const Color& color) {
  EllipsePath(center, {radius, radius}, local_);
  TransformToPx(local_, path_);
  StrokeClosedPx(path_, std::abs(thickness) * LineScale(), ToSdl(color));
}

void RenderContext::DrawRectOutline(glm::vec2 center, glm::vec2 size, float thickness, const Color& color) {
  DrawRoundedRectOutline(center, size, 0.f, thickness, color);
}

void RenderContext::DrawRoundedRectOutline(glm::vec2 center, glm::vec2 size, float radius, float thickness,
                                           const Color& color) {
  RoundedRectPath(center, size, radius, local_);
  TransformToPx(local_, path_);
  StrokeClosedPx(path_, std::abs(thickness) * LineScale(), ToSdl(color));
}

void RenderContext::DrawPolygonOutline(std::span<const glm::vec2> points, float thickness, const Color& color) {
  TransformToPx(points, path_);
  StrokeClosedPx(path_, std::abs(thickness) * LineScale(), ToSdl(color));
}

void RenderContext::DrawShape(const Shape& shape, const Color& tint) {
  const Color c = Tinted(shape.color, tint);
  if (c.a <= 0.f) return;
  // A thickness above zero selects the outline for closed shapes. Gradients ignore it, and lines
  // take it as their width.
  const bool outline = shape.thickness > 0.f;
  switch (shape.kind) {
    case Shape::Kind::Rect:
      outline ? DrawRectOutline(shape.center, shape.size, shape.thickness, c) : FillRect(shape.center, shape.size, c);
      break;
    case Shape::Kind::RoundedRect:
      outline ? DrawRoundedRectOutline(shape.center, shape.size, shape.radius, shape.thickness, c)
              : FillRoundedRect(shape.center, shape.size, shape.radius, c);
      break;
    case Shape::Kind::Circle:
      if (outline) {
        // Shape size is the full width and height, so it is halved into radii. The ellipse is
        // stroked here directly because DrawRing takes a single radius.
        EllipsePath(shape.center, shape.size * 0.5f, local_);
        TransformToPx(local_, path_);
        StrokeClosedPx(path_, shape.thickness * LineScale(), ToSdl(c));
      } else {
        FillEllipse(shape.center, shape.size * 0.5f, c);
      }
      break;
    case Shape::Kind::Triangle:
    case Shape::Kind::Polygon:
      outline ? DrawPolygonOutline(shape.points, shape.thickness, c) : FillPolygon(shape.points, c);
      break;
    case Shape::Kind::Gradient: FillGradient(shape.center, shape.size, c, Tinted(shape.bottomColor, tint)); break;
    case Shape::Kind::Line:
      if (shape.points.size() >= 2) DrawLine(shape.points[0], shape.points[1], shape.thickness, c);
      break;
  }
}

void RenderContext::DrawSprite(const Sprite& sprite, glm::vec2 center, glm::vec2 size, const Color& tint, bool flipX,
                               bool flipY) {
  if (tint.a <= 0.f) return;
  // full_ is replaced directly, without touching model_, and must be put back before returning:
  // LayoutText draws icons between text runs and goes on using it.
  const glm::mat3 saved = full_;
  // Unit space is y-up; in a y-down space the sprite is turned upright.
  const float sy = (flipY ? -1.f : 1.f) * (viewYDown_ ? -1.f : 1.f);
  // Read from right to left: the sprite's unit space is scaled to size, with flips as negative
  // factors, then moved to the centre. Line widths scale too, by the geometric mean of the size:
  // 0.1 in a 2 x 8 sprite becomes 0.4.
  full_ = saved * Translate(center) * Scale({size.x * (flipX ? -1.f : 1.f), size.y * sy});
  for (const Shape& shape : sprite.shapes()) DrawShape(shape, tint);
  full_ = saved;
}

// --- text --------------------------------------------------------------------------------------

Rect2 RenderContext::DrawText(std::string_view text, glm::vec2 anchor, float fontSize, const Color& color,
                              const TextOptions& options) {
  return LayoutText(text, anchor, fontSize, options, true, color);
}

Rect2 RenderContext::MeasureText(std::string_view text, glm::vec2 anchor, float fontSize, const TextOptions& options) {
  return LayoutText(text, anchor, fontSize, options, false, Color::White());
}

// How a text's layout pixels are drawn: where they go in current units (the anchor, the
// alignment's offsets, the scale) and on to output pixels (`linear`), upright or turned.
struct RenderContext::TextPlacement {
  const TextOptions& options;
  glm::vec2 anchor;
  float ax = 0.f, ay = 0.f;
  float k = 1.f;  // current units per layout pixel
  float down = 1.f;
  float linear[4] = {1.f, 0.f, 0.f, 1.f};
  bool upright = true;
  glm::vec2 ToCurrent(float lx, float ly) const { return anchor + glm::vec2((lx - ax) * k, (ly - ay) * k * down); }
};

Rect2 RenderContext::LayoutText(std::string_view text, glm::vec2 anchor, float fontSize, const TextOptions& options,
                                bool draw, const Color& color) {
  Rect2 bounds{anchor, anchor};
  if (text.empty() || !(fontSize > 0.f)) return bounds;
  const float physicalPx = fontSize * LineScale() * device_.pixelScale();
  // Below two pixels a label is unreadable dust: nothing is laid out.
  if (!(physicalPx >= 2.f)) return bounds;
  int basePx = TextEngine::QuantizePx(physicalPx);
  if (draw && options.sizes) basePx = TextEngine::RasterPx(basePx, *options.sizes);
  TextPlacement at{options, anchor};
  at.k = fontSize / static_cast<float>(basePx);
  const int boxPx = options.boxWidth > 0.f ? static_cast<int>(std::lround(options.boxWidth / at.k)) : 0;
  TextEngine& engine = device_.text();

  // One line of one style needs no layout: its width is its glyphs' advances.
  const bool plain = TextEngine::IsPlain(text, options.richText, boxPx);
  TextLayout* layout = nullptr;
  float W = 0.f, H = 0.f, plainH = 0.f;
  FontFace plainFace = FontFace::Regular;
  if (plain) {
    plainFace = engine.FaceFor(options.bold, text, basePx);
    TTF_Font* font = engine.Font(plainFace, basePx);
    if (!font) return bounds;
    W = engine.RunWidth(plainFace, basePx, text);
    H = static_cast<float>(std::max(TTF_FontLineSkip(font), TTF_FontAscent(font) - TTF_FontDescent(font)));
    plainH = static_cast<float>(TTF_FontHeight(font));
  } else {
    layout = &engine.Layout(text, basePx, options.richText, options.bold, boxPx);
    W = boxPx > 0 ? static_cast<float>(boxPx) : layout->width;
    H = layout->height;
  }
  if (boxPx > 0 || options.alignment == TextAlignment::Center)
    at.ax = W * 0.5f;
  else if (options.alignment == TextAlignment::Right)
    at.ax = W;
  at.ay = options.verticalAlignment == VerticalAlignment::Top      ? 0.f
          : options.verticalAlignment == VerticalAlignment::Bottom ? H
                                                                   : H * 0.5f;
  at.down = viewYDown_ ? 1.f : -1.f;
  const glm::vec2 c0 = at.ToCurrent(0.f, 0.f), c1 = at.ToCurrent(W, H);
  bounds.min = glm::min(c0, c1);
  bounds.max = glm::max(c0, c1);
  if (!draw || color.a <= 0.f) return bounds;

  // Layout pixels to output pixels: upright text goes glyph by glyph from the atlas; turned
  // text from a picture of its own, made at the turn.
  const float ps = device_.pixelScale(), k = at.k, down = at.down;
  const float linear[4] = {ps * full_[0][0] * k, ps * full_[1][0] * k * down, ps * full_[0][1] * k,
                           ps * full_[1][1] * k * down};
  std::copy(linear, linear + 4, at.linear);
  at.upright = std::abs(linear[1]) + std::abs(linear[2]) <= 1e-3f * (std::abs(linear[0]) + std::abs(linear[3])) &&
               linear[0] > 0.f && linear[3] > 0.f;
  if (plain)
    DrawTextRun(at, text, plainFace, basePx, {0.f, 0.f, W, plainH}, color);
  else
    DrawTextPieces(at, *layout, W, color);
  return bounds;
}

// A laid-out text's pieces: its runs, and the icons among them, each line aligned in the width.
void RenderContext::DrawTextPieces(const TextPlacement& at, TextLayout& layout, float width, const Color& color) {
  const TextOptions& options = at.options;
  const SpriteAtlas& atlas = options.spriteAtlas ? *options.spriteAtlas : SpriteAtlas::main();
  for (TextLayout::Piece& p : layout.pieces) {
    const float lineW = layout.lineWidths[static_cast<size_t>(p.line)];
    const float off = options.alignment == TextAlignment::Left    ? 0.f
                      : options.alignment == TextAlignment::Right ? width - lineW
                                                                  : (width - lineW) * 0.5f;
    Color pc = color;
    if (p.color) pc = Color{p.color->r, p.color->g, p.color->b, p.color->a * color.a};
    if (p.sprite >= 0) {
      if (const Sprite* s = atlas.Get(p.sprite)) {
        const glm::vec2 centre = at.ToCurrent(off + p.x + p.w * 0.5f, p.y + p.h * 0.5f);
        // Icons keep their own colours unless a colour tag asks otherwise; they fade with the text.
        const Color tint = p.color ? pc : Color::White().WithAlpha(color.a);
        DrawSprite(*s, centre, glm::vec2(p.w, p.h) * at.k, tint);
      }
      continue;
    }
    DrawTextRun(at, p.text, p.face, p.fontPx, {off + p.x, p.y, p.w, p.h}, pc);
  }
}

namespace {

// The output pixels a box of current units covers.
SDL_Rect OutputBox(glm::vec2 a, glm::vec2 b, float ps) {
  const glm::vec2 lo = glm::floor(glm::min(a, b) * ps), hi = glm::ceil(glm::max(a, b) * ps);
  return SDL_Rect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                  static_cast<int>(hi.y - lo.y)};
}

}  // namespace

// The probe hears of a run with the output pixels of its glyphs (in probeGlyphs_), before they
// are drawn.
void RenderContext::TellProbe(const TextPlacement& at, std::string_view run, FontFace face, int px, const Color& color,
                              bool turned) {
  DrawnTextRun told;
  told.text = run;
  told.source = at.options.source;
  told.color = color;
  told.emPixels = at.k * static_cast<float>(px) * LineScale();
  told.bold = face != FontFace::Regular;
  told.turned = turned;
  told.glyphs = probeGlyphs_;
  probe_->BeforeRun(*this, told);
}

// One run of one face and size, its box in layout pixels (x, y, w, h).
void RenderContext::DrawTextRun(const TextPlacement& at, std::string_view run, FontFace face, int px,
                                const glm::vec4& box, const Color& color) {
  EndPiece();
  if (at.upright)
    DrawGlyphRun(at, run, face, px, box, color);
  else
    DrawTurnedRun(at, run, face, px, box, color);
}

// A turned run, from a picture of its own laid pixel for pixel: its corner on an output pixel.
void RenderContext::DrawTurnedRun(const TextPlacement& at, std::string_view run, FontFace face, int px,
                                  const glm::vec4& box, const Color& color) {
  const float ps = device_.pixelScale();
  const float x = box.x, y = box.y, w = box.z, h = box.w;
  const TurnedRun* turned = device_.text().Turned(face, px, run, w, h, at.linear);
  if (!turned) return;
  const glm::vec2 centre = Apply(full_, at.ToCurrent(x + w * 0.5f, y + h * 0.5f)) * ps;
  const glm::vec2 tl = glm::round(centre - glm::vec2(turned->centreX, turned->centreY)) / ps;
  const glm::vec2 br = tl + glm::vec2(static_cast<float>(turned->w), static_cast<float>(turned->h)) / ps;
  if (probe_) {
    probeGlyphs_.assign(1, DrawnGlyph{OutputBox(tl, br, ps), nullptr, SDL_Rect{0, 0, 0, 0}});
    TellProbe(at, run, face, px, color, true);
  }
  UseTexture(turned->texture);
  Reserve(4);
  Quad(tl, br, ToSdl(color), {0.f, 0.f}, {1.f, 1.f});
}

// An upright run, glyph by glyph from the atlas.
void RenderContext::DrawGlyphRun(const TextPlacement& at, std::string_view run, FontFace face, int px,
                                 const glm::vec4& box, const Color& color) {
  TextEngine& engine = device_.text();
  TTF_Font* font = engine.Font(face, px);
  if (!font) return;
  const float ps = device_.pixelScale();
  const float x = box.x, y = box.y;
  const SDL_Color sc = ToSdl(color);
  const glm::vec2 page = glm::vec2(engine.PageSize());
  // Each glyph of the run with its left edge, in layout pixels.
  auto eachGlyph = [&](auto&& fn) {
    int pen = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < run.size();) {
      const uint32_t cp = NextCodepoint(run, i);
      if (prev) pen += TTF_GetFontKerningSizeGlyphs32(font, prev, cp);
      prev = cp;
      const Glyph& g = engine.GlyphOf(face, px, cp, true);
      fn(g, x + static_cast<float>(pen + g.offsetX));
      pen += g.advance;
    }
  };
  if (probe_) {
    probeGlyphs_.clear();
    eachGlyph([&](const Glyph& g, float gx) {
      if (g.page < 0) return;
      probeGlyphs_.push_back(DrawnGlyph{
          OutputBox(Apply(full_, at.ToCurrent(gx, y)),
                    Apply(full_, at.ToCurrent(gx + static_cast<float>(g.w), y + static_cast<float>(g.h))), ps),
          engine.PageSurface(g.page), SDL_Rect{g.x, g.y, g.w, g.h}});
    });
    TellProbe(at, run, face, px, color, false);
  }
  eachGlyph([&](const Glyph& g, float gx) {
    SDL_Texture* tex = engine.PageTexture(g.page);
    if (!tex) return;
    UseTexture(tex);
    Reserve(4);
    const float x0 = gx, x1 = gx + static_cast<float>(g.w), y0 = y, y1 = y + static_cast<float>(g.h);
    const glm::vec2 uv0 = glm::vec2(static_cast<float>(g.x), static_cast<float>(g.y)) / page;
    const glm::vec2 uv1 = glm::vec2(static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h)) / page;
    const int v0 = Vertex(Apply(full_, at.ToCurrent(x0, y0)), sc, uv0);
    const int v1 = Vertex(Apply(full_, at.ToCurrent(x1, y0)), sc, {uv1.x, uv0.y});
    const int v2 = Vertex(Apply(full_, at.ToCurrent(x1, y1)), sc, uv1);
    const int v3 = Vertex(Apply(full_, at.ToCurrent(x0, y1)), sc, {uv0.x, uv1.y});
    Triangle(v0, v1, v2);
    Triangle(v0, v2, v3);
  });
}

}  // namespace zuno
