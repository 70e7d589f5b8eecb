#pragma once

struct ImDrawData;
struct SDL_Renderer;
struct SDL_Texture;

namespace zuno {

// Draws Dear ImGui's output through an SDL_Renderer (the window's or an offscreen software
// one). Coordinates are the renderer's logical pixels, so the panel lines up with the game.
// The font atlas must have been built; its texture belongs to one renderer.
SDL_Texture* CreateImGuiFontTexture(SDL_Renderer* renderer);
// Every command's texture id is taken as the font atlas (the panel draws no images).
void RenderImGuiDrawData(SDL_Renderer* renderer, const ImDrawData* data, SDL_Texture* fontTexture);

}  // namespace zuno
