/*
 * Turns the scenes into one finished frame. Render gathers raw Renderer pointers into two sorted
 * lists, then runs the world, screen and overlay passes over the device's one context, setting the
 * view before each. The lists keep their capacity between frames, but their pointers are refilled
 * by every Render and must not be relied on once the scenes change. Fingerprint takes the same
 * path with submission off.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

namespace zuno {

void RenderSystem::Collect(SceneManager& scenes) {
  world_.clear();
  screen_.clear();
  scenes.ForEachScene([this](Scene& scene) {
    for (const auto& object : scene.objects()) {
      if (object->destroyed() || !object->activeInHierarchy()) continue;
      for (const auto& component : object->components()) {
        auto* r = dynamic_cast<Renderer*>(component.get());
        if (!r || !r->enabled()) continue;
        (r->space == RenderSpace::World ? world_ : screen_).push_back(r);
      }
    }
  });
  // Serials are unique, so this plain sort is stable by creation order (and does not allocate).
  auto byOrder = [](const Renderer* a, const Renderer* b) {
    // Orders 0, -1, 0 with serials 4, 9, 2 draw as serials 9, 2, 4.
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->renderSerial() < b->renderSerial();
  };
  std::sort(world_.begin(), world_.end(), byOrder);
  std::sort(screen_.begin(), screen_.end(), byOrder);
}

void RenderSystem::DrawList(std::vector<Renderer*>& list) {
  RenderContext& ctx = device_.context();
  // Held by value, so that a Draw that changes the context's view cannot shift the renderers after
  // it.
  const glm::mat3 view = ctx.view();
  for (Renderer* r : list) {
    ctx.SetView(view);
    ctx.SetModel(r->transform());
    r->Draw(ctx);
    ++drawn_;
  }
}

void RenderSystem::Render(SceneManager& scenes) {
  drawn_ = 0;
  Camera* camera = Camera::main();
  device_.BeginFrame(camera ? camera->backgroundColor : Color::Black());
  Collect(scenes);
  RenderContext& ctx = device_.context();
  // Without a camera there is no world to see; screen space still draws.
  if (camera && camera->drawsWorld) {
    ctx.SetView(camera->DrawMatrix(ctx.logicalSize()));
    DrawList(world_);
  }
  ctx.SetScreenView();
  DrawList(screen_);
  for (auto& [id, overlay] : overlays_) {
    ctx.SetScreenView();
    overlay(ctx);
  }
  ctx.SetScreenView();
  device_.EndFrame();
}

uint64_t RenderSystem::Fingerprint(SceneManager& scenes) {
  RenderContext& ctx = device_.context();
  ctx.SetSubmitting(false);
  // Moved aside so that Render's overlay loop finds nothing; ids and order come back intact. The
  // pass still rewrites drawn_.
  auto overlays = std::move(overlays_);
  overlays_.clear();
  Render(scenes);
  overlays_ = std::move(overlays);
  ctx.SetSubmitting(true);
  return ctx.fingerprint();
}

int RenderSystem::AddOverlay(Overlay overlay) {
  // Ids count up from 1 and are not reused: after adding two and removing 1, the next is 3.
  overlays_.emplace_back(nextOverlay_, std::move(overlay));
  return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

bool RenderSceneToPNG(SceneManager& scenes, int width, int height, const std::string& path,
                      const std::vector<RenderSystem::Overlay>& overlays) {
  auto device = RenderDevice::CreateOffscreen(width, height, Screen::width(), Screen::height());
  if (!device) return false;
  // Holds a reference to the device, so it is declared after it and destroyed first.
  RenderSystem system(*device);
  for (const auto& o : overlays) system.AddOverlay(o);
  system.Render(scenes);
  return device->SavePNG(path);
}

}  // namespace zuno
