/*
 * Turns linear progress into eased progress with one formula per curve, and converts between
 * curves and their names through a single table searched in both directions.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace Engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;  // about 10% overshoot

constexpr std::array<std::pair<Ease, std::string_view>, 7> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::OutElastic, "OutElastic"},
}};
}  // namespace

float ApplyEase(Ease ease, float t) {
  // The ends are returned exactly because OutExpo's formula only reaches 1 - 2^-10, about 0.999,
  // at t = 1.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      // u runs from -1 to 0; at t = 0.5 this gives about 1.088, already past the end value.
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::OutElastic: {
      // Decaying sine with a period of 0.3.
      const float period = 0.3f;
      // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0; at t = 0.15
      // it peaks near 1.35.
      return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
    }
  }
  return t;
}

std::string_view EaseName(Ease ease) {
  for (auto& [e, name] : kNames)
    if (e == ease) return name;
  return "Linear";
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (auto& [e, n] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

}  // namespace Engine
