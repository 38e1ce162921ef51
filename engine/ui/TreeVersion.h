#pragma once
// A count of the changes the UI's own types see to what the frame walk reads: rectangles,
// canvases, groups, masks, raycasters, graphics waking or going, the screen size. The kernel
// tells nothing of transforms or children, so the walk compares those itself.
#include <cstdint>

namespace Engine::TreeVersion {

void Changed();
std::uint64_t Current();

}  // namespace Engine::TreeVersion
