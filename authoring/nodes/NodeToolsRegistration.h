#pragma once

namespace Halfday {

// The developer node tools, for scene data to place.
void RegisterNodeToolComponents();

}  // namespace Halfday
