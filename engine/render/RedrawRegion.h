#pragma once
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <span>
#include <vector>

namespace zuno {

// One piece of a frame's geometry as the redraw sees it: a digest of everything that decides
// its pixels (texture, clipping, vertices, triangles) and the box, in logical pixels, outside
// which it changes none.
struct DrawnPiece {
  uint64_t digest = 0;
  SDL_Rect box{0, 0, 0, 0};
  // Redrawn whole or not at all: SDL samples a stretched picture cut by a clip otherwise than
  // the same picture whole.
  bool uncut = false;
};

// Where two frames of pieces, drawn in order over the same background, may differ. A piece of
// one frame that the other does not draw at the same place in the order marks its box; outside
// every marked box both frames composite the same pieces in the same order, so their pixels are
// equal there. The marked boxes are merged into a few rectangles to redraw, each grown over
// the uncut pieces it reaches into.
class RedrawRegion {
 public:
  static constexpr size_t kMaxRects = 8;
  // Past this many marked boxes, or this share of the screen, one whole redraw costs less.
  static constexpr size_t kMaxBoxes = 256;
  static constexpr float kMaxShare = 0.6f;

  // The rectangles (logical pixels, inside `screen`) to redraw to turn `before` into `now`:
  // empty when they are the same. False: redraw the whole frame.
  bool Plan(std::span<const DrawnPiece> before, std::span<const DrawnPiece> now, const SDL_Rect& screen,
            std::vector<SDL_Rect>& rects);

 private:
  void Mark(const SDL_Rect& box);
  std::vector<SDL_Rect> boxes_;
};

}  // namespace zuno
