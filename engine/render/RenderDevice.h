#pragma once
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace zuno {

class RenderContext;
class TextEngine;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL_Renderer with a fixed logical size (the game's reference resolution), drawn either
// into a window (scaled to fit, with bars keeping the aspect) or into an offscreen surface
// that needs no display. Owns the drawing context and the text caches of its renderer.
class RenderDevice {
 public:
  // Offscreen, software rendered. The logical size defaults to the pixel size.
  static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height);
  static std::unique_ptr<RenderDevice> CreateOffscreen(int pixelWidth, int pixelHeight, int logicalWidth,
                                                       int logicalHeight);
  // Over a window the caller owns: accelerated with vsync, software if that is unavailable.
  static std::unique_ptr<RenderDevice> CreateForWindow(SDL_Window* window, int logicalWidth, int logicalHeight,
                                                       bool vsync = true, bool forceSoftware = false);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  bool offscreen() const { return surface_ != nullptr; }
  bool accelerated() const { return accelerated_; }
  glm::ivec2 logicalSize() const { return logical_; }
  glm::ivec2 outputSize() const;
  // Output pixels per logical pixel (text is rasterised at this density).
  float pixelScale() const { return pixelScale_; }

  RenderContext& context() { return *context_; }
  TextEngine& text() { return *text_; }

  // Starts a frame: the logical area and the bars around it in the background colour.
  void BeginFrame(const Color& background);
  // Finishes drawing (flushes the batch, ages the text cache); the frame can now be read back.
  void EndFrame();
  // Shows the frame in the window; nothing offscreen.
  void Present();

  // The drawn frame as RGBA32: offscreen its surface, in a window the whole output. Read it
  // after EndFrame and before Present.
  SurfacePtr ReadPixels();
  // The pixels drawn so far in a box of output pixels (clipped to the output), row by row as
  // RGBA32 in `out`; the box as read, empty when nothing of it lies inside. Mid-frame too: the
  // batch goes to the device first.
  SDL_Rect ReadRect(const SDL_Rect& box, std::vector<uint32_t>& out);
  // Writes the frame as PNG; false (and a logged error) on failure.
  bool SavePNG(const std::string& path);

 private:
  RenderDevice() = default;
  bool Init(int logicalWidth, int logicalHeight);
  void UpdateScale();

  SDL_Surface* surface_ = nullptr;  // offscreen target
  SDL_Window* window_ = nullptr;    // not owned
  SDL_Renderer* renderer_ = nullptr;
  bool accelerated_ = false;
  glm::ivec2 logical_{0, 0};
  float pixelScale_ = 1.f;
  std::unique_ptr<TextEngine> text_;
  std::unique_ptr<RenderContext> context_;
};

}  // namespace zuno
