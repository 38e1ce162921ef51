#pragma once
// Logs every camera of the loaded scenes (on active objects) every logInterval seconds of
// unscaled time: its name, scene, switches, tag and transform.
#include "core/singletons/MonoSingleton.h"

namespace Halfday {

class CameraTransformDebug : public MonoSingleton<CameraTransformDebug> {
  HALFDAY_COMPONENT(CameraTransformDebug, "Halfday::CameraTransformDebug")

 public:
  static void DescribeFields(Engine::FieldList<CameraTransformDebug>& f) {
    f.Add("logInterval", &CameraTransformDebug::logInterval);
  }
  float logInterval = 0.25f;

  // One report now, whatever the time.
  void LogCameras() const;

 protected:
  void Update() override;

 private:
  float _nextLogTime = 0;
};

}  // namespace Halfday
