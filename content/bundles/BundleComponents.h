#pragma once
namespace Halfday {

// Registers the content-bundle manager and the patch download screen for scene data.
void RegisterBundleComponents();

}  // namespace Halfday
