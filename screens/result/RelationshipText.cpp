/*
 * Turns a card's change and slider value into percentages of the slider's maximum, rounding both
 * through RoundHalfToEven.
 */
#include "screens/result/RelationshipText.h"

#include "core/qor/GameUtils.h"

#include <fmt/format.h>

#include <cmath>

namespace Halfday {

int RoundHalfToEven(double value) {
  double floor = std::floor(value);
  double fraction = value - floor;
  if (fraction > 0.5) return static_cast<int>(floor) + 1;
  if (fraction < 0.5) return static_cast<int>(floor);
  // Reached only at exactly one half: 2.5 floors to the even 2 and stays, 3.5 floors to 3 and
  // becomes 4, -2.5 floors to -3 and becomes -2.
  auto down = static_cast<long long>(floor);
  return static_cast<int>(down % 2 == 0 ? down : down + 1);
}

std::string RelationshipText(int tempRelationship, float sliderValue, float sliderMax) {
  // A card without a maximum would divide by zero; it shows nothing rather than garbage.
  auto percent = [sliderMax](double v) { return sliderMax > 0 ? RoundHalfToEven(v / sliderMax * 100.0) : 0; };
  std::string text;
  if (tempRelationship != 0)
    text = " " + Qor::GameUtils::SetSignedNumberString("+{0}", percent(tempRelationship)) + "%\n";
  return text + fmt::format(" {}%", percent(sliderValue));
}

}  // namespace Halfday
