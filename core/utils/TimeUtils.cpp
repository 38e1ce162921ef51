/*
 * Rounds seconds to whole milliseconds by way of 64-bit ticks; pixel positions are first divided
 * by the GameStatic scale.
 */
#include "core/utils/TimeUtils.h"

#include "core/utils/GameStatic.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Halfday {

namespace {
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr double kTicksPerSecond = 10'000'000.0;

double RoundToMilliseconds(double seconds) {
  if (std::isnan(seconds)) throw std::invalid_argument("A time span does not accept a Not-a-Number value");
  // The cast below cuts toward zero, so half is added with the value's sign: 0.0625 s is 62.5 ms,
  // becomes 63.0 and returns 0.063.
  double millis = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
  constexpr double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond);
  // Checked before the cast, since converting an out-of-range double to an integer is undefined.
  if (millis > limit || millis < -limit) throw std::overflow_error("The time span overflowed: the duration is too long");
  std::int64_t ticks = static_cast<std::int64_t>(millis) * kTicksPerMillisecond;
  return static_cast<double>(ticks) / kTicksPerSecond;
}
}  // namespace

double TimeUtils::ConvertToSeconds(double seconds) { return RoundToMilliseconds(seconds); }

double TimeUtils::ConvertPositionToSeconds(float posX) {
  // 600 / 60 is 10 pixels per second, so posX 25 gives 2.5 s.
  float seconds = posX / (GameStatic::TimebarWithPerMinute / GameStatic::SecondPerMinute);
  return RoundToMilliseconds(static_cast<double>(seconds));
}

}  // namespace Halfday
