#include "engine/render/RedrawRegion.h"

#include <algorithm>

namespace zuno {
namespace {

// How far ahead a piece is looked for in the other frame when the two part ways: a piece that
// appeared, went or changed is found again within a few places.
constexpr size_t kLookAhead = 48;
// Two boxes become one when that adds at most this many pixels that neither covers.
constexpr long kMergeSlack = 48 * 48;

long Area(const SDL_Rect& r) { return static_cast<long>(r.w) * static_cast<long>(r.h); }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The pixels a merge would add that neither box covers (overlapping boxes merge for free).
long Growth(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect both;
  const long overlap = SDL_IntersectRect(&a, &b, &both) ? Area(both) : 0;
  return Area(Union(a, b)) - Area(a) - Area(b) + overlap;
}

}  // namespace

void RedrawRegion::Mark(const SDL_Rect& box) {
  if (box.w > 0 && box.h > 0) boxes_.push_back(box);
}

bool RedrawRegion::Plan(std::span<const DrawnPiece> before, std::span<const DrawnPiece> now, const SDL_Rect& screen,
                        std::vector<SDL_Rect>& rects) {
  rects.clear();
  boxes_.clear();
  // Walk both frames in order. Where they part ways, the nearer of "a piece of `before` went"
  // and "a piece of `now` came" is taken; the pieces matched so stay in the same order in both.
  size_t i = 0, j = 0;
  while (i < before.size() && j < now.size()) {
    if (boxes_.size() > kMaxBoxes) return false;
    if (before[i].digest == now[j].digest) {
      ++i, ++j;
      continue;
    }
    size_t gone = 0, came = 0;
    for (size_t k = 1; k <= kLookAhead && i + k < before.size(); ++k)
      if (before[i + k].digest == now[j].digest) {
        gone = k;
        break;
      }
    for (size_t k = 1; k <= kLookAhead && j + k < now.size(); ++k)
      if (now[j + k].digest == before[i].digest) {
        came = k;
        break;
      }
    if (gone && (!came || gone <= came)) {
      for (; gone > 0; --gone) Mark(before[i++].box);
    } else if (came) {
      for (; came > 0; --came) Mark(now[j++].box);
    } else {
      Mark(before[i++].box);
      Mark(now[j++].box);
    }
  }
  for (; i < before.size(); ++i) Mark(before[i].box);
  for (; j < now.size(); ++j) Mark(now[j].box);
  if (boxes_.size() > kMaxBoxes) return false;

  for (const SDL_Rect& b : boxes_) {
    SDL_Rect in;
    if (!SDL_IntersectRect(&b, &screen, &in)) continue;
    rects.push_back(in);
  }
  // Merge what lies close together until nothing more merges cheaply, then the cheapest pairs
  // until few are left.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < rects.size(); ++a)
      for (size_t b = a + 1; b < rects.size();) {
        if (Growth(rects[a], rects[b]) <= kMergeSlack) {
          rects[a] = Union(rects[a], rects[b]);
          rects[b] = rects.back();
          rects.pop_back();
          merged = true;
        } else {
          ++b;
        }
      }
  }
  while (rects.size() > kMaxRects) {
    size_t bestA = 0, bestB = 1;
    long best = Growth(rects[0], rects[1]);
    for (size_t a = 0; a < rects.size(); ++a)
      for (size_t b = a + 1; b < rects.size(); ++b)
        if (const long g = Growth(rects[a], rects[b]); g < best) best = g, bestA = a, bestB = b;
    rects[bestA] = Union(rects[bestA], rects[bestB]);
    rects[bestB] = rects.back();
    rects.pop_back();
  }
  // A rectangle that reaches into an uncut piece takes all of it (which may reach others).
  for (SDL_Rect& r : rects)
    for (bool grown = true; grown;) {
      grown = false;
      for (const DrawnPiece& p : now) {
        if (!p.uncut || !SDL_HasIntersection(&p.box, &r)) continue;
        const SDL_Rect u = Union(r, p.box);
        SDL_Rect in;
        if (!SDL_IntersectRect(&u, &screen, &in) || (in.x == r.x && in.y == r.y && in.w == r.w && in.h == r.h))
          continue;
        r = in;
        grown = true;
      }
    }
  long area = 0;
  for (const SDL_Rect& r : rects) area += Area(r);
  return static_cast<float>(area) <= kMaxShare * static_cast<float>(Area(screen));
}

}  // namespace zuno
