#include "game/presentation/CameraFitter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/platform/FloatText.h"
#include "engine/render/Camera.h"

namespace zuno {

void CameraFitter::SetRatios() {
  ratios.clear();
  ratios.emplace("6:13", 6.3f);
  ratios.emplace("9:19", 6.13f);
  ratios.emplace("9:20", 6.45f);
  ratios.emplace("91:188", 6.0f);
  ratios.emplace("55:119", 6.32f);
}

void CameraFitter::Start() {
  SetRatios();
  const std::string ratio = AspectRatio::GetAspectRatioString(Screen::width(), Screen::height(), true);
  const auto found = ratios.find(ratio);
  if (found == ratios.end()) return;
  mainCamera = Camera::main();
  if (mainCamera) mainCamera->orthographicSize = found->second;
}

}  // namespace zuno

namespace zuno {
namespace {

// Shortest text that reads back as the same number: 6, 6.0036955, 1080.
template <typename N>
std::string NumberText(N value) {
  static_assert(!std::is_same_v<N, double>, "numbers here are floats or integers");
  std::array<char, 64> buf{};
  std::to_chars_result written;
  if constexpr (std::is_floating_point_v<N>)
    written = FloatToChars(buf.data(), buf.data() + buf.size(), value);
  else
    written = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  if (written.ec != std::errc()) return "NaN";
  return std::string(buf.data(), written.ptr);
}

// Rounds to the nearest value with the given decimals; halves go to the even neighbour
// (the default rounding mode of std::nearbyint).
double RoundHalfEven(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

// Every real q has a multiple within 1/201 of a whole number among its first 200 multiples,
// so a finite ratio always ends the search long before this; it only guards the loop.
constexpr int kMaxMultiple = 100000;

struct Reduced {
  float width = 0.f;  // the multiple of q, rounded to two places: a whole number
  int height = 0;     // the multiple
  float unrounded = 0.f;
  bool found = false;
};

Reduced Reduce(float q) {
  Reduced r;
  if (!std::isfinite(q)) return r;
  for (int a = 1; a <= kMaxMultiple; ++a) {
    const float f = q * static_cast<float>(a);
    const double twoPlaces = RoundHalfEven(static_cast<double>(f), 2);
    const float whole = std::nearbyint(f);
    if (twoPlaces == static_cast<double>(whole)) {
      r.width = static_cast<float>(twoPlaces);
      r.height = a;
      r.unrounded = f;
      r.found = true;
      return r;
    }
  }
  return r;
}

template <typename N>
glm::vec2 Compute(N x, N y, bool debug) {
  const Reduced r = y == N(0) ? Reduced{} : Reduce(static_cast<float>(x) / static_cast<float>(y));
  if (!r.found) {
    // A screen without height has no ratio: answer the resolution itself instead of searching
    // forever; no known ratio matches it.
    if (debug)
      Log::Info("Aspect ratio is " + NumberText(x) + ":" + NumberText(y) + " (Resolution: " + NumberText(x) + "x" +
                NumberText(y) + ")");
    return {static_cast<float>(x), static_cast<float>(y)};
  }
  if (debug)
    Log::Info("Aspect ratio is " + NumberText(r.unrounded) + ":" + std::to_string(r.height) +
              " (Resolution: " + NumberText(x) + "x" + NumberText(y) + ")");
  return {r.width, static_cast<float>(r.height)};
}

}  // namespace

std::string AspectRatio::GetAspectRatioString(int x, int y, bool debug) {
  const glm::vec2 r = GetAspectRatio(x, y, debug);
  return NumberText(r.x) + ":" + NumberText(r.y);
}

glm::vec2 AspectRatio::GetAspectRatio(int x, int y, bool debug) { return Compute(x, y, debug); }

glm::vec2 AspectRatio::GetAspectRatio(glm::vec2 xy, bool debug) { return Compute(xy.x, xy.y, debug); }

}  // namespace zuno
