/*
 * Registers the nine component types of the test scenes with the global registry in one call.
 */
#include "debug/testscenes/TestSceneComponents.h"

#include "debug/testscenes/DemoAddressable.h"
#include "debug/testscenes/POCPopups.h"
#include "debug/testscenes/SceneThemeUI.h"
#include "debug/testscenes/TestSceneFlow.h"

namespace Halfday {

// Scene data names components by their registered type, so a new test component needs its line
// here before a scene can use it.
void RegisterTestSceneComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<TestSceneFlow>();
  registry.Register<TestSceneFlowUI>();
  registry.Register<TestReleaseScene>();
  registry.Register<POCPopup1>();
  registry.Register<POCPopup2>();
  registry.Register<POCPopup3>();
  registry.Register<SceneThemeUI>();
  registry.Register<DemoAddressable>();
  registry.Register<UIAddressabeDemo>();
}

}  // namespace Halfday
