#pragma once
// A count of the changes the UI's own types see to what the frame walk reads of a tree's
// shape: canvases, groups, masks, raycasters, graphics waking or going, the screen size.
// Rectangles are kept in the kernel transform, so their changes count there
// (GameObject::TransformVersion), as children and activity do (HierarchyVersion).
#include <cstdint>

namespace Engine::TreeVersion {

void Changed();
std::uint64_t Current();

}  // namespace Engine::TreeVersion
