#pragma once
// Registers the look-around's component types with the component registry, so scene data can
// place them.
namespace Halfday {
void RegisterSurveyDeviceComponents();
}
