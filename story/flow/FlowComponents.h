#pragma once
// Registers the story flow's component types with the component registry.
namespace Halfday {
void RegisterStoryFlowComponents();
}
