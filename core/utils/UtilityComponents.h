#pragma once
// Registers the utility components with the component registry, so scene data can place them.
namespace Halfday {

void RegisterUtilityComponents();

}  // namespace Halfday
