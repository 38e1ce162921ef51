#pragma once
// Registers the device prototypes' component types, so scene data can place them.
namespace Halfday {
void RegisterDevicePrototypeComponents();
}
