#pragma once
// An early trial of the gyroscope look: every frame the object's local rotation follows the
// input system's gyroscope attitude, its yaw brought to -180..180 and held within
// ±maxRotation. Without a gyroscope when it starts, the transform is left as it is.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class AndroidCameraRotation : public Engine::Component {
  HALFDAY_COMPONENT(AndroidCameraRotation, "Halfday::AndroidCameraRotation")

 public:
  static void DescribeFields(Engine::FieldList<AndroidCameraRotation>& f) {
    f.Add("maxRotation", &AndroidCameraRotation::maxRotation);
  }

  bool gyroEnabled = false;
  float maxRotation = 90;

  // The rotation's Euler angles (degrees) for an attitude, with the yaw limited.
  static Engine::Vector3 LimitedAngles(Engine::Vector3 attitude, float maxRotation);

 protected:
  void FirstFrame() override;
  void Update() override;

 private:
  int _gyroscope = 0;  // the device's id
};

}  // namespace Halfday
