/*
 * Hands the diagnostic component types to the global registry, one Register call per type; no
 * component is created here.
 */
#include "debug/diagnostics/DiagnosticsComponents.h"

#include "debug/diagnostics/CameraTransformDebug.h"
#include "debug/diagnostics/FPSPerformance.h"
#include "debug/diagnostics/GUIDebug.h"
#include "debug/diagnostics/LogController.h"
#include "debug/diagnostics/TouchObjectDebugger.h"

namespace Halfday {

void RegisterDiagnosticsComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<FPSPerformance>();
  registry.Register<GUIDebug>();
  registry.Register<LogController>();
  registry.Register<CameraTransformDebug>();
  registry.Register<TouchObjectDebugger>();
  // Has no include of its own above, as its code sits beside TouchObjectDebugger's.
  registry.Register<RaycastDebug>();
}

}  // namespace Halfday
