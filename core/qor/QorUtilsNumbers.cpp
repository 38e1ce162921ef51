/*
 * Rounds to decimal places, measures time against the system clock and turns a count of seconds
 * into a long date.
 */
#include "core/qor/QorUtils.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace Qor {

double QorUtils::RoundDown(double value, double places) {
  double scale = std::pow(10.0, places);
  // Floor goes towards negative infinity, so -1.5 at 0 places gives -2. Negative places round to
  // tens and up: 23 at -1 gives 20.
  return std::floor(value * scale) / scale;
}

double QorUtils::RoundUp(double value, double places) {
  double scale = std::pow(10.0, places);
  return std::ceil(value * scale) / scale;
}

std::chrono::system_clock::duration QorUtils::GetTimeLeft(std::chrono::system_clock::time_point end) {
  // Negative once end has passed.
  return end - std::chrono::system_clock::now();
}

std::chrono::system_clock::duration QorUtils::GetTimeFromStart(std::chrono::system_clock::time_point start) {
  return std::chrono::system_clock::now() - start;
}

std::string QorUtils::ConvertToDatetime(std::string_view text) {
  std::uint32_t seconds = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be consumed, so "12a" is refused, as are empty text and a minus sign.
  if (failure != std::errc() || end != text.data() + text.size()) return "";
  // Seconds from 1 January of year 1 to the Unix epoch.
  constexpr long long YearOneToEpoch = 62135596800LL;
  // Widened to a signed 64-bit type first, because the result is negative for every 32-bit input.
  std::time_t unix = static_cast<std::time_t>(static_cast<long long>(seconds) - YearOneToEpoch);
  std::tm local{};
  if (!localtime_r(&unix, &local)) return "";
  static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  // tm_year counts from 1900, so year 1 is stored as -1899 and printed as "0001".
  return fmt::format("{}, {} {}, {:04}", days[local.tm_wday], months[local.tm_mon], local.tm_mday,
                     local.tm_year + 1900);
}

}  // namespace Qor
