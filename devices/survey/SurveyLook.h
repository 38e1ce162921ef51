#pragma once
// The look-around's rules as pure functions: which timelines are surveys and one frame's turn.
#include "engine/kernel/Math.h"

#include <string_view>

namespace Halfday {

// "SurveyVR" after at least one other character; a name that begins with it is no survey.
bool IsSurveyTimeline(std::string_view clipName);

struct LookLimits {
  float XMin = -90, XMax = 90;    // pitch, signed degrees
  float YMin = -180, YMax = 180;  // yaw, signed degrees
};

// One frame's Euler angles (pitch, yaw, roll 0) from the camera's: the finger's movement scaled
// by the frame time and speed, the gyroscope's rotation as it is; each angle brought to -180..180,
// clamped (the maximum first, so a minimum above the maximum wins), then written as 0..360.
Engine::Vector3 LookAroundAngles(Engine::Vector3 euler, float deltaTime, float speed, Engine::Vector2 touchDelta,
                                 Engine::Vector3 rotation, const LookLimits& limits);

}  // namespace Halfday
