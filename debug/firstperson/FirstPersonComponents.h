#pragma once
// Registers the first-person prototype's component types, so scene data can place them.
namespace Halfday {
void RegisterFirstPersonComponents();
}
