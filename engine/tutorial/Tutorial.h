#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderContext.h"

namespace zuno {

// What a tutorial is made of. Positions and sizes are pixels of the tutorial's canvas
// (origin top left, y down). Texts are keys that the manager's text source turns into the
// text of the current language.

enum class PointerKind : uint8_t { Arrow, Hand };

// A marker drawn at a point: an arrow whose tip is at the point (turned by `angle`, degrees,
// 90 pointing up), or a tapping hand whose fingertip is at the point.
struct TutorialPointer {
  PointerKind kind = PointerKind::Arrow;
  glm::vec2 customPosition{0.f, 0.f};
  float angle = 90.f;
  // When set, the point follows that button: its centre plus `customPosition`.
  std::string targetButton;
};

struct TutorialStage {
  std::string text;                     // key of the text box's text; empty: no text box
  glm::vec2 boxPosition{270.f, 760.f};  // where the text box would best be centred
  glm::vec2 boxSize{480.f, 220.f};      // its width, and its least height: it grows to its text
  // What the box must leave in sight besides the hole and the pointers: a button id, or a
  // view id or popup name, a slash and the path of an object under it ("results/Panel/Best").
  // The box moves up or down, as little as it can, to clear them all.
  std::vector<std::string> avoid;
  std::vector<TutorialPointer> pointers;

  // The dimmed overlay: it takes every press except inside the hole (the thing to press),
  // which is a fixed box or the box of a button.
  bool overlay = false;
  float overlayAlpha = 0.6f;
  std::optional<Rect2> hole;
  std::string holeButton;

  // Advancing: the text box's own button (a text key; empty: none), a press of a button of the
  // game, seconds of unscaled time, or a game event. Whichever comes first.
  std::string buttonText;
  std::string advanceButton;
  float timeout = 0.f;
  std::string advanceEvent;
  // Only the game moves it on (TutorialManager::NextStage), at a moment of its own.
  bool byGame = false;

  // Named bindings (TutorialManager::Bind) run when the stage begins, when its own button is
  // pressed (before it advances), and when it ends (advanced or stopped).
  std::vector<std::string> onStart, onButton, onEnd;
};

struct Tutorial {
  std::string name;
  // The views it plays over (ids); empty: wherever it was started. Its starter keeps it to them.
  std::vector<std::string> views;
  std::vector<TutorialStage> stages;
};

// A few tutorials of a few stages each.
inline constexpr size_t kMaxTutorialFileBytes = size_t{1} << 20;

// Reads {"tutorials": [{"name": ..., "stages": [...]}, ...]}; nullopt (and one logged error)
// when the file is missing, not a regular file, larger than kMaxTutorialFileBytes or malformed.
std::optional<std::vector<Tutorial>> LoadTutorials(const std::filesystem::path& file);
std::optional<std::vector<Tutorial>> ParseTutorials(const std::string& json, std::string_view source = "the tutorials");

// Where a text box of `size` goes: centred at `preferred` if it covers none of `obstacles`,
// else moved up or down (x stays) to the nearest place that covers none and lies `margin`
// inside the canvas; if there is none, the place covering the least of them.
glm::vec2 PlaceTextBox(glm::vec2 preferred, glm::vec2 size, glm::vec2 canvasSize, const std::vector<Rect2>& obstacles,
                       float margin = 12.f);
// The box a pointer takes when its point is at `at` (the arrow lies behind its tip, the hand
// below its fingertip), with room for its bobbing.
Rect2 PointerBounds(const TutorialPointer& pointer, glm::vec2 at);

}  // namespace zuno
