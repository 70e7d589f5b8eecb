/*
 * Turns ImGui's font atlas into an SDL texture and its draw lists into SDL geometry calls. The
 * texture must come from the same renderer that is later drawn on, and the caller owns it.
 */
#include "engine/devpanel/ImGuiRenderer.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cmath>
#include <cstddef>

namespace zuno {

SDL_Texture* CreateImGuiFontTexture(SDL_Renderer* renderer) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  // The pitch is in bytes, four per RGBA pixel: a row 512 wide takes 2048.
  SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

void RenderImGuiDrawData(SDL_Renderer* renderer, const ImDrawData* data, SDL_Texture* fontTexture) {
  if (!renderer || !data || !data->Valid || data->CmdListsCount == 0) return;
  // The caller's clip rectangle is saved here and put back at the end, because the commands below
  // overwrite it.
  SDL_Rect savedClip{0, 0, 0, 0};
  const bool hadClip = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  if (hadClip) SDL_RenderGetClipRect(renderer, &savedClip);

  const ImVec2 origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset request is a marker, not a callable function. There is nothing to reset here,
        // as clip and texture are given anew with each draw.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = cmd.ClipRect.x - origin.x, y0 = cmd.ClipRect.y - origin.y;
      const float x1 = cmd.ClipRect.z - origin.x, y1 = cmd.ClipRect.w - origin.y;
      // An empty clip area shows nothing, so the command is dropped.
      if (x1 <= x0 || y1 <= y0) continue;
      const SDL_Rect clip{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                          static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
      SDL_RenderSetClipRect(renderer, &clip);
      // A command's indices count from its own VtxOffset, so the vertex pointer moves and the
      // count shrinks with it: 1000 vertices at offset 400 leave 600.
      const ImDrawVert* first = vertices + cmd.VtxOffset;
      // ImDrawVert's colour is RGBA in memory order, the layout of SDL_Color.
      SDL_RenderGeometryRaw(renderer, fontTexture, &first->pos.x, sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&first->col), sizeof(ImDrawVert), &first->uv.x,
                            sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                            indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetClipRect(renderer, hadClip ? &savedClip : nullptr);
}

}  // namespace zuno
