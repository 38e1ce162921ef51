#pragma once
namespace Halfday {

// Registers the grid fit, the slider tint, the tiled background and the sprite atlas manager
// for scene and template files.
void RegisterScreenHelperComponents();

}  // namespace Halfday
