#pragma once
// The loaders a scene configures the XR manager with, by name, in order:
//   {"type": "Engine.XRManagerSettings", "fields": {"loaders": ["Cardboard", "MockHMD"]}}
// given to the current manager when the component wakes.
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <vector>

namespace Engine::XR {

class XRManagerSettings final : public Component {
  HALFDAY_COMPONENT(XRManagerSettings, "Engine.XRManagerSettings")

 public:
  static void DescribeFields(FieldList<XRManagerSettings>& f) { f.Add("loaders", &XRManagerSettings::loaders); }
  std::vector<std::string> loaders;

 protected:
  void Wake() override;
};

void RegisterXRComponents();

}  // namespace Engine::XR
