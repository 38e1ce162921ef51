/*
 * Decides from a clip's name whether it is a survey, and turns one frame of touch and gyroscope
 * input into clamped camera angles without keeping state.
 */
#include "devices/survey/SurveyLook.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

bool IsSurveyTimeline(std::string_view clipName) {
  const auto at = clipName.find("SurveyVR");
  // Position 0 fails too, and find reports the first match, so "SurveyVR_SurveyVR" is refused.
  return at != std::string_view::npos && at > 0;
}

namespace {
float Clamped(float angle, float min, float max) {
  // Angles stored as 0..360 must be signed before clamping: 350 becomes -10 and stays within
  // -90..90, where a plain clamp would give 90. Written then turns -10 back into 350.
  if (angle > 180) angle -= 360;
  angle = std::min(angle, max);
  return std::max(angle, min);
}
float Written(float angle) { return std::fmod(angle + 360, 360.0f); }
}  // namespace

Engine::Vector3 LookAroundAngles(Engine::Vector3 euler, float deltaTime, float speed, Engine::Vector2 touchDelta,
                                 Engine::Vector3 rotation, const LookLimits& limits) {
  const float x = euler.x + deltaTime * speed * touchDelta.y - rotation.x;
  const float y = euler.y + rotation.y - deltaTime * speed * touchDelta.x;
  return {Written(Clamped(x, limits.XMin, limits.XMax)), Written(Clamped(y, limits.YMin, limits.YMax)), 0};
}

}  // namespace Halfday
