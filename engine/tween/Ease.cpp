/*
 * Maps a tween's progress to an eased value. EaseValue answers progress at or beyond either end
 * itself and leaves the span between to Raw, which picks the formula; the circular curves depend
 * on this, as their square roots would get negative numbers outside it. The bounce curves are all
 * made from OutBounce. Back and elastic curves leave the range 0 to 1 on their way, so callers
 * must accept such values.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace zuno {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets the size of the overshoot: InBack dips to about -0.1 near t = 0.42 before it rises.
constexpr float kBack = 1.70158f;
// InOutBack halves its curve, which would halve the dip too; the larger constant brings it back to
// about -0.1.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal curvature that meet at 1, where the value touches the target. Their low
// points of 0.75, 0.9375 and 0.984375 make each rebound a quarter of the one before.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Raw(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.f);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.f;
      return u * u * u + 1.f;
    }
    case Ease::InOutCubic: {
      // Both halves give 0.5 at t = 0.5: 4 * 0.125 here, and 0.5 * (-1) + 1 below.
      if (t < 0.5f) return 4.f * t * t * t;
      const float u = 2.f * t - 2.f;
      return 0.5f * u * u * u + 1.f;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1.f;
      return 1.f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.f * t * t * t * t;
      const float u = t - 1.f;
      return 1.f - 8.f * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1.f;
      return 1.f + u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.f * t * t * t * t * t;
      const float u = 2.f * t - 2.f;
      return 0.5f * u * u * u * u * u + 1.f;
    }
    // At t = 0 this would give 2^-10, about 0.001, so the exact start comes from EaseValue.
    case Ease::InExpo: return std::pow(2.f, 10.f * (t - 1.f));
    case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.f, 20.f * t - 10.f) : 1.f - 0.5f * std::pow(2.f, -20.f * t + 10.f);
    case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
    case Ease::OutCirc: {
      const float u = t - 1.f;
      return std::sqrt(1.f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.f - std::sqrt(1.f - 4.f * t * t));
      const float u = 2.f * t - 2.f;
      return 0.5f * (std::sqrt(1.f - u * u) + 1.f);
    }
    case Ease::InBack: return t * t * ((kBack + 1.f) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1.f;
      return u * u * ((kBack + 1.f) * u + kBack) + 1.f;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.f * t;
        return 0.5f * u * u * ((kBackInOut + 1.f) * u - kBackInOut);
      }
      const float u = 2.f * t - 2.f;
      return 0.5f * (u * u * ((kBackInOut + 1.f) * u + kBackInOut) + 2.f);
    }
    case Ease::InElastic: {
      constexpr float c = 2.f * kPi / 3.f;
      // The phase shift puts the sine at -1 when t reaches 1, so the curve arrives at 1.
      return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c);
    }
    case Ease::OutElastic: {
      constexpr float c = 2.f * kPi / 3.f;
      return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c) + 1.f;
    }
    case Ease::InOutElastic: {
      constexpr float c = 2.f * kPi / 4.5f;
      // At t = 0.5 the sine is -1 and both branches give 0.5, so the halves join.
      const float s = std::sin((20.f * t - 11.125f) * c);
      return t < 0.5f ? -0.5f * std::pow(2.f, 20.f * t - 10.f) * s : 0.5f * std::pow(2.f, -20.f * t + 10.f) * s + 1.f;
    }
    case Ease::InBounce: return 1.f - OutBounce(1.f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // Each half is a bounce at half height: t = 0.25 gives 0.5 * (1 - 0.765625), about 0.117.
      return t < 0.5f ? 0.5f * (1.f - OutBounce(1.f - 2.f * t)) : 0.5f * (1.f + OutBounce(2.f * t - 1.f));
  }
  // A value that matches no case eases linearly.
  return t;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  // Pinned ends: a finished tween must land exactly on its target whatever the curve's rounding.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  return Raw(ease, t);
}

}  // namespace zuno
