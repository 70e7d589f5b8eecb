#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuno {

class Camera;
class RenderContext;
class RenderDevice;
class Renderer;
class SceneManager;

// Draws a frame of the scenes: clears with the main camera's background, then every active and
// enabled Renderer of the active and the persistent scene in increasing sortingOrder (ties in
// creation order): world renderers through the camera, then screen-space ones, then overlays.
class RenderSystem {
 public:
  using Overlay = std::function<void(RenderContext&)>;

  explicit RenderSystem(RenderDevice& device) : device_(device) {}

  // Draws and finishes the frame (RenderDevice::EndFrame); the caller presents or reads it back.
  void Render(SceneManager& scenes);

  // Drawn after every renderer, in the order added, with the screen view (logical pixels).
  // An overlay must not add or remove overlays while it draws.
  int AddOverlay(Overlay overlay);
  void RemoveOverlay(int id);

  // Goes through the frame as Render would, handing nothing to SDL, and returns its digest
  // (RenderContext::fingerprint): equal digests, equal pictures. Overlays are left out.
  uint64_t Fingerprint(SceneManager& scenes);
  bool hasOverlays() const { return !overlays_.empty(); }

  RenderDevice& device() { return device_; }
  size_t drawnLastFrame() const { return drawn_; }

 private:
  void Collect(SceneManager& scenes);
  void DrawList(std::vector<Renderer*>& list);

  RenderDevice& device_;
  std::vector<Renderer*> world_, screen_;  // reused every frame
  std::vector<std::pair<int, Overlay>> overlays_;
  int nextOverlay_ = 1;
  size_t drawn_ = 0;
};

// Draws the scenes once offscreen at `width` x `height` pixels and writes a PNG. The logical
// size is the game's screen (Screen::width() x height()), scaled to fit with bars if the aspect
// differs. False, with a logged error, when the device or the file cannot be made.
bool RenderSceneToPNG(SceneManager& scenes, int width, int height, const std::string& path,
                      const std::vector<RenderSystem::Overlay>& overlays = {});

}  // namespace zuno
