#pragma once
namespace Halfday {

// Registers the loading overlays and the floating popups for scene and template files.
void RegisterLoadingLayerComponents();

}  // namespace Halfday
