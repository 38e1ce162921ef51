#pragma once
// Registers the diagnostic components for scene data.
namespace Halfday {
void RegisterDiagnosticsComponents();
}
