/*
 * Adds the survey mode switch, the gyroscope camera and the target follower to the one global
 * registry, each by its type.
 */
#include "devices/survey/SurveyDeviceComponents.h"

#include "devices/survey/GyroScopeCamera.h"
#include "devices/survey/LookTarget.h"
#include "devices/survey/SurveyModeManager.h"

namespace Halfday {

void RegisterSurveyDeviceComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<SurveyModeManager>();
  registry.Register<GyroScopeCamera>();
  registry.Register<LookTarget>();
}

}  // namespace Halfday
