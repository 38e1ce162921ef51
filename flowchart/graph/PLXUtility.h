#pragma once
// Small helpers of the kit's model.
#include "engine/kernel/Math.h"

#include <string>

namespace Halfday::Graph::PLXUtility {

// A new GUID as 32 lower-case hexadecimal digits in groups 8-4-4-4-12.
std::string GenerateSID();
// The linear remap of a value from one range to another.
float ConvertScale(float oldValue, float oldMin, float oldMax, float newMin, float newMax);
// point1 turned by angle degrees about point2 (z of the result is 0).
Engine::Vector3 RotatePointAroundPoint(Engine::Vector3 point1, Engine::Vector3 point2, float angle);

}  // namespace Halfday::Graph::PLXUtility
