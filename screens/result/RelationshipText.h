#pragma once
// The text of a relationship card: while a change is still being shown, a first line with the
// change as a signed share of the slider's maximum, then the slider's share; both in whole per
// cent, halves rounded to the even neighbour.
#include <string>

namespace Halfday {

int RoundHalfToEven(double value);
std::string RelationshipText(int tempRelationship, float sliderValue, float sliderMax);

}  // namespace Halfday
