#include "engine/render/RenderDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/LateLibrary.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Text.h"

namespace zuno {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height) {
  return CreateOffscreen(width, height, width, height);
}

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int pixelWidth, int pixelHeight, int logicalWidth,
                                                            int logicalHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) {
    Log::Error("Render: offscreen size must be positive");
    return nullptr;
  }
  // From here the unique_ptr owns whatever has been made: an early return runs the destructor,
  // which copes with members that are still null.
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!d->surface_) {
    Log::Error(std::string("Render: cannot create offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  // The software renderer draws straight into surface_ without owning it, so the surface must
  // outlive the renderer.
  d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->renderer_) {
    Log::Error(std::string("Render: cannot create software renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!d->Init(logicalWidth, logicalHeight)) return nullptr;
  return d;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateForWindow(SDL_Window* window, int logicalWidth, int logicalHeight,
                                                            bool vsync, bool forceSoftware) {
  if (!window || logicalWidth <= 0 || logicalHeight <= 0) return nullptr;
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->window_ = window;
  if (!forceSoftware) {
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    d->renderer_ = SDL_CreateRenderer(window, -1, flags);
    // A driver that refuses vsync may still give an accelerated renderer, so that is tried before
    // falling back to software.
    if (!d->renderer_ && vsync) d->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Settled before the software fallback below, so it stays false for a software renderer.
    d->accelerated_ = d->renderer_ != nullptr;
    if (!d->renderer_)
      Log::Warning(std::string("Render: no accelerated renderer, drawing in software: ") + SDL_GetError());
  }
  if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!d->renderer_) {
    Log::Error(std::string("Render: cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!d->Init(logicalWidth, logicalHeight)) return nullptr;
  return d;
}

bool RenderDevice::Init(int logicalWidth, int logicalHeight) {
  logical_ = {logicalWidth, logicalHeight};
  if (SDL_RenderSetLogicalSize(renderer_, logicalWidth, logicalHeight) != 0) {
    Log::Error(std::string("Render: cannot set the logical size: ") + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  UpdateScale();
  text_ = std::make_unique<TextEngine>(renderer_);
  context_ = std::make_unique<RenderContext>(*this);
  context_->SetPartialRedraw(surface_ != nullptr);
  return true;
}

RenderDevice::~RenderDevice() {
  // Textures of the caches belong to the renderer: they go first.
  context_.reset();
  text_.reset();
  // The renderer goes before the surface it may be drawing into. The window is left to the caller.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

glm::ivec2 RenderDevice::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

// Takes the smaller axis: a 1280x720 logical size on a 1920x1080 output gives 1.5. The floor of
// 0.01 keeps pixelScale_ positive whatever SDL reports.
void RenderDevice::UpdateScale() {
  float sx = 1.f, sy = 1.f;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  pixelScale_ = std::max(0.01f, std::min(sx, sy));
}

void RenderDevice::BeginFrame(const Color& background) {
  UpdateScale();
  const SDL_Color bg{background.R8(), background.G8(), background.B8(), 255};
  context_->BeginFrame(bg);
  context_->AddToFingerprint(&bg, sizeof bg);
  context_->AddToFingerprint(&pixelScale_, sizeof pixelScale_);
  // A kept frame clears what it redraws when it ends.
  if (!context_->submitting() || context_->keepingFrame()) return;
  // The bars beside or above the logical area take the backdrop's colour too, so a window of
  // another shape reads as one picture rather than a picture in a black frame.
  SDL_SetRenderDrawColor(renderer_, background.R8(), background.G8(), background.B8(), 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // untextured geometry blends by this
}

void RenderDevice::EndFrame() {
  context_->EndFrame();
  if (!context_->submitting()) return;
  text_->EndFrame();
  if (surface_) SDL_RenderFlush(renderer_);
}

void RenderDevice::Present() {
  context_->Flush();
  if (!surface_) SDL_RenderPresent(renderer_);
}

SurfacePtr RenderDevice::ReadPixels() {
  context_->Flush();
  SDL_RenderFlush(renderer_);
  if (surface_) return SurfacePtr(SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0));
  const glm::ivec2 out = outputSize();
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, out.x, out.y, 32, SDL_PIXELFORMAT_RGBA32));
  if (!s) return nullptr;
  // Opaque black first, so that pixels the read leaves untouched look like the bars.
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  // The rectangle is in output pixels; SDL reads the part inside the letterboxed viewport.
  const SDL_Rect all{0, 0, out.x, out.y};
  if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    Log::Error(std::string("Render: cannot read pixels: ") + SDL_GetError());
    return nullptr;
  }
  return s;
}

SDL_Rect RenderDevice::ReadRect(const SDL_Rect& box, std::vector<uint32_t>& out) {
  out.clear();
  context_->Flush();
  SDL_RenderFlush(renderer_);
  const glm::ivec2 size = outputSize();
  const SDL_Rect all{0, 0, size.x, size.y};
  SDL_Rect r{0, 0, 0, 0};
  if (!SDL_IntersectRect(&box, &all, &r)) return SDL_Rect{0, 0, 0, 0};
  out.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, out.data(), r.w * 4) != 0) {
    Log::Error(std::string("Render: cannot read pixels: ") + SDL_GetError());
    out.clear();
    return SDL_Rect{0, 0, 0, 0};
  }
  return r;
}

namespace {

// SDL_image's PNG writer, opened with the first picture saved rather than at start (with the
// image decoders it brings); null when it cannot be, with the reason in `error`.
using SavePngFunction = decltype(&::IMG_SavePNG);
SavePngFunction PngWriter(std::string& error) {
  static LateLibrary library("libSDL2_image-2.0.so.0");
  static SavePngFunction save = nullptr;
  static const bool bound = library.Open() && ZUNO_LATE_BIND(library, save, IMG_SavePNG);
  error = library.error();
  return bound ? save : nullptr;
}

}  // namespace

bool RenderDevice::SavePNG(const std::string& path) {
  std::string unavailable;
  const SavePngFunction savePng = PngWriter(unavailable);
  if (!savePng) {
    Log::Error("Render: cannot write " + path + ": " + unavailable);
    return false;
  }
  SurfacePtr s = ReadPixels();
  if (!s) return false;
  // Written beside the target and renamed, so a failed write never leaves a broken picture.
  // The writer does not report every failed write, so the file must end with the picture's
  // closing chunk before it takes the name.
  const std::string temp = path + ".tmp";
  static constexpr std::string_view kEnd("IEND\xAE\x42\x60\x82", 8);
  const bool saved = savePng(s.get(), temp.c_str()) == 0;
  // A picture's file is never much larger than its raw pixels.
  const size_t bound = size_t{2} * static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) + (size_t{1} << 20);
  const std::optional<std::string> bytes = saved ? ReadWholeFile(temp, bound) : std::nullopt;
  if (!bytes || !bytes->ends_with(kEnd) || std::rename(temp.c_str(), path.c_str()) != 0) {
    Log::Error("Render: cannot write " + path +
               (saved ? std::string(": the file is not whole") : ": " + std::string(SDL_GetError())));
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zuno
