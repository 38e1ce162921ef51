#pragma once
// Registers the story state's component types with the component registry.
namespace Halfday {
void RegisterStoryStateComponents();
}
