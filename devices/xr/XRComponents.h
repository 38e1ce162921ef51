#pragma once
// Registers the XR screens' component types (and the XR manager's settings), so scene data can
// place them.
namespace Halfday {
void RegisterXRComponents();
}
