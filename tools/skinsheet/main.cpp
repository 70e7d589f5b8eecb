// Draws the mascot in all of its skins on one sheet, for review:
//   zuno_skinsheet [--data-dir DIR] [--animation NAME] [--time SECONDS] [--locked] [--only INDEX] OUT.png
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "game/mascot/ZunoSkins.h"

using namespace zuno;

namespace {

// Returns 2 so that main can pass it straight on as the exit code, distinct from the 1 it returns
// when loading, device creation or saving fails.
int Usage() {
  std::fprintf(stderr,
               "usage: zuno_skinsheet [--data-dir DIR] [--animation NAME] [--time SECONDS] [--locked] [--only INDEX] "
               "OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = ZUNO_DATA_DIR, animation(kZunoIdle), out;
  float time = 0.f;
  bool locked = false;
  int only = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A value option given as the last argument fails its i + 1 test, falls through the chain and
    // ends in Usage(), as does a second output path.
    if (a == "--data-dir" && i + 1 < argc)
      dataDir = argv[++i];
    else if (a == "--animation" && i + 1 < argc)
      animation = argv[++i];
    else if (a == "--time" && i + 1 < argc)
      time = std::strtof(argv[++i], nullptr);
    else if (a == "--only" && i + 1 < argc)
      only = std::atoi(argv[++i]);
    else if (a == "--locked")
      locked = true;
    else if (!a.empty() && a[0] != '-' && out.empty())
      out = a;
    else
      return Usage();
  }
  if (out.empty()) return Usage();
  const SkeletonDataPtr data = SkeletonData::LoadFile(dataDir + "/" + std::string(kZunoSkeletonFile));
  if (!data) return 1;

  // The last entry of kZunoSkinNames can't be picked. A negative index passes and selects the full
  // sheet, just like leaving --only out.
  if (only >= static_cast<int>(kZunoSkinNames.size()) - 1) return Usage();
  // One skin drawn large, or all of them small.
  const int kColumns = only >= 0 ? 1 : 5, kRows = only >= 0 ? 1 : 4;
  // The full sheet comes to 5 * 220 by 4 * 250 = 1100 x 1000 pixels, a single skin to 660 x 750.
  const float kCellW = only >= 0 ? 660.f : 220.f, kCellH = only >= 0 ? 750.f : 250.f;
  auto device = RenderDevice::CreateOffscreen(static_cast<int>(kColumns * kCellW), static_cast<int>(kRows * kCellH));
  if (!device) return 1;
  device->BeginFrame(Color{0.11f, 0.12f, 0.22f, 1.f});
  RenderContext& ctx = device->context();
  ctx.SetScreenView();
  const Rect2 frame = data->frame();
  // The smaller ratio makes the whole frame fit without distortion. 40 pixels of height are kept
  // for the label, and 0.82 leaves a margin around the figure.
  const float scale = 0.82f * std::min(kCellW / frame.size().x, (kCellH - 40) / frame.size().y);
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    const int i = only >= 0 ? only : cell;
    // Skeleton and state are new for each cell, so no skin or pose carries over from the previous
    // one.
    Skeleton skeleton(data);
    AnimationState state(data);
    const std::string_view name = kZunoSkinNames[static_cast<size_t>(i)];
    if (locked) {
      skeleton.SetSkin(kZunoLockedSkin);
    } else if (i >= kFirstAccessorySkin) {
      // An accessory skin is combined with the kAccessoryEntry skin in one new Skin; a name that
      // FindSkin doesn't find adds nothing.
      auto mixed = std::make_shared<Skin>("skinWithAccessories");
      if (SkinPtr s = data->FindSkin(name)) mixed->AddSkin(*s);
      if (SkinPtr s = data->FindSkin(kZunoSkinNames[kAccessoryEntry])) mixed->AddSkin(*s);
      skeleton.SetSkin(mixed);
    } else {
      skeleton.SetSkin(name);
    }
    state.SetAnimation(0, animation, true);
    // A single step from the start to the requested time; the pose must be applied before the
    // world transforms are computed from it.
    state.Update(time);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();

    const float cx = static_cast<float>(cell % kColumns) * kCellW + kCellW * 0.5f;
    const float top = static_cast<float>(cell / kColumns) * kCellH;
    const glm::vec2 centre{cx, top + (kCellH - 40) * 0.5f + 6.f};
    ctx.FillRoundedRect({cx, top + kCellH * 0.5f}, {kCellW - 12.f, kCellH - 12.f}, 16.f, {0.17f, 0.19f, 0.32f, 1.f});
    glm::mat3 m(1.f);
    m[0][0] = scale;
    // Skeleton y points up and screen y down, hence the negative scale. The translation below then
    // puts the frame's middle exactly on centre: -scale * fc.y + centre.y + scale * fc.y =
    // centre.y.
    m[1][1] = -scale;
    const glm::vec2 fc = (frame.min + frame.max) * 0.5f;
    m[2][0] = centre.x - scale * fc.x;
    m[2][1] = centre.y + scale * fc.y;
    ctx.SetModel(m);
    skeleton.Draw(ctx);
    // Back to identity, since the label and the next cell's panel are placed in screen pixels.
    ctx.SetModel(glm::mat3(1.f));
    ctx.DrawText(std::to_string(i) + "  " + SkinFallbackName(name), {cx, top + kCellH - 30.f}, kCellW / 11.f,
                 Color{0.93f, 0.94f, 1.f, 1.f});
  }
  device->EndFrame();
  if (!device->SavePNG(out)) return 1;
  std::printf("%s\n", out.c_str());
  return 0;
}
