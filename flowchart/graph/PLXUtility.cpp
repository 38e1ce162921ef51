#include "flowchart/graph/PLXUtility.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <random>

namespace Halfday::Graph::PLXUtility {

std::string GenerateSID() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t hi = random(), lo = random();
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xffff, hi & 0xffff, lo >> 48,
                     lo & 0xffffffffffffULL);
}

float ConvertScale(float oldValue, float oldMin, float oldMax, float newMin, float newMax) {
  return (oldValue - oldMin) * (newMax - newMin) / (oldMax - oldMin) + newMin;
}

Engine::Vector3 RotatePointAroundPoint(Engine::Vector3 point1, Engine::Vector3 point2, float angle) {
  float a = angle * std::numbers::pi_v<float> / 180.0f;
  float dx = point1.x - point2.x, dy = point1.y - point2.y;
  return {point2.x + dx * std::cos(a) - dy * std::sin(a), point2.y + dx * std::sin(a) + dy * std::cos(a), 0};
}

}  // namespace Halfday::Graph::PLXUtility
