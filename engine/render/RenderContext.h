#pragma once
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <cstring>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/render/RedrawRegion.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"
#include "engine/render/TextProbe.h"

namespace zuno {

class RenderDevice;
class Transform;

// An axis-aligned box in the coordinates of whoever asked.
struct Rect2 {
  glm::vec2 min{0.f, 0.f}, max{0.f, 0.f};
  glm::vec2 size() const { return max - min; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Draws into a device. Coordinates pass through the model matrix, then the view matrix, to
// logical pixels (origin top left, y down). The render system sets the view to the camera
// (world units, y up) or to identity (screen space) and the model to each renderer's transform.
// Geometry is batched and handed to SDL_RenderGeometry when the texture changes or on Flush.
//
// Offscreen, a frame is gathered whole and handed over when it ends, and only where it differs
// from the frame before: the target still holds that frame, and what both frames draw the same
// way, in the same order, needs no drawing again (see RedrawRegion). Drawing through SDL
// directly (after Flush) makes the next frame a whole one again.
class RenderContext {
 public:
  explicit RenderContext(RenderDevice& device);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  RenderDevice& device() { return device_; }
  glm::vec2 logicalSize() const;

  // Transforms. Setting the view resets the model to identity.
  void SetView(const glm::mat3& view);
  void SetScreenView() { SetView(glm::mat3(1.f)); }
  const glm::mat3& view() const { return view_; }
  void SetModel(const glm::mat3& model);
  void SetModel(const Transform& transform);
  const glm::mat3& model() const { return model_; }
  // Position, rotation about z and scale of a transform as a 2D matrix.
  static glm::mat3 Matrix2D(const Transform& transform);
  // A point of the current coordinates in logical pixels.
  glm::vec2 ToPixels(glm::vec2 p) const;

  // Filled shapes (current coordinates).
  void FillRect(glm::vec2 center, glm::vec2 size, const Color& color);
  void FillRoundedRect(glm::vec2 center, glm::vec2 size, float radius, const Color& color);
  void FillCircle(glm::vec2 center, float radius, const Color& color);
  void FillEllipse(glm::vec2 center, glm::vec2 radii, const Color& color);
  void FillGradient(glm::vec2 center, glm::vec2 size, const Color& top, const Color& bottom);
  void FillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& color);
  // Convex, or star-shaped about the centroid of its points.
  void FillPolygon(std::span<const glm::vec2> points, const Color& color);
  // Strokes, centred on the path.
  void DrawLine(glm::vec2 a, glm::vec2 b, float width, const Color& color);
  void DrawRing(glm::vec2 center, float radius, float thickness, const Color& color);
  void DrawRectOutline(glm::vec2 center, glm::vec2 size, float thickness, const Color& color);
  void DrawRoundedRectOutline(glm::vec2 center, glm::vec2 size, float radius, float thickness, const Color& color);
  void DrawPolygonOutline(std::span<const glm::vec2> points, float thickness, const Color& color);

  void DrawShape(const Shape& shape, const Color& tint = Color::White());
  // Maps the sprite's unit square onto `size` around `center`. Its y axis points up on screen
  // in screen space too.
  void DrawSprite(const Sprite& sprite, glm::vec2 center, glm::vec2 size, const Color& tint = Color::White(),
                  bool flipX = false, bool flipY = false);

  // Text with its em height `fontSize` in current units; returns the block's box.
  Rect2 DrawText(std::string_view text, glm::vec2 anchor, float fontSize, const Color& color,
                 const TextOptions& options = {});
  // The box DrawText would fill, without drawing.
  Rect2 MeasureText(std::string_view text, glm::vec2 anchor, float fontSize, const TextOptions& options = {});

  // Clipping in logical pixels (scroll views); nullopt switches it off.
  void SetClipRect(std::optional<SDL_Rect> rect);
  // Hands everything drawn so far to SDL. Call before drawing through SDL directly.
  void Flush();
  // Triangles handed to SDL this frame (for benchmarks and tests).
  size_t trianglesThisFrame() const { return trianglesThisFrame_; }
  size_t flushesThisFrame() const { return flushesThisFrame_; }
  // The device starts and ends each frame; `background` fills the frame before it is drawn.
  void BeginFrame(SDL_Color background);
  void EndFrame();

  // Redrawing only what changed (offscreen targets, on by default there). Off, every frame is
  // drawn whole, as a window draws it.
  void SetPartialRedraw(bool on) { partialRedraw_ = on; }
  // This frame is kept until it ends (the device does not clear the target for it).
  bool keepingFrame() const { return keeping_; }
  // What the last frame handed to SDL: the whole frame, or `redrawnRects` rectangles (none when
  // nothing changed) covering `redrawnPixels` logical pixels.
  struct Redrawn {
    bool whole = true;
    size_t rects = 0;
    long pixels = 0;
  };
  const Redrawn& redrawn() const { return redrawn_; }

  // A digest of everything handed over this frame (geometry, textures, clipping): two frames
  // with the same one look the same. While not submitting, nothing reaches SDL; the frame is
  // only summed up (the window uses it to draw only what changed).
  uint64_t fingerprint() const { return fingerprint_; }
  void SetSubmitting(bool submitting) { submitting_ = submitting; }
  bool submitting() const { return submitting_; }
  void AddToFingerprint(const void* bytes, size_t size);

  // Told of every run of text drawn from now on (readability checks); null: none.
  void SetTextProbe(TextProbe* probe) { probe_ = probe; }

 private:
  Rect2 LayoutText(std::string_view text, glm::vec2 anchor, float fontSize, const TextOptions& options, bool draw,
                   const Color& color);
  // Drawing a text: its pieces, each run upright from the atlas or turned from a picture, and
  // what the probe is told of each run.
  struct TextPlacement;
  void DrawTextPieces(const TextPlacement& at, TextLayout& layout, float width, const Color& color);
  void DrawTextRun(const TextPlacement& at, std::string_view run, FontFace face, int px, const glm::vec4& box,
                   const Color& color);
  void DrawTurnedRun(const TextPlacement& at, std::string_view run, FontFace face, int px, const glm::vec4& box,
                     const Color& color);
  void DrawGlyphRun(const TextPlacement& at, std::string_view run, FontFace face, int px, const glm::vec4& box,
                    const Color& color);
  void TellProbe(const TextPlacement& at, std::string_view run, FontFace face, int px, const Color& color, bool turned);
  void UpdateFull();
  float PixelRadius(float r) const;  // a local length in output pixels (largest axis)
  int CircleSegments(float pixelRadius) const;
  void UseTexture(SDL_Texture* texture);
  // Ends the batch: to SDL at once, or kept with the frame.
  void EndBatch();
  // Ends the piece being drawn (each shape, each run of text is one).
  void EndPiece();
  // The frame kept so far goes to SDL whole, and from here on each batch as it ends.
  void SubmitKeptFrame();
  void SubmitKeptRects();
  void DropKeptFrame();
  int NextVertex() const { return static_cast<int>(vertices_.size() - batchV0_); }
  // A filled circle drawn as one quad of an atlas disc at its size; false when it cannot be.
  bool DiscQuad(glm::vec2 center, float radius, SDL_Color c);
  // An upright rectangle (corners in logical pixels) in the software renderer: whole output
  // pixels filled as rectangles, the pixels its edges cross at their coverage.
  void FillUprightRectPx(glm::vec2 a, glm::vec2 b, SDL_Color c);
  // An upright rounded box in the software renderer: its straight parts as FillUprightRectPx,
  // its corners copied from atlas patches of their coverage, the joins on whole output pixels;
  // false when it cannot be (a turn, unequal axes, a side too short for its two corners).
  bool RoundedBoxPx(glm::vec2 center, glm::vec2 size, float radius, SDL_Color c);
  bool Upright() const { return full_[1][0] == 0.f && full_[0][1] == 0.f; }
  void Reserve(size_t vertices);
  int Vertex(glm::vec2 px, SDL_Color c, glm::vec2 uv = {0.f, 0.f});
  // An upright quad in logical pixels, as two triangles that share the diagonal from its first
  // corner: SDL's software renderer copies such a quad of one colour as a rectangle.
  void Quad(glm::vec2 topLeft, glm::vec2 bottomRight, SDL_Color c, glm::vec2 uv0, glm::vec2 uv1);
  void Triangle(int a, int b, int c);
  // Emitting from a path already in logical pixels.
  // Both work in place on `px` (repeated points are dropped).
  void FillConvexPx(std::vector<glm::vec2>& px, SDL_Color c);
  void StrokeClosedPx(std::vector<glm::vec2>& px, float width, SDL_Color c);
  void TransformToPx(std::span<const glm::vec2> local, std::vector<glm::vec2>& out) const;
  void EllipsePath(glm::vec2 center, glm::vec2 radii, std::vector<glm::vec2>& out) const;
  void RoundedRectPath(glm::vec2 center, glm::vec2 size, float radius, std::vector<glm::vec2>& out) const;
  float LineScale() const;  // local units to logical pixels, mean of the axes

  RenderDevice& device_;
  glm::mat3 view_{1.f}, model_{1.f}, full_{1.f};
  bool viewYDown_ = true;
  // Vertices and triangles of the batch; while keeping the frame, of all its batches, each
  // batch's indices counted from its first vertex.
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  size_t batchV0_ = 0, batchI0_ = 0, pieceV0_ = 0, pieceI0_ = 0;
  SDL_Texture* texture_ = nullptr;
  std::optional<SDL_Rect> clip_;
  // The frame kept until it ends: its batches, its pieces (and where in the batches they lie),
  // and the last frame's pieces, which the target shows.
  struct Batch {
    SDL_Texture* texture;
    std::optional<SDL_Rect> clip;
    size_t v0, v1, i0, i1;
  };
  struct PieceSpan {
    size_t batch, i0, i1;
  };
  bool partialRedraw_ = false, keeping_ = false, lastShown_ = false;
  SDL_Color background_{0, 0, 0, 255}, lastBackground_{0, 0, 0, 255};
  float lastScale_ = 0.f;
  uint64_t lastTextures_ = 0;
  std::vector<Batch> batches_;
  std::vector<DrawnPiece> pieces_, lastPieces_;
  std::vector<PieceSpan> spans_;
  std::vector<SDL_Rect> rects_;
  std::vector<int> picked_;
  RedrawRegion region_;
  Redrawn redrawn_;
  std::vector<glm::vec2> local_, path_, normals_, offsets_;
  size_t trianglesThisFrame_ = 0, flushesThisFrame_ = 0;
  uint64_t fingerprint_ = 0;
  bool submitting_ = true;
  TextProbe* probe_ = nullptr;
  std::vector<DrawnGlyph> probeGlyphs_;
};

}  // namespace zuno
