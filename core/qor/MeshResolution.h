#pragma once

namespace Qor {

// A heightmap sampling step of 2^value samples.
enum class MeshResolution { Full = 0, Half = 1, Quarter = 2, Eighth = 3, Sixteenth = 4 };

}  // namespace Qor
