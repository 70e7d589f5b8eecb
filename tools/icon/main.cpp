// Draws the program's icon from the game's own art (the title's brick-and-ball mark on its tile)
// into a square PNG, for the desktop's icon theme:
//   zuno_icon SIZE OUT.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/UiArt.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderDevice.h"

using namespace zuno;

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: zuno_icon SIZE OUT.png  (SIZE 16 ... 1024)\n");
    return 2;
  }
  auto device = RenderDevice::CreateOffscreen(size, size);
  if (!device) return 1;
  device->BeginFrame(Color{0.f, 0.f, 0.f, 0.f});
  RenderContext& ctx = device->context();
  ctx.SetScreenView();
  const app::UiArt& art = app::UiArt::Get();
  const float s = static_cast<float>(size);
  ctx.DrawSprite(*art.iconTile, {s * 0.5f, s * 0.5f}, {s, s});
  ctx.DrawSprite(*art.logoMark, {s * 0.5f, s * 0.53f}, {s * 0.86f, s * 0.86f});
  device->EndFrame();
  return device->SavePNG(argv[2]) ? 0 : 1;
}
