/*
 * Copies the gyroscope's attitude onto the owner's local rotation each frame, limiting only the
 * yaw. FirstFrame looks the device up and keeps its id; Update finds it again by that id and
 * leaves the transform alone when the device, its attitude control or a finite reading is missing.
 */
#include "devices/prototypes/AndroidCameraRotation.h"

#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

namespace {

// fmod keeps the sign of its input: -30 stays -30 and is lifted to 330, while 725 gives 5.
float Wrap360(float degrees) {
  const float a = std::fmod(degrees, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

Engine::Vector3 AndroidCameraRotation::LimitedAngles(Engine::Vector3 attitude, float limit) {
  const float pitch = Wrap360(attitude.x), roll = Wrap360(attitude.z);
  float yaw = Wrap360(attitude.y);
  // The clamp needs a signed yaw: 350 becomes -10 and passes a limit of 90, while 200 becomes -160
  // and is held at -90.
  if (yaw > 180) yaw -= 360;
  // std::clamp requires its low bound not to exceed its high one, which a negative limit would
  // break.
  const float bound = std::abs(limit);
  return {pitch, std::clamp(yaw, -bound, bound), roll};
}

void AndroidCameraRotation::FirstFrame() {
  auto* input = Engine::Input::InputSystem::Current();
  auto* gyroscope = input ? input->FindDevice(Engine::Input::DeviceKind::Gyroscope) : nullptr;
  gyroEnabled = gyroscope != nullptr;
  _gyroscope = gyroscope ? gyroscope->Id() : 0;
}

void AndroidCameraRotation::Update() {
  if (!gyroEnabled) return;
  auto* input = Engine::Input::InputSystem::Current();
  auto* gyroscope = input ? input->FindDevice(_gyroscope) : nullptr;
  if (!gyroscope) return;
  const int control = gyroscope->FindControl("attitude");
  if (control < 0) return;
  const Engine::Vector3 attitude = gyroscope->ControlAt(static_cast<std::size_t>(control)).Value.AsVector3();
  if (!std::isfinite(attitude.x) || !std::isfinite(attitude.y) || !std::isfinite(attitude.z)) return;
  Owner().LocalTransform().LocalRotation = Engine::Quaternion::Euler(LimitedAngles(attitude, maxRotation));
}

}  // namespace Halfday
