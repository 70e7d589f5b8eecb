/*
 * Reads tutorials from JSON and works out where their text boxes and pointers lie on the canvas.
 * LoadTutorials reads the file under a size limit and hands its text to ParseTutorials, which
 * builds each tutorial stage by stage. The parsing helpers report bad content by throwing, and
 * ParseTutorials turns that into one logged error and an empty optional. The geometry functions
 * keep no state; PlaceTextBox takes its obstacles as plain rectangles.
 */
#include "engine/tutorial/Tutorial.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"

namespace zuno {
namespace {

using nlohmann::json;

// A missing key gives the fallback, but a key that is present with another shape throws, so a
// typing mistake is not hidden by a default.
glm::vec2 Vec2(const json& j, const char* key, glm::vec2 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string(key) + " must be [x, y]");
  return {v.at(0).get<float>(), v.at(1).get<float>()};
}

std::vector<std::string> Names(const json& j, const char* key) {
  if (!j.contains(key)) return {};
  return j.at(key).get<std::vector<std::string>>();
}

TutorialPointer ParsePointer(const json& j) {
  TutorialPointer p;
  const std::string kind = j.value("kind", "arrow");
  if (kind == "hand")
    p.kind = PointerKind::Hand;
  else if (kind != "arrow")
    throw std::runtime_error("unknown pointer kind " + kind);
  // Fields already set in a new TutorialPointer serve as the defaults, so an omitted key leaves
  // them as they are.
  p.customPosition = Vec2(j, "position", p.customPosition);
  p.angle = j.value("angle", p.angle);
  p.targetButton = j.value("button", "");
  return p;
}

TutorialStage ParseStage(const json& j) {
  TutorialStage s;
  s.text = j.value("text", "");
  s.boxPosition = Vec2(j, "box", s.boxPosition);
  s.boxSize = Vec2(j, "boxSize", s.boxSize);
  if (j.contains("pointers"))
    for (const json& p : j.at("pointers")) s.pointers.push_back(ParsePointer(p));
  s.overlay = j.value("overlay", false);
  s.overlayAlpha = j.value("overlayAlpha", s.overlayAlpha);
  if (j.contains("hole")) {
    const auto v = j.at("hole").get<std::vector<float>>();
    if (v.size() != 4) throw std::runtime_error("hole must be [x, y, width, height]");
    // The file gives a corner and a size, while Rect2 takes two corners: [10, 20, 30, 40] becomes
    // (10, 20) to (40, 60).
    s.hole = Rect2{{v[0], v[1]}, {v[0] + v[2], v[1] + v[3]}};
  }
  s.holeButton = j.value("holeButton", "");
  s.buttonText = j.value("button", "");
  s.advanceButton = j.value("advanceButton", "");
  s.timeout = j.value("timeout", 0.f);
  s.advanceEvent = j.value("event", "");
  s.byGame = j.value("byGame", false);
  s.onStart = Names(j, "onStart");
  s.onButton = Names(j, "onButton");
  s.onEnd = Names(j, "onEnd");
  s.avoid = Names(j, "avoid");
  // Without one of these a stage could never end. A timeout of zero or less does not count as one.
  if (s.buttonText.empty() && s.advanceButton.empty() && s.timeout <= 0.f && s.advanceEvent.empty() && !s.byGame)
    throw std::runtime_error("a stage needs a way to advance");
  return s;
}

}  // namespace

// One bad stage rejects the whole file: the tutorials already collected are dropped with the
// exception, so a caller never gets a partial list.
std::optional<std::vector<Tutorial>> ParseTutorials(const std::string& text, std::string_view source) {
  try {
    const json doc = json::parse(text);
    std::vector<Tutorial> out;
    for (const json& t : doc.at("tutorials")) {
      Tutorial tutorial;
      tutorial.name = t.value("name", "");
      tutorial.views = Names(t, "views");
      for (const json& s : t.at("stages")) tutorial.stages.push_back(ParseStage(s));
      if (tutorial.stages.empty()) throw std::runtime_error("tutorial " + tutorial.name + " has no stages");
      out.push_back(std::move(tutorial));
    }
    return out;
  } catch (const std::exception& e) {
    Log::Error("Tutorials: cannot read " + std::string(source) + ": " + e.what());
    return std::nullopt;
  }
}

namespace {
float OverlapArea(const Rect2& a, const Rect2& b) {
  const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
  // Clamping each side at zero matters: for rectangles apart on both axes, two negative sides
  // would multiply to a positive area.
  return std::max(0.f, hi.x - lo.x) * std::max(0.f, hi.y - lo.y);
}
}  // namespace

// Moves the box only vertically and keeps preferred.x. A preferred place that is free is returned
// as it is, without the margin check. If no tried height is free, the one with the least covered
// area wins.
glm::vec2 PlaceTextBox(glm::vec2 preferred, glm::vec2 size, glm::vec2 canvasSize, const std::vector<Rect2>& obstacles,
                       float margin) {
  const glm::vec2 half = size * 0.5f;
  const auto covered = [&](float y) {
    const Rect2 box{{preferred.x - half.x, y - half.y}, {preferred.x + half.x, y + half.y}};
    float area = 0.f;
    for (const Rect2& o : obstacles) area += OverlapArea(box, o);
    return area;
  };
  // Range of centre heights that keep the box inside the margin: a canvas 600 high, a box 100 high
  // and a margin of 10 give 60 to 540.
  const float lowest = margin + half.y, highest = canvasSize.y - margin - half.y;
  if (covered(preferred.y) <= 0.f) return preferred;
  // Outwards from where it would best be, a few pixels at a time, the nearer side first.
  constexpr float kStep = 4.f;
  float bestY = preferred.y, bestArea = covered(preferred.y);
  for (float d = kStep; d <= canvasSize.y; d += kStep) {
    for (const float y : {preferred.y - d, preferred.y + d}) {
      if (y < lowest || y > highest) continue;
      const float area = covered(y);
      if (area <= 0.f) return {preferred.x, y};
      // The strict comparison lets the earlier, nearer height win a tie.
      if (area < bestArea) {
        bestArea = area;
        bestY = y;
      }
    }
  }
  return {preferred.x, bestY};
}

Rect2 PointerBounds(const TutorialPointer& pointer, glm::vec2 at) {
  if (pointer.kind == PointerKind::Hand) return {{at.x - 34.f, at.y - 8.f}, {at.x + 46.f, at.y + 112.f}};
  // The arrow: from its tip back 110 px along its direction, 72 px wide.
  const float rad = pointer.angle * 3.14159265f / 180.f;
  // The minus sign makes a positive angle turn towards smaller y.
  const glm::vec2 dir{std::cos(rad), -std::sin(rad)};
  const glm::vec2 back = at - dir * 112.f;
  // The padding gives the box width even when the arrow lies along an axis: angle 0 with the tip
  // at (200, 100) gives (50, 62) to (238, 138).
  const glm::vec2 lo = glm::min(at, back) - glm::vec2(38.f), hi = glm::max(at, back) + glm::vec2(38.f);
  return {lo, hi};
}

std::optional<std::vector<Tutorial>> LoadTutorials(const std::filesystem::path& file) {
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(file, kMaxTutorialFileBytes, &why);
  if (!text) {
    Log::Error("Tutorials: " + why);
    return std::nullopt;
  }
  return ParseTutorials(*text, file.string());
}

}  // namespace zuno
