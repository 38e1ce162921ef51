#pragma once
// Registers the UI components and their scene-data fields, so screens can be described in
// scene and template files and instantiated (clones copy exactly these fields). Sprites,
// textures, materials and listeners are set from code.
namespace Engine {

void RegisterUIComponents();

}  // namespace Engine
