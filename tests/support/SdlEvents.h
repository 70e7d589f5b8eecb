#pragma once
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace zuno::test {

// Events queued as the system would send them to one window, for the next PumpEvents.
inline void PushEvent(SDL_Event e) {
  e.common.timestamp = SDL_GetTicks();
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

inline void PushKey(SDL_Window* window, Uint32 type, SDL_Keycode key, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = code;
  PushEvent(e);
}

inline void PushText(SDL_Window* window, const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(window);
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", text);
  PushEvent(e);
}

// The window put somewhere, and the system's word that it moved (SDL's dummy display moves a
// window without telling).
inline void MoveWindow(SDL_Window* window, int x, int y) {
  SDL_SetWindowPosition(window, x, y);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MOVED;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.data1 = x;
  e.window.data2 = y;
  PushEvent(e);
}

}  // namespace zuno::test
